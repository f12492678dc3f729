// Encrypted publishing through the built program and the window's connection test: trusting a
// self-signed certificate on purpose, `build --upload` over TLS, and what a scheduled run writes into
// "Errors.txt" when the server does not offer TLS or presents another certificate.

#include "CodePage.h"
#include "ErrorLog.h"
#include "FtpSettings.h"
#include "IniDocument.h"
#include "ProgramRun.h"
#include "ScheduleList.h"
#include "TestCertificates.h"
#include "TextFile.h"
#include "UploadTestSite.h"

#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The list becomes the extra arguments of startPyftpdlib. Certificate and key are looked up under
// the same name, because a server can only use a key that belongs to its certificate. Passing an
// empty list instead, as the last test does, starts a server without TLS.
QStringList tlsServer(const TestCertificates& certificates, const QString& name)
{
    return {QStringLiteral("--tls-cert"), certificates.certificate(name), QStringLiteral("--tls-key"),
            certificates.key(name), QStringLiteral("--tls-required")};
}

// Reads the project file from disk at each call, so it sees what a separate program run has just
// written there. The TestSite in memory knows nothing of such a change. The value comes back as
// raw bytes, hence the toLatin1() where it is compared.
QByteArray storedValue(const QString& projectPath, const char* key)
{
    return IniDocument::fromBytes(readFile(projectPath)).value("FTPSpecific", key);
}

QString errorsText()
{
    return CodePage::decode(TextFile::decode(readFile(ErrorLog::defaultPath())).text);
}

} // namespace

// Each test starts its own server on its own temporary folder and shares only the certificates.
// Tests that run the program hand it settings through the saved project file or the environment,
// and judge it by exit code, output and the files it leaves. The window test calls the connection
// test directly, with a RecordingHost giving the answers.
class TlsPublishingTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first test. If it fails, Qt Test runs none of the test functions, so
    // they can rely on the certificates being there.
    void initTestCase() { QVERIFY2(m_certificates.make(), qPrintable(m_certificates.errorString())); }
    void init()
    {
        // Both paths are the same for all tests and lie outside their temporary folders, so what
        // one test leaves would reach the next. Qt Test calls init() before each data row too:
        // without this, the second row of the schedule test would find the first row's project and
        // log lines. A file that is not there is no problem, as the result is ignored.
        QFile::remove(scheduleFilePath());
        QFile::remove(ErrorLog::defaultPath());
    }
    void trustOnTheCommandLineThenPublish();
    void windowConnectionTestAsksToTrust_data();
    void windowConnectionTestAsksToTrust();
    void privateAuthorityFromTheProjectOrTheEnvironment_data();
    void privateAuthorityFromTheProjectOrTheEnvironment();
    void scheduledTurnsLogWhatTlsRefused_data();
    void scheduledTurnsLogWhatTlsRefused();

private:
    TestCertificates m_certificates;
};

