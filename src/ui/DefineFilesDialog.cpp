/*
 * Builds a fixed-size dialog around a list box, which is the only store of the paths: the
 * constructor fills it, the buttons edit it in place and files() reads it back. Nothing is written
 * to the caller's list, so the caller must fetch files() after the dialog has closed and while it
 * still exists.
 */
#include "DefineFilesDialog.h"

#include "FileDialogs.h"
#include "GradientPanel.h"
#include "KeptPath.h"
#include "MessageBoxes.h"
#include "UiResources.h"
#include "WindowColors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

DefineFilesDialog::DefineFilesDialog(const QStringList& files, QWidget* parent)
    : QDialog(parent), m_listBox(new QListWidget)
{
    ensureUiResources();
    setObjectName(QStringLiteral("DefineFilesDialog"));
    setWindowTitle(QStringLiteral("Define List of Files"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(607, 350);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new GradientPanel(WindowTheme::current().dialogTop, WindowTheme::current().dialogBottom, this);
    outer->addWidget(panel);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(14, 10, 14, 12);
    auto* heading = new QLabel(QStringLiteral("Define Files"), panel);
    heading->setObjectName(QStringLiteral("lblDefineTitle"));
    layout->addWidget(heading);

    auto* row = new QHBoxLayout;
    // The list box was made without a parent, before the panel existed; from here the panel owns
    // it.
    m_listBox->setParent(panel);
    m_listBox->setObjectName(QStringLiteral("ListBox"));
    m_listBox->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_listBox->addItems(files);
    row->addWidget(m_listBox, 1);
    auto* buttons = new QVBoxLayout;
    // The order counts: the connections below pick the buttons by their position in this table.
    const struct
    {
        const char* name;
        const char* caption;
    } table[] = {
        {"Button1", "Add More Files"}, {"Button2", "Remove Selected"}, {"Button3", "Remove All"}, {"Button4", "Close"}};
    QPushButton* made[4] = {};
    int i = 0;
    for (const auto& entry : table) {
        auto* button = new QPushButton(QString::fromLatin1(entry.caption), panel);
        button->setObjectName(QString::fromLatin1(entry.name));
        // In a dialog, push buttons are auto-default, so Enter in the list would otherwise press
        // one of them.
        button->setAutoDefault(false);
        button->setMinimumWidth(130);
        made[i++] = button;
        // The counter has already moved on, so 4 means the last button: the stretch goes in above
        // it and pushes it to the bottom.
        if (i == 4) {
            buttons->addStretch(1);
        }
        buttons->addWidget(button);
    }
    row->addLayout(buttons);
    layout->addLayout(row, 1);

    connect(made[0], &QPushButton::clicked, this, &DefineFilesDialog::addMoreFiles);
    connect(made[1], &QPushButton::clicked, this, &DefineFilesDialog::removeSelectedFiles);
    connect(made[2], &QPushButton::clicked, m_listBox, &QListWidget::clear);
    connect(made[3], &QPushButton::clicked, this, &QDialog::accept);
}

QStringList DefineFilesDialog::files() const
{
    QStringList result;
    for (int i = 0; i < m_listBox->count(); ++i) {
        result.append(m_listBox->item(i)->text());
    }
    return result;
}

void DefineFilesDialog::addMoreFiles()
{
    FileDialogs::Request request;
    request.kind = FileDialogs::Kind::OpenFiles;
    request.title = QStringLiteral("Add More Files");
    request.filter = QStringLiteral("All files (*)");
    // A cancelled chooser gives an empty list and nothing happens. A refused path is reported and
    // skipped, and the remaining ones are still added.
    for (const QString& path : FileDialogs::choose(this, request)) {
        QString refusal;
        if (!canKeepPathInProject(path, &refusal)) {
            MessageBoxes::show(this, QStringLiteral("Warning"), refusal, MessageIcon::Warning, MessageButtons::Ok);
            continue;
        }
        m_listBox->addItem(path);
    }
}

void DefineFilesDialog::removeSelectedFiles()
{
    // Runs backwards because taking a row moves the later ones up: with rows 1 and 2 selected, a
    // forward loop would take 1 and then step over the old row 2.
    for (int i = m_listBox->count() - 1; i >= 0; --i) {
        if (m_listBox->item(i)->isSelected()) {
            // takeItem hands the item over to the caller, so it must be deleted here.
            delete m_listBox->takeItem(i);
        }
    }
}
