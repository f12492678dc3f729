#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;

// "Define List of Files": edits the site pages whose LATEST block is refreshed. There is no cancel:
// whatever way the dialog closes, its list is the result.
class DefineFilesDialog : public QDialog
{
    Q_OBJECT
public:
    explicit DefineFilesDialog(const QStringList& files, QWidget* parent = nullptr);

    QStringList files() const;
    QListWidget* listBox() const { return m_listBox; }

private:
    void addMoreFiles();        // "Add More Files"
    void removeSelectedFiles(); // "Remove Selected"

    QListWidget* m_listBox;
};
