#include "TemporaryName.h"

#include <QRandomGenerator>

namespace {

constexpr qsizetype RandomDigits = 8;

bool isLowerHex(QStringView text)
{
    for (const QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) {
            return false;
        }
    }
    return true;
}

} // namespace

QString PartSuffix()
{
    return QStringLiteral(".quorvel-part");
}

QString AsideSuffix()
{
    return QStringLiteral(".quorvel-old");
}

QString NewRandomPart()
{
    return QStringLiteral("%1").arg(QRandomGenerator::system()->generate(), int(RandomDigits), 16, QLatin1Char('0'));
}

QString TemporaryNameFor(const QString& name, const QString& randomPart)
{
    return name + QLatin1Char('.') + randomPart + PartSuffix();
}

QString AsideNameFor(const QString& name)
{
    return name + QLatin1Char('.') + NewRandomPart() + AsideSuffix();
}

std::optional<OwnTemporaryName> ParseOwnTemporaryName(const QString& fileName)
{
    OwnTemporaryName own;
    QStringView rest(fileName);
    if (rest.endsWith(PartSuffix())) {
        rest.chop(PartSuffix().size());
    } else if (rest.endsWith(AsideSuffix())) {
        rest.chop(AsideSuffix().size());
        own.aside = true;
    } else {
        return std::nullopt;
    }
    // At least one character of page name, the dot and the random part.
    if (rest.size() < RandomDigits + 2 || rest[rest.size() - RandomDigits - 1] != u'.' ||
        !isLowerHex(rest.last(RandomDigits))) {
        return std::nullopt;
    }
    own.page = rest.first(rest.size() - RandomDigits - 1).toString();
    return own;
}

std::optional<QString> PageOfEarlierTemporaryName(const QString& fileName)
{
    if (!fileName.endsWith(PartSuffix()) || fileName.size() == PartSuffix().size() || ParseOwnTemporaryName(fileName)) {
        return std::nullopt;
    }
    return fileName.first(fileName.size() - PartSuffix().size());
}