// test-connection refuses the self-signed certificate and names its fingerprint; --trust with
// another fingerprint saves nothing; with the right one (as typed: lower case, colons) it is stored,
// and every later connection of the project, `build --upload` included, uses it.
void TlsPublishingTest::trustOnTheCommandLineThenPublish()
{
    // Declared before the server, so it is destroyed after it: the folder is removed only once the
    // server object is gone. The other tests keep the same order.
    QTemporaryDir root;
    const QString serverRoot = root.filePath(QStringLiteral("server"));
    QDir().mkpath(serverRoot);
    FtpTestServer ftp;
    QVERIFY2(ftp.startPyftpdlib(serverRoot, tlsServer(m_certificates, QStringLiteral("selfsigned"))),
             qPrintable(ftp.errorString()));
    TestSite site = TestSite::make(root.filePath(QStringLiteral("site")), 2);
    site.pointAt(ftp);
    site.project.settings.FTPEncryption = int(FtpEncryption::Required);
    // The program runs as its own process and reads the project from disk, so settings changed in
    // memory count only after this save.
    QVERIFY(site.save());
    const QString fingerprint = m_certificates.fingerprint(QStringLiteral("selfsigned"));

    ProgramRun run = runQuorvel({QStringLiteral("test-connection"), site.projectPath});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.errorText().contains(FingerprintForPeople(fingerprint)), qPrintable(run.errorText()));

    // The whole file is kept, not just the certificate entry, so that a refused --trust is caught
    // if it changes anything at all in the project.
    const QByteArray before = readFile(site.projectPath);
    run = runQuorvel({QStringLiteral("test-connection"), site.projectPath,
                      QStringLiteral("--trust=") + m_certificates.fingerprint(QStringLiteral("selfsigned2"))});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.errorText().contains(QStringLiteral("nothing was saved")), qPrintable(run.errorText()));
    // What the server presented and what was given; nothing is said to be trusted already.
    QVERIFY2(
        run.errorText().contains(QStringLiteral("Its SHA-256 fingerprint is ") + FingerprintForPeople(fingerprint)) &&
            run.errorText().contains(QStringLiteral("The fingerprint given to trust is ") +
                                     FingerprintForPeople(m_certificates.fingerprint(QStringLiteral("selfsigned2")))) &&
            !run.errorText().contains(QStringLiteral("trusted for this project")),
        qPrintable(run.errorText()));
    QCOMPARE(readFile(site.projectPath), before);

    run =
        runQuorvel({QStringLiteral("test-connection"), site.projectPath, QStringLiteral("--trust=not-a-fingerprint")});
    // A value that is no fingerprint gives exit code 2, apart from the 1 of a connection that was
    // refused.
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(readFile(site.projectPath), before);

    run = runQuorvel({QStringLiteral("test-connection"), site.projectPath,
                      QStringLiteral("--trust=") + FingerprintForPeople(fingerprint).toLower()});
    QVERIFY2(run.exitCode == 0, qPrintable(run.errorText()));
    // The stored form is the plain one the certificates report, not the lower-case form with
    // separators that was typed, so the program has to normalise it before saving.
    QCOMPARE(storedValue(site.projectPath, "TrustedCertificate"), fingerprint.toLatin1());

    // Without --trust this time: success can only come from the fingerprint now in the project
    // file.
    run = runQuorvel({QStringLiteral("test-connection"), site.projectPath});
    QVERIFY2(run.exitCode == 0, qPrintable(run.errorText()));
    QVERIFY2(run.outputText().contains(QStringLiteral("certificate trusted for this project")),
             qPrintable(run.outputText()));

    run = runQuorvel({QStringLiteral("build"), site.projectPath, QStringLiteral("--upload"), QStringLiteral("--yes"),
                      QStringLiteral("--no-save")});
    QVERIFY2(run.exitCode == 0, qPrintable(run.errorText()));
    // Comparing the two name lists shows a file missing on the server as well as one too many; the
    // contents are then compared for one article.
    QCOMPARE(fileNames(serverRoot), fileNames(site.outputFolder()));
    QCOMPARE(readFile(serverRoot + QStringLiteral("/article1.html")),
             readFile(site.outputFolder() + QStringLiteral("/article1.html")));
}

