/*
 * Calls the openssl command line to make certificates and keys, each under its name in a temporary
 * folder that lives as long as the object. make() has to succeed first: it creates the authority,
 * signs three certificates with it and adds two self-signed ones. After that trustAuthority() and
 * fingerprint() read the files back, while certificate() and key() only build paths. The first
 * failing step ends make() and leaves its reason in m_error.
 */
#include "TestCertificates.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>

namespace {

// One string serves both as an -addext value and as the line of an -extfile. IP:::1 is the prefix
// IP: followed by the address ::1.
const QString LoopbackNames = QStringLiteral("subjectAltName=IP:127.0.0.1,IP:::1,DNS:localhost");

} // namespace

bool TestCertificates::openssl(const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("openssl"), arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        m_error = QStringLiteral("openssl %1 failed: %2 %3")
                      .arg(arguments.join(QLatin1Char(' ')), process.errorString(),
                           QString::fromLocal8Bit(process.readAll()));
        return false;
    }
    return true;
}

bool TestCertificates::make()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("No temporary folder for the certificates.");
        return false;
    }
    // The authority comes first because makeSigned() reads its certificate and key. -nodes leaves
    // the keys without a passphrase, so openssl does not stop to ask for one.
    return openssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                    QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                    key(QStringLiteral("authority")), QStringLiteral("-out"), certificate(QStringLiteral("authority")),
                    QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                    QStringLiteral("/CN=Quorvel Test Authority")}) &&
           makeSigned(QStringLiteral("verified"), LoopbackNames, 2) &&
           makeSigned(QStringLiteral("wronghost"), QStringLiteral("subjectAltName=DNS:other.example"), 2) &&
           makeSigned(QStringLiteral("expired"), LoopbackNames, 0) && makeSelfSigned(QStringLiteral("selfsigned")) &&
           makeSelfSigned(QStringLiteral("selfsigned2"));
}

// Makes a new RSA key on each call, so "selfsigned" and "selfsigned2" differ in fingerprint
// although subject and names match.
bool TestCertificates::makeSelfSigned(const QString& name)
{
    return openssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                    QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), key(name),
                    QStringLiteral("-out"), certificate(name), QStringLiteral("-days"), QStringLiteral("2"),
                    QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                    LoopbackNames});
}

// -days 0 gives a certificate whose validity ends the moment it begins.
bool TestCertificates::makeSigned(const QString& name, const QString& altNames, int days)
{
    // Signing takes two steps: a key with a request, then the authority's signature on that
    // request. The request carries no alternative names, so they go in through the extension file
    // at signing.
    const QString request = m_dir.filePath(name + QStringLiteral(".csr"));
    const QString extensions = m_dir.filePath(name + QStringLiteral(".ext"));
    QFile file(extensions);
    if (!file.open(QIODevice::WriteOnly) || file.write(altNames.toUtf8() + '\n') < 0) {
        m_error = QStringLiteral("Could not write %1").arg(extensions);
        return false;
    }
    // Closing flushes the buffered line, so openssl finds it in the file.
    file.close();
    return openssl({QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                    QStringLiteral("-nodes"), QStringLiteral("-keyout"), key(name), QStringLiteral("-out"), request,
                    QStringLiteral("-subj"), QStringLiteral("/CN=") + name}) &&
           openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), request,
                    QStringLiteral("-CA"), certificate(QStringLiteral("authority")), QStringLiteral("-CAkey"),
                    key(QStringLiteral("authority")), QStringLiteral("-CAcreateserial"), QStringLiteral("-out"),
                    certificate(name), QStringLiteral("-days"), QString::number(days), QStringLiteral("-extfile"),
                    extensions});
}

void TestCertificates::trustAuthority() const
{
    // defaultConfiguration() returns a copy, so the change counts only once it is set back, and
    // only for sockets made afterwards.
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificates(certificate(QStringLiteral("authority")));
    QSslConfiguration::setDefaultConfiguration(configuration);
}

QString TestCertificates::certificate(const QString& name) const
{
    return m_dir.filePath(name + QStringLiteral(".crt"));
}

QString TestCertificates::key(const QString& name) const
{
    return m_dir.filePath(name + QStringLiteral(".key"));
}

QString TestCertificates::fingerprint(const QString& name) const
{
    const auto certificates = QSslCertificate::fromPath(certificate(name));
    // fromPath() gives an empty list for a missing file, and the result is then an empty string.
    return certificates.isEmpty()
               ? QString()
               : QString::fromLatin1(certificates.first().digest(QCryptographicHash::Sha256).toHex().toUpper());
}
