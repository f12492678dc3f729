/*
 * Each message goes to one process-wide responder while that is set, and otherwise to a
 * QMessageBox whose result is mapped back to a MessageAnswer. Nothing locks the responder.
 */
#include "MessageBoxes.h"

#include <QMessageBox>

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
    QMessageBox box(boxIcon, title, text, standard, parent);
    if (buttons == MessageButtons::YesNo) {
        box.setEscapeButton(QMessageBox::No);
    }
    const int result = box.exec();
    // An Ok box has one answer however it was closed, so result is not consulted.
    if (buttons == MessageButtons::Ok) {
        return MessageAnswer::Ok;
    }
    return result == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}

} // namespace MessageBoxes
