#pragma once

#include "RunHost.h"

#include <QDialog>

class QLabel;

// "File Already Exists": asks what to do with an article page that would replace an existing file.
// Each button closes the dialog with its own result; the close box (and Escape) skip this file.
class QuestionDialog : public QDialog
{
    Q_OBJECT
public:
    explicit QuestionDialog(const QString& path, QWidget* parent = nullptr);

    QLabel* infoLabel() const { return m_lblInfo; }

    void reject() override;

private:
    QLabel* m_lblInfo;
};

// Shows the question modally for the page at path and returns the answer.
OverwriteAnswer AskOverwrite(QWidget* parent, const QString& path);
