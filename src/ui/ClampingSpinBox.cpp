#include "ClampingSpinBox.h"

#include <QLocale>

#include <algorithm>
#include <optional>

namespace {

// The typed number, or nothing when the text is not a whole number (a lone sign included).
std::optional<qlonglong> typedNumber(const QString& text)
{
    bool ok = false;
    const qlonglong value = QLocale().toLongLong(text.trimmed(), &ok);
    if (!ok) {
        const qlonglong cValue = QLocale::c().toLongLong(text.trimmed(), &ok);
        return ok ? std::optional<qlonglong>(cValue) : std::nullopt;
    }
    return value;
}

} // namespace

QValidator::State ClampingSpinBox::validate(QString& input, int& pos) const
{
    const QValidator::State plain = QSpinBox::validate(input, pos);
    if (plain != QValidator::Invalid) {
        return plain;
    }
    // Out of range, yet a number: let the typing go on; fixup brings it into range at the end.
    return typedNumber(input) ? QValidator::Intermediate : QValidator::Invalid;
}

void ClampingSpinBox::fixup(QString& input) const
{
    if (const std::optional<qlonglong> value = typedNumber(input)) {
        input = textFromValue(int(std::clamp<qlonglong>(*value, minimum(), maximum())));
        return;
    }
    QSpinBox::fixup(input);
}
