/*
 * Checks that protectPassword and unprotectPassword undo one another, and that a value which
 * cannot be decrypted comes back as its own text. A key file under XDG_CONFIG_HOME ties the two
 * together, so init points that variable at a fresh folder before a test runs. Later tests damage
 * the stored value, the key file or the folder setting and check what the caller gets.
 */
#include "PasswordProtection.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class PasswordProtectionTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void roundTripsAndKeepsKeyPrivate();
    void plainValuesComeBackAsTheyStand_data();
    void plainValuesComeBackAsTheyStand();
    void anotherUsersKeyCannotRead();
    void damagedKeyFileIsReportedWithoutThePassword();

private:
    std::unique_ptr<QTemporaryDir> m_config;
    QString keyFile() const { return m_config->filePath(QStringLiteral("quorvel/password.key")); }
};

void PasswordProtectionTest::init()
{
    // Replacing the pointer deletes the previous folder with its key, so a test or data row starts
    // with no key file.
    m_config = std::make_unique<QTemporaryDir>();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config->path()));
}

void PasswordProtectionTest::roundTripsAndKeepsKeyPrivate()
{
    const QString password = QStringLiteral("p\u00E4ss w\u00F6rd \u4E2D");
    const QByteArray first = protectPassword(password);
    const QByteArray second = protectPassword(password);
    QVERIFY(!first.isEmpty());
    QVERIFY(first != second); // a fresh nonce each time
    QVERIFY(!first.contains("ss w"));
    // Base64 alone would hide the text from the check above, so the decoded bytes are searched
    // too.
    QVERIFY(!QByteArray::fromBase64(first).contains("ss w"));
    QCOMPARE(unprotectPassword(first), password);
    QCOMPARE(unprotectPassword(second), password);
    QCOMPARE(protectPassword(QString()), QByteArray());

#ifndef Q_OS_WIN
    QCOMPARE(QFileInfo(keyFile()).size(), 32);
    QCOMPARE(QFile::permissions(keyFile()) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner);
#endif
}

void PasswordProtectionTest::plainValuesComeBackAsTheyStand_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("plain text") << QByteArray("my password");
    QTest::newRow("valid Base64, too short") << QByteArray("c2VjcmV0");
    QTest::newRow("valid Base64, long enough, not ours") << QByteArray(80, 'A');
    QTest::newRow("Base64 with a newline") << QByteArray("QUJD\n");
}

void PasswordProtectionTest::plainValuesComeBackAsTheyStand()
{
    QFETCH(QByteArray, stored);
    // With a key already in place, the value itself must cause the fallback, not a missing key.
    QVERIFY(!protectPassword(QStringLiteral("make a key")).isEmpty());
    QCOMPARE(unprotectPassword(stored), QString::fromUtf8(stored));
}

void PasswordProtectionTest::anotherUsersKeyCannotRead()
{
    const QByteArray stored = protectPassword(QStringLiteral("secret"));
    QByteArray tampered = QByteArray::fromBase64(stored);
    // One flipped bit in the last byte must be enough to make decryption fail.
    tampered[tampered.size() - 1] = char(tampered.back() ^ 1);
    QCOMPARE(unprotectPassword(tampered.toBase64()), QString::fromLatin1(tampered.toBase64()));

    QTemporaryDir other;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(other.path()));
    QCOMPARE(unprotectPassword(stored), QString::fromLatin1(stored));
}

void PasswordProtectionTest::damagedKeyFileIsReportedWithoutThePassword()
{
    QVERIFY(!protectPassword(QStringLiteral("x")).isEmpty());
    {
        QFile f(keyFile());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Five bytes stand where the key has 32. The block closes the file, so they are on disk
        // before the next call reads it.
        f.write("short");
    }
    QByteArray value;
    QString error;
    QVERIFY(!protectPassword(QStringLiteral("topsecret"), &value, &error));
    QVERIFY2(error.contains(QLatin1String("password.key")), qPrintable(error));
    QVERIFY(!error.contains(QLatin1String("topsecret")));
    QVERIFY(value.isEmpty());
}

QTEST_GUILESS_MAIN(PasswordProtectionTest)
#include "PasswordProtectionTest.moc"
