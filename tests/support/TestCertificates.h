#pragma once

// Certificates for the TLS tests, made with openssl when a test starts: a test authority and server
// certificates for 127.0.0.1, ::1 and localhost, each as a certificate file and a key file.
//
//   TestCertificates certificates;
//   QVERIFY2(certificates.make(), qPrintable(certificates.errorString()));
//   certificates.trustAuthority(); // this process's TLS connections now trust the test authority
//   server.startVsftpd(root, {certificates.certificate("verified"), certificates.key("verified")});

#include <QString>
#include <QTemporaryDir>

class TestCertificates
{
public:
    // Makes these (names for certificate() and key()):
    //   "verified"     signed by the authority, for 127.0.0.1, ::1 and localhost
    //   "wronghost"    signed by the authority, for other.example only
    //   "expired"      signed by the authority, no longer valid
    //   "selfsigned"   signed by itself, for 127.0.0.1, ::1 and localhost
    //   "selfsigned2"  another one like it
    bool make();
    // Adds the test authority to this process's default TLS configuration.
    void trustAuthority() const;

    QString certificate(const QString& name) const;
    QString key(const QString& name) const;
    // The certificate's SHA-256 fingerprint as 64 upper-case hexadecimal digits.
    QString fingerprint(const QString& name) const;
    QString errorString() const { return m_error; }

private:
    bool openssl(const QStringList& arguments);
    bool makeSelfSigned(const QString& name);
    bool makeSigned(const QString& name, const QString& altNames, int days);

    QTemporaryDir m_dir;
    QString m_error;
};
