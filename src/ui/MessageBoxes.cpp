#include "MessageBoxes.h"

#include <QMessageBox>
#include <QRegularExpression>

namespace MessageBoxes {
namespace {
// The slot is a function-local static, built on first use, so setResponder works even from another
// static object's constructor.
Responder& responder()
{
    static Responder instance;
    return instance;
}
} // namespace

QString shownText(const QString& text)
{
    // A fingerprint ("AB:CD:...") holds no place to break a line, so a narrow box would cut it inside a
    // pair: an invisible break opportunity after each colon between two pairs.
    static const QRegularExpression pair(QStringLiteral("(?<=[0-9A-Fa-f]{2}):(?=[0-9A-Fa-f]{2})"));
    QString shown = text;
    shown.replace(pair, QStringLiteral(":\u200B"));
    return shown;
}

void setResponder(Responder r)
{
    responder() = std::move(r);
}

MessageAnswer show(QWidget* parent, const QString& title, const QString& text, MessageIcon icon, MessageButtons buttons)
{
    if (responder()) {
        return responder()(Message{title, text, icon, buttons});
    }
    QMessageBox::Icon boxIcon = QMessageBox::Information;
    if (icon == MessageIcon::Warning) {
        boxIcon = QMessageBox::Warning;
    } else if (icon == MessageIcon::Question) {
        boxIcon = QMessageBox::Question;
    }
    const QMessageBox::StandardButtons standard =
        buttons == MessageButtons::YesNo ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok;
    QMessageBox box(boxIcon, title, shownText(text), standard, parent);
    if (buttons == MessageButtons::YesNo) {
        box.setEscapeButton(QMessageBox::No);
        // A warning asks about something risky (trusting an unknown certificate or host key): Enter
        // must not say Yes to it.
        box.setDefaultButton(icon == MessageIcon::Warning ? QMessageBox::No : QMessageBox::Yes);
    }
    const int result = box.exec();
    if (buttons == MessageButtons::Ok) {
        return MessageAnswer::Ok;
    }
    return result == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}

} // namespace MessageBoxes
