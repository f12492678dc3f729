#include "SftpHostKey.h"

std::optional<QString> ParseHostKeyFingerprint(const QString& text)
{
    QString value = text.trimmed();
    if (!value.startsWith(QLatin1String("SHA256:"), Qt::CaseInsensitive)) {
        return std::nullopt;
    }
    value = value.mid(7);
    if (value.endsWith(u'=')) {
        value.chop(1);
    }
    // 32 bytes are 43 base64 characters without padding; the last holds 2 bits, so one of 16 letters.
    if (value.size() != 43) {
        return std::nullopt;
    }
    for (const QChar c : value) {
        const bool base64 =
            (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'+' || c == u'/';
        if (!base64) {
            return std::nullopt;
        }
    }
    return QStringLiteral("SHA256:") + value;
}

HostKeyJudgement JudgeHostKey(const QString& presented, KnownHostsAnswer knownHosts, const QString& trustedHostKey)
{
    HostKeyJudgement judgement;
    const std::optional<QString> trusted = ParseHostKeyFingerprint(trustedHostKey);
    judgement.trustedByProject = trusted && *trusted == presented;
    // A trusted key that is no fingerprint at all vouches for nothing and names no other key.
    const bool projectDiffers = trusted && *trusted != presented;
    if (knownHosts == KnownHostsAnswer::Differs || projectDiffers) {
        judgement.verdict = HostKeyVerdict::Changed;
    } else if (knownHosts == KnownHostsAnswer::Matches || judgement.trustedByProject) {
        judgement.verdict = HostKeyVerdict::Accepted;
    } else if (knownHosts == KnownHostsAnswer::Unreadable) {
        judgement.verdict = HostKeyVerdict::Unreadable;
    } else {
        judgement.verdict = HostKeyVerdict::Unknown;
    }
    return judgement;
}
