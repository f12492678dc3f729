/*
 * Asks one question about one path and carries the answer out as the dialog's result code. Each
 * button passes its OverwriteAnswer, cast to int, to done(), which ends exec(). AskOverwrite then
 * turns that number back into the enum. Leaving without a button goes through reject(), which uses
 * the same route with Skip.
 */
#include "QuestionDialog.h"

#include "SvgPicture.h"
#include "UiResources.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QuestionDialog::QuestionDialog(const QString& path, QWidget* parent) : QDialog(parent), m_lblInfo(new QLabel(this))
{
    ensureUiResources();
    setObjectName(QStringLiteral("QuestionDialog"));
    setWindowTitle(QStringLiteral("File Already Exists"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setMinimumSize(563, 128);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    auto* top = new QHBoxLayout;
    top->addWidget(new SvgPicture(QStringLiteral(":/quorvel/warning.svg"), QSize(66, 66), this), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    auto* warning = new QLabel(QStringLiteral("WARNING!"), this);
    warning->setProperty("role", QStringLiteral("dialogText"));
    warning->setStyleSheet(QStringLiteral("font-weight: bold;"));
    texts->addWidget(warning);
    // The path is put into the text, never used as a format: a "%" in it stays as it is.
    m_lblInfo->setObjectName(QStringLiteral("lblInfo"));
    m_lblInfo->setProperty("role", QStringLiteral("dialogText"));
    m_lblInfo->setWordWrap(true);
    // Without plain text QLabel guesses the format, and a path containing something like "<b>"
    // could be taken for markup and shown wrongly.
    m_lblInfo->setTextFormat(Qt::PlainText);
    m_lblInfo->setText(QStringLiteral("The file \"") + path +
                       QStringLiteral("\" already exists. How would you like to proceed?"));
    m_lblInfo->setMinimumWidth(440);
    texts->addWidget(m_lblInfo);
    texts->addStretch(1);
    top->addLayout(texts, 1);
    layout->addLayout(top, 1);

    auto* buttons = new QHBoxLayout;
    // The order of the entries is the order of the buttons from left to right.
    const struct
    {
        const char* name;
        const char* caption;
        OverwriteAnswer answer;
    } table[] = {{"btnOverwrite", "Overwrite Existing File", OverwriteAnswer::Overwrite},
                 {"btnSkip", "Skip This File", OverwriteAnswer::Skip},
                 {"btnOverwriteAll", "Overwrite All", OverwriteAnswer::OverwriteAll},
                 {"btnSkipAll", "Skip All", OverwriteAnswer::SkipAll}};
    for (const auto& entry : table) {
        auto* button = new QPushButton(QString::fromLatin1(entry.caption), this);
        button->setObjectName(QString::fromLatin1(entry.name));
        // Push buttons in a dialog are auto-default unless told otherwise, so without this a stray
        // Enter could press the first one and overwrite the file.
        button->setAutoDefault(false);
        const int result = static_cast<int>(entry.answer);
        connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
        buttons->addWidget(button);
    }
    layout->addLayout(buttons);
    // Comes after all content is in the layout, because the size reached here is frozen by the
    // next line. The minimum size set above still holds.
    adjustSize();
    setFixedSize(size());
}

// QDialog calls this for Escape and the close box. The base version would end with
// QDialog::Rejected, which is 0 and not tied to any OverwriteAnswer.
void QuestionDialog::reject()
{
    done(static_cast<int>(OverwriteAnswer::Skip));
}

OverwriteAnswer AskOverwrite(QWidget* parent, const QString& path)
{
    QuestionDialog dialog(path, parent);
    const int result = dialog.exec();
    switch (result) {
    case static_cast<int>(OverwriteAnswer::Overwrite):
        return OverwriteAnswer::Overwrite;
    case static_cast<int>(OverwriteAnswer::OverwriteAll):
        return OverwriteAnswer::OverwriteAll;
    case static_cast<int>(OverwriteAnswer::SkipAll):
        return OverwriteAnswer::SkipAll;
    // Takes Skip and any code that matches no answer, so an unexpected result leaves the existing
    // file alone.
    default:
        return OverwriteAnswer::Skip;
    }
}
