#pragma once

#include "FileDialogs.h"

#include <QLineEdit>
#include <QToolButton>
#include <QWidget>

// A text field for a path with a button that opens a file or folder chooser; the chosen path
// replaces the text. The field itself carries the setting's name.
class PathEdit : public QWidget
{
    Q_OBJECT
public:
    PathEdit(const QString& settingName, FileDialogs::Request request, QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return m_edit; }
    QToolButton* chooserButton() const { return m_button; }

private:
    void choose();

    QLineEdit* m_edit;
    QToolButton* m_button;
    FileDialogs::Request m_request;
};
