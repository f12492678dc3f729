// What the window gives screen readers and keyboard users: a name on every control (the caption a
// sighted user reads beside it), access keys on the captions, and the shortcuts.
#include "ImageButton.h"
#include "MainWindow.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QShortcut>
#include <QStackedWidget>

#include <set>

namespace {

// Controls whose caption is not a buddy label in a form, or that have no caption of their own.
struct ControlName
{
    const char* control;
    const char* name;
};
const ControlName ControlNames[] = {
    {"HTMLTemplate", "Template to use for articles"},
    {"btnChooseHTMLTemplate", "Choose the template to use for articles"},
    {"ArticleTemplate", "Template to use for article directory page"},
    {"btnChooseArticleTemplate", "Choose the template to use for article directory page"},
    {"ArticleDirectoryName", "Name of article directory page"},
    {"MetaDescription", "Description of article directory page"},
    {"ShellTreeView", "Select location of articles"},
    {"ShellListView", "Select articles"},
    {"FilesListBox", "Articles in this project"},
    {"Prefix", "Prefix for all the files"},
    {"radioDash", "Word separator: dash (-)"},
    {"radioUnderscore", "Word separator: underscore (_)"},
    {"FileExtension", "Extension of produced files"},
    {"TargetDirectory", "Folder where to place output files"},
    {"btnChooseTargetDirectory", "Choose the folder where to place output files"},
    {"NrArticles", "Articles listed on each article directory page"},
    {"ADPage", "Directory page"},
    {"StartIndex", "Starting index for article directory pages"},
    {"LinkToAD", "Page to link to the list of article directory pages"},
    {"btnChooseLinkToAD", "Choose the page to link to the list of article directory pages"},
    {"progressBar", "Progress"},
};

QString withoutAccessKey(QString text)
{
    text.remove(u'&');
    text = text.trimmed();
    while (text.endsWith(u':')) {
        text.chop(1);
    }
    return text.trimmed();
}

// The first letter of the text that no other caption of the page has taken becomes its access key
// (Alt+letter): "Your &host name:".
void giveAccessKey(QString text, std::set<QChar>& taken, const std::function<void(const QString&)>& setText)
{
    if (text.contains(u'&')) {
        return;
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar letter = text[i].toLower();
        if (letter.isLetter() && letter.unicode() < 128 && taken.insert(letter).second) {
            text.insert(i, u'&');
            setText(text);
            return;
        }
    }
}

} // namespace

void MainWindow::nameControls()
{
    for (const ControlName& entry : ControlNames) {
        if (auto* control = findChild<QWidget*>(QString::fromLatin1(entry.control))) {
            control->setAccessibleName(QString::fromLatin1(entry.name));
        }
    }
    // A form's label names its field and lends it its access key.
    for (QFormLayout* form : findChildren<QFormLayout*>()) {
        for (int row = 0; row < form->rowCount(); ++row) {
            auto* label = qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::LabelRole)
                                                    ? form->itemAt(row, QFormLayout::LabelRole)->widget()
                                                    : nullptr);
            QLayoutItem* fieldItem = form->itemAt(row, QFormLayout::FieldRole);
            QWidget* field = fieldItem ? fieldItem->widget() : nullptr;
            if (!field && fieldItem && fieldItem->layout() && fieldItem->layout()->count() > 0) {
                field = fieldItem->layout()->itemAt(0)->widget();
            }
            if (label && field && !label->text().isEmpty()) {
                label->setBuddy(field);
                if (field->accessibleName().isEmpty()) {
                    field->setAccessibleName(withoutAccessKey(label->text()));
                }
            }
        }
    }
    // The text field of an editable drop-down is a control of its own to a screen reader.
    for (QComboBox* box : findChildren<QComboBox*>()) {
        if (box->lineEdit() && !box->accessibleName().isEmpty()) {
            box->lineEdit()->setAccessibleName(box->accessibleName());
        }
    }
    for (int i = 0; i < m_navButtons.size(); ++i) {
        m_navButtons[i]->setAccessibleName(m_navLabels[i]->text());
    }
    // Captions with a field, and check boxes, get access keys, unique on their page.
    for (int page = 0; page < Notebook->count(); ++page) {
        std::set<QChar> taken;
        for (QWidget* widget : Notebook->widget(page)->findChildren<QWidget*>()) {
            if (auto* label = qobject_cast<QLabel*>(widget); label && label->buddy()) {
                giveAccessKey(label->text(), taken, [label](const QString& text) { label->setText(text); });
            } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
                giveAccessKey(box->text(), taken, [box](const QString& text) { box->setText(text); });
            }
        }
    }
}

const QList<MainWindow::Shortcut>& MainWindow::shortcuts()
{
    static const QList<Shortcut> table = {
        {QKeySequence(Qt::CTRL | Qt::Key_N), "btnNew"},
        {QKeySequence(Qt::CTRL | Qt::Key_O), "btnLoad"},
        {QKeySequence(Qt::CTRL | Qt::Key_S), "btnSave"},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), "btnSaveAs"},
        {QKeySequence(Qt::Key_F1), "btnHelp"},
        {QKeySequence(Qt::CTRL | Qt::Key_1), "btnMyProjects"},
        {QKeySequence(Qt::CTRL | Qt::Key_2), "btnMyArticles"},
        {QKeySequence(Qt::CTRL | Qt::Key_3), "btnSettings"},
        {QKeySequence(Qt::CTRL | Qt::Key_4), "btnConfigureFTP"},
        {QKeySequence(Qt::CTRL | Qt::Key_5), "btnGo"},
    };
    return table;
}

// A shortcut does what a click on its button does, and only while the button could be clicked (a
// build locks the project's pages, and their shortcuts with them).
void MainWindow::addShortcuts()
{
    for (const Shortcut& entry : shortcuts()) {
        auto* button = findChild<QAbstractButton*>(QString::fromLatin1(entry.button));
        if (!button) {
            continue;
        }
        auto* shortcut = new QShortcut(entry.keys, this);
        shortcut->setObjectName(QStringLiteral("shortcut-") + QLatin1String(entry.button));
        connect(shortcut, &QShortcut::activated, button, [button] {
            if (button->isEnabled()) {
                button->click();
            }
        });
        const QString keys = entry.keys.toString(QKeySequence::NativeText);
        button->setToolTip(button->toolTip().isEmpty() ? keys : button->toolTip() + QStringLiteral(" (") + keys + u')');
    }
}
