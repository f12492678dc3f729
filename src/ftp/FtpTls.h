#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslError>
#include <QString>
#include <QStringList>

#include <optional>

// How a connection is encrypted, in the order of the "Encryption" list (the stored index).
enum class FtpEncryption
{
    None,      // as FTP always was: everything in clear text
    IfOffered, // AUTH TLS; a server that refuses it is used in clear text, and the caller is told
    Required,  // AUTH TLS; a server that refuses it is left before the user name is sent
    Implicit,  // TLS from the first byte (usually port 990)
};

// What the last log-in negotiated, for the connection test, --verbose and the scheduled run's log.
struct FtpSecurity
{
    bool encrypted = false;            // the control connection is TLS
    bool sentInClear = false;          // encryption was asked for, the server does not offer it
    QString protocol;                  // "TLS 1.3"
    QString fingerprint;               // of the server's certificate, once it sent one
    bool trustedByFingerprint = false; // accepted only because the project trusts this certificate
    // Why the certificate was refused (it failed the checks and is not the trusted one); empty when
    // it was not. A caller can then offer to trust the certificate by its fingerprint.
    QString refusedReason;

    // "TLS 1.3, certificate verified", "TLS 1.2, certificate trusted for this project", or the
    // sentence about clear text; empty when no encryption was asked for.
    QString description() const;
};

// The sentence every place that reports a fallback to clear text uses.
QString ClearTextNotice();

// The SHA-256 fingerprint of a certificate as 64 upper-case hexadecimal digits.
QString CertificateFingerprint(const QSslCertificate& certificate);
// "AB:CD:...", as openssl x509 -fingerprint prints it, for people to compare.
QString FingerprintForPeople(const QString& fingerprint);
// A fingerprint typed or stored by a person: 64 hexadecimal digits, with or without colons, any
// case. The 64 upper-case digits, or nothing when the text is not such a fingerprint.
std::optional<QString> ParseFingerprint(const QString& text);

// "TLS 1.3"; the protocol's name for people.
QString TlsProtocolName(int sessionProtocol);
// The reasons a certificate failed its checks, joined for a message.
QString CertificateProblems(const QList<QSslError>& errors);

// The certificates of PEM files of certificate authorities (one or more in each). False with a message
// naming the file and the cause when one cannot be read or holds none.
[[nodiscard]] bool readCertificateAuthorities(const QStringList& files, QList<QSslCertificate>* authorities,
                                              QString* error);
