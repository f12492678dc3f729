/*
 * Puts a line edit and a "..." button side by side; a click opens the chooser where the current
 * text points and writes the first chosen path back into the field.
 */
#include "PathEdit.h"

#include <QFileInfo>
#include <QHBoxLayout>

PathEdit::PathEdit(const QString& settingName, FileDialogs::Request request, QWidget* parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_button(new QToolButton(this)), m_request(std::move(request))
{
    m_edit->setObjectName(settingName);
    m_button->setObjectName(QStringLiteral("btnChoose") + settingName);
    m_button->setText(QStringLiteral("..."));
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setToolTip(m_request.title);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_button);
    connect(m_button, &QToolButton::clicked, this, &PathEdit::choose);
}

void PathEdit::choose()
{
    // Works on a copy, so a folder taken from the text never sticks: with an empty field the next
    // click uses the folder of the original request again.
    FileDialogs::Request request = m_request;
    const QString current = m_edit->text();
    if (!current.isEmpty()) {
        const QFileInfo info(current);
        // A folder chooser starts in the typed folder itself, a file chooser in the folder around
        // the file: "/a/b.txt" gives "/a".
        request.folder = m_request.kind == FileDialogs::Kind::ExistingFolder ? current : info.absolutePath();
    }
    const QStringList chosen = FileDialogs::choose(window(), request);
    if (!chosen.isEmpty()) {
        m_edit->setText(chosen.first());
    }
}
