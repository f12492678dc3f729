#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;

// "Define List of Files": edits the site pages whose LATEST block is refreshed. There is no cancel:
// whatever way the dialog closes, its list is the result.
class TDefineFilesForm : public QDialog
{
    Q_OBJECT
public:
    explicit TDefineFilesForm(const QStringList& files, QWidget* parent = nullptr);

    QStringList files() const;
    QListWidget* listBox() const { return m_listBox; }

private:
    void Button1Click(); // "Add More Files"
    void Button2Click(); // "Remove Selected"

    QListWidget* m_listBox;
};