// The window's test asks whether to trust a certificate that fails the checks; Yes stores its
// fingerprint in the project and tests again, No changes nothing.
void TlsPublishingTest::windowConnectionTestAsksToTrust_data()
{
    // Serves twice: as the answer given to the question and as the result expected from the
    // connection test.
    QTest::addColumn<bool>("trust");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

void TlsPublishingTest::windowConnectionTestAsksToTrust()
{
    QFETCH(bool, trust);
    QTemporaryDir root;
    FtpTestServer ftp;
    // Nothing is uploaded here, so the temporary folder itself can be the server's root.
    QVERIFY2(ftp.startPyftpdlib(root.path(), tlsServer(m_certificates, QStringLiteral("expired"))),
             qPrintable(ftp.errorString()));
    TestSite site = TestSite::make(root.filePath(QStringLiteral("site")), 1);
    site.pointAt(ftp);
    site.project.settings.FTPEncryption = int(FtpEncryption::Required);
    RecordingHost host;
    // Has to be set before the call, since the host answers the question while the connection test
    // is running.
    host.questionAnswer = trust ? MessageAnswer::Yes : MessageAnswer::No;
    FtpClient client;
    QCOMPARE(testConnectionOfferingTrust(site.project, client, host), trust);

    const QString fingerprint = m_certificates.fingerprint(QStringLiteral("expired"));
    // A failed check leaves the test function, so this also guards the access to messages[0]
    // below.
    QVERIFY(host.messages.size() >= 1);
    QCOMPARE(host.messages[0].buttons, MessageButtons::YesNo);
    QVERIFY2(host.messages[0].text.contains(FingerprintForPeople(fingerprint)) &&
                 host.messages[0].text.contains(QStringLiteral("Trust this certificate for this project?")),
             qPrintable(host.messages[0].text));
    if (!trust) {
        // After No the question stays the only message: no second attempt and no report of
        // success.
        QCOMPARE(host.messages.size(), 1);
        QVERIFY(site.project.settings.FTPTrustedCertificate.isEmpty());
        return;
    }
    // Looked up in the project in memory; this test never saves the site.
    QCOMPARE(site.project.settings.FTPTrustedCertificate, fingerprint);
    QCOMPARE(host.messages.size(), 2);
    QCOMPARE(host.messages[1].title, QStringLiteral("Connect OK"));
    QVERIFY2(host.messages[1].text.startsWith(QStringLiteral("The connection has been successfully established.")) &&
                 host.messages[1].text.contains(QStringLiteral("certificate trusted for this project")),
             qPrintable(host.messages[1].text));
}

// A server whose certificate a private authority signed is verified once that authority is named, by the
// project or by QUORVEL_CA_FILE for everything the program does; a file that cannot be read is named.
void TlsPublishingTest::privateAuthorityFromTheProjectOrTheEnvironment_data()
{
    QTest::addColumn<QString>("where");      // "": nowhere, "project", "environment"
    QTest::addColumn<bool>("authorityFile"); // false: a file that does not exist
    // One text sets both expectations: it must appear in the output, and whether it contains
    // "verified" decides the exit code.
    QTest::addColumn<QString>("said");
    QTest::newRow("not named") << "" << true << "is not trusted";
    QTest::newRow("in the project") << "project" << true << "certificate verified";
    QTest::newRow("in QUORVEL_CA_FILE") << "environment" << true << "certificate verified";
    QTest::newRow("file missing") << "project" << false << "Could not read the certificate authorities in";
}

void TlsPublishingTest::privateAuthorityFromTheProjectOrTheEnvironment()
{
    QFETCH(QString, where);
    QFETCH(bool, authorityFile);
    QFETCH(QString, said);
    QTemporaryDir root;
    const QString serverRoot = root.filePath(QStringLiteral("server"));
    QDir().mkpath(serverRoot);
    FtpTestServer ftp;
    QVERIFY2(ftp.startPyftpdlib(serverRoot, tlsServer(m_certificates, QStringLiteral("verified"))),
             qPrintable(ftp.errorString()));
    TestSite site = TestSite::make(root.filePath(QStringLiteral("site")), 1);
    site.pointAt(ftp);
    site.project.settings.FTPEncryption = int(FtpEncryption::Required);
    // In the last row the path points into the new temporary folder, where nothing creates
    // none.crt. In the first row the path is worked out but given to nobody.
    const QString authority = authorityFile ? m_certificates.certificate(QStringLiteral("authority"))
                                            : root.filePath(QStringLiteral("none.crt"));
    // Starts from a copy of the test's own environment, so the program keeps what it needs to
    // start, and the added variable does not leak into later rows.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (where == QLatin1String("project")) {
        site.project.settings.FTPCertificateAuthorities = authority;
    } else if (where == QLatin1String("environment")) {
        environment.insert(QStringLiteral("QUORVEL_CA_FILE"), authority);
    }
    QVERIFY(site.save());
    const ProgramRun run =
        runQuorvelWith(environment, QByteArray(), {QStringLiteral("test-connection"), site.projectPath});
    // "certificate verified" gives 0; "is not trusted" and "Could not read the certificate
    // authorities in" lack the word and give 1.
    QCOMPARE(run.exitCode, said.contains(QLatin1String("verified")) ? 0 : 1);
    QVERIFY2(run.outputText().contains(said) || run.errorText().contains(said),
             qPrintable(run.outputText() + run.errorText()));
}

// A scheduled turn never asks: a server without TLS under "if offered" publishes and the turn says
// once that the password went unencrypted; a server whose certificate is no longer the trusted one is
// refused and named.
void TlsPublishingTest::scheduledTurnsLogWhatTlsRefused_data()
{
    QTest::addColumn<bool>("plainServer");
    QTest::newRow("server without TLS") << true;
    QTest::newRow("certificate changed") << false;
}

