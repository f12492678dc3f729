/*
 * Turns the outcome of a TLS log-in into text for people, and reads certificate data from text and
 * files. Fingerprints have one canonical form, 64 upper-case digits without separators, which both
 * the digest of a certificate and the parser of typed text produce, so the two can be compared as
 * plain strings. Colons are added for display only. The functions keep no state between calls,
 * apart from two constant patterns.
 */
#include "FtpTls.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QSsl>

QString FtpSecurity::description() const
{
    // Tested first, because a clear-text fallback would otherwise end in the empty string below
    // when encrypted is false.
    if (sentInClear) {
        return ClearTextNotice();
    }
    if (!encrypted) {
        return QString();
    }
    return protocol + (trustedByFingerprint ? QStringLiteral(", certificate trusted for this project")
                                            : QStringLiteral(", certificate verified"));
}

QString ClearTextNotice()
{
    return QStringLiteral("The server does not offer encryption: the password was sent unencrypted.");
}

QString CertificateFingerprint(const QSslCertificate& certificate)
{
    return QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex().toUpper());
}

QString FingerprintForPeople(const QString& fingerprint)
{
    QString spaced;
    // Steps by one byte, two digits: "ABCDEF" becomes "AB:CD:EF", with no colon before the first
    // pair.
    for (qsizetype i = 0; i < fingerprint.size(); i += 2) {
        if (i > 0) {
            spaced += QLatin1Char(':');
        }
        spaced += fingerprint.mid(i, 2);
    }
    return spaced;
}

std::optional<QString> ParseFingerprint(const QString& text)
{
    // One pair and 31 more with a colon make 32 bytes, so colons must stand between all pairs or
    // be absent.
    static const QRegularExpression withColons(QStringLiteral("^[0-9A-Fa-f]{2}(:[0-9A-Fa-f]{2}){31}$"));
    static const QRegularExpression plain(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    const QString trimmed = text.trimmed();
    if (plain.match(trimmed).hasMatch()) {
        return trimmed.toUpper();
    }
    if (withColons.match(trimmed).hasMatch()) {
        return QString(trimmed).remove(QLatin1Char(':')).toUpper();
    }
    return std::nullopt;
}

QString TlsProtocolName(int sessionProtocol)
{
    switch (QSsl::SslProtocol(sessionProtocol)) {
    case QSsl::TlsV1_3:
        return QStringLiteral("TLS 1.3");
    case QSsl::TlsV1_2:
        return QStringLiteral("TLS 1.2");
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
    case QSsl::TlsV1_1:
        return QStringLiteral("TLS 1.1");
    case QSsl::TlsV1_0:
        return QStringLiteral("TLS 1.0");
        QT_WARNING_POP
    default:
        return QStringLiteral("TLS");
    }
}

QString CertificateProblems(const QList<QSslError>& errors)
{
    QStringList reasons;
    for (const QSslError& error : errors) {
        const QString reason = error.errorString();
        // Several certificates of a chain can fail for the same reason; it is named once, at its
        // first place.
        if (!reasons.contains(reason)) {
            reasons.append(reason);
        }
    }
    return reasons.join(QStringLiteral("; "));
}

bool readCertificateAuthorities(const QStringList& files, QList<QSslCertificate>* authorities, QString* error)
{
    // Certificates of earlier files stay in the list when a later file fails; an empty file list
    // succeeds.
    for (const QString& path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            *error =
                QStringLiteral("Could not read the certificate authorities in %1: %2").arg(path, file.errorString());
            return false;
        }
        const QList<QSslCertificate> read = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
        // Text without a PEM block gives an empty list rather than an error, hence this check.
        if (read.isEmpty()) {
            *error = QStringLiteral("Could not read the certificate authorities in %1: it holds no certificate in PEM "
                                    "form (\"-----BEGIN CERTIFICATE-----\").")
                         .arg(path);
            return false;
        }
        *authorities += read;
    }
    return true;
}