void TlsPublishingTest::scheduledTurnsLogWhatTlsRefused()
{
    QFETCH(bool, plainServer);
    QTemporaryDir root;
    const QString serverRoot = root.filePath(QStringLiteral("server"));
    QDir().mkpath(serverRoot);
    FtpTestServer ftp;
    QVERIFY2(ftp.startPyftpdlib(serverRoot,
                                plainServer ? QStringList() : tlsServer(m_certificates, QStringLiteral("selfsigned2"))),
             qPrintable(ftp.errorString()));
    TestSite site = TestSite::make(root.filePath(QStringLiteral("site")), 2);
    site.pointAt(ftp);
    site.project.settings.FTPEncryption = int(FtpEncryption::IfOffered);
    // The server below the second row presents "selfsigned2" while the project trusts
    // "selfsigned", which is the mismatch wanted. In the first row no certificate is presented, so
    // the value plays no part.
    site.project.settings.FTPTrustedCertificate = m_certificates.fingerprint(QStringLiteral("selfsigned"));
    if (plainServer) {
        // An upload on the command line says it once, without --verbose.
        QVERIFY(site.save());
        const ProgramRun upload = runQuorvel({QStringLiteral("build"), site.projectPath, QStringLiteral("--upload"),
                                              QStringLiteral("--yes"), QStringLiteral("--no-save")});
        QVERIFY2(upload.exitCode == 0, qPrintable(upload.errorText()));
        // Added over both streams, so the notice may appear on either, but a copy on each would
        // make 2 and fail.
        QCOMPARE(upload.outputText().count(ClearTextNotice()) + upload.errorText().count(ClearTextNotice()), 1);
    }
    // Set only after the direct upload above, which needs the schedule off. The second save is
    // what lets the program see the change.
    site.project.settings.chkEnableSchedule = true;
    QVERIFY(site.save());
    ProgramRun run = runQuorvel({QStringLiteral("build"), site.projectPath, QStringLiteral("--upload"),
                                 QStringLiteral("--yes"), QStringLiteral("--no-save")});
    // Expected to succeed in both rows, even where the server's certificate does not match: the
    // refusal has to show up in the scheduled turn, not here.
    QVERIFY2(run.exitCode == 0, qPrintable(run.errorText()));

    // No project is named: the turn has to find it through the schedule left by the build before.
    run = runQuorvel({QStringLiteral("/auto")});
    if (plainServer) {
        // A notice, not an error: one line of its own, once a day however many turns there are.
        QVERIFY2(run.exitCode == 0, qPrintable(run.errorText()));
        QCOMPARE(run.errorText().count(ClearTextNotice()), 1);
        run = runQuorvel({QStringLiteral("/auto")});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errorText()));
        QVERIFY2(!run.errorText().contains(ClearTextNotice()), qPrintable(run.errorText()));
        // Read after both turns, so the count of 1 covers the two together.
        const QString errors = errorsText();
        QCOMPARE(errors.count(ClearTextNotice()), 1);
        QVERIFY2(errors.contains(QStringLiteral("*** Notice for project \"%1\": %2")
                                     .arg(QFileInfo(site.projectPath).absoluteFilePath(), ClearTextNotice())),
                 qPrintable(errors));
        QVERIFY2(!errors.contains(QStringLiteral("An error has occured")), qPrintable(errors));
        QVERIFY(!fileNames(serverRoot).isEmpty());
        return;
    }
    const QString errors = errorsText();
    QCOMPARE(run.exitCode, 1);
    // Both fingerprints are needed in the log, the one presented and the one trusted, so that a
    // reader can compare them.
    QVERIFY2(errors.contains(FingerprintForPeople(m_certificates.fingerprint(QStringLiteral("selfsigned2")))) &&
                 errors.contains(FingerprintForPeople(m_certificates.fingerprint(QStringLiteral("selfsigned")))),
             qPrintable(errors));
    // This row made no direct upload earlier, so an empty folder proves that the refusal came
    // before any file was sent.
    QVERIFY(fileNames(serverRoot).isEmpty());
}

// No GUI application is created; the window's connection test manages without one because its
// messages go to the RecordingHost.
QTEST_GUILESS_MAIN(TlsPublishingTest)
#include "TlsPublishingTest.moc"
