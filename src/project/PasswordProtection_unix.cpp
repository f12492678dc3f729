/*
 * Encrypts passwords with libsodium under a per-user key file and decrypts them again. Protecting
 * makes the key file on first use and then reads it back through readKey, so the key used is the
 * one on disk even when another program created it first. Decrypting never makes a key: without a
 * usable one, or when a check fails, the stored text is returned as a plain password. Key buffers
 * are zeroed as soon as they have been used.
 */
#include "CodePage.h"
#include "PasswordProtection.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

// Stored form: Base64 of nonce (24 bytes) followed by the crypto_secretbox of the UTF-8 password under
// the user's key. The key is 32 random bytes in "$XDG_CONFIG_HOME/quorvel/password.key" (mode 0600).

namespace {

constexpr size_t KeySize = crypto_secretbox_KEYBYTES;

QString keyFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/quorvel");
}

QString keyFilePath()
{
    return keyFolder() + QStringLiteral("/password.key");
}

QString describe(const QString& path, const QString& cause)
{
    return QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), cause);
}

// Reads errno, so it must be called before another system call can change the value.
QString lastSystemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Reads the key; false when there is none or it is not a key.
bool readKey(unsigned char key[KeySize], QString* error)
{
    const QString path = keyFilePath();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = describe(path, file.errorString());
        return false;
    }
    // Asking for one byte more than a key exposes an oversized file: with a 32-byte key, a longer
    // file yields 33 bytes and fails the size check.
    const QByteArray bytes = file.read(KeySize + 1);
    if (bytes.size() != qsizetype(KeySize)) {
        *error = describe(path, QStringLiteral("is not a password key (wrong size)"));
        return false;
    }
    std::memcpy(key, bytes.constData(), KeySize);
    return true;
}

// Makes a new key file unless one exists. The key is written to a private temporary file and then
// linked to its name, so a reader never sees half a key and two programs never replace each other's key.
bool createKey(QString* error)
{
    const QString folder = keyFolder();
    const QByteArray folderPath = QFile::encodeName(folder);
    if (!QDir().mkpath(folder)) {
        *error = describe(folder, QStringLiteral("cannot create the folder"));
        return false;
    }
    ::chmod(folderPath.constData(), 0700);

    unsigned char key[KeySize];
    crypto_secretbox_keygen(key);
    QByteArray tempPath = QFile::encodeName(folder + QStringLiteral("/password.key.XXXXXX"));
    const int fd = ::mkstemp(tempPath.data());
    if (fd < 0) {
        *error = describe(folder, lastSystemError());
        sodium_memzero(key, sizeof key);
        return false;
    }
    ::fchmod(fd, 0600);
    const bool written = ::write(fd, key, sizeof key) == ssize_t(sizeof key) && ::fsync(fd) == 0;
    // Closing and removing the file can change errno, so the cause is saved here and put back
    // before the message is built.
    const int writeErrno = errno;
    ::close(fd);
    sodium_memzero(key, sizeof key);
    if (!written) {
        errno = writeErrno;
        *error = describe(keyFilePath(), lastSystemError());
        ::unlink(tempPath.constData());
        return false;
    }
    const QByteArray finalPath = QFile::encodeName(keyFilePath());
    // Unlike rename, link fails with EEXIST instead of replacing an existing file. That counts as
    // success, because the key already there is the one to use.
    const bool linked = ::link(tempPath.constData(), finalPath.constData()) == 0 || errno == EEXIST;
    const int linkErrno = errno;
    ::unlink(tempPath.constData());
    if (!linked) {
        errno = linkErrno;
        *error = describe(keyFilePath(), lastSystemError());
        return false;
    }
    return true;
}

bool sodiumReady()
{
    return sodium_init() >= 0;
}

} // namespace

bool protectPassword(const QString& password, QByteArray* protectedValue, QString* error)
{
    if (password.isEmpty()) {
        protectedValue->clear();
        return true;
    }
    if (!sodiumReady()) {
        *error = QStringLiteral("The encryption library cannot be started.");
        return false;
    }
    unsigned char key[KeySize];
    QString readError;
    if (!readKey(key, &readError)) {
        // A key file that exists but cannot be read, or has the wrong size, ends in an error; a
        // new key is made only when there is no file.
        if (QFile::exists(keyFilePath())) {
            *error = readError;
            return false;
        }
        if (!createKey(error) || !readKey(key, error)) {
            return false;
        }
    }
    QByteArray plain = password.toUtf8();
    // Room for the nonce, the authentication tag and the ciphertext: 24 + 16 + 8 = 48 bytes for an
    // 8-byte password, which become 64 Base64 characters.
    QByteArray box(qsizetype(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) + plain.size(), '\0');
    auto* out = reinterpret_cast<unsigned char*>(box.data());
    // Each call needs a fresh nonce, since reusing one under the same key breaks the encryption.
    // Protecting the same password twice therefore gives different stored values.
    randombytes_buf(out, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(out + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.constData()),
                          size_t(plain.size()), out, key);
    sodium_memzero(key, sizeof key);
    sodium_memzero(plain.data(), size_t(plain.size()));
    *protectedValue = box.toBase64();
    return true;
}

QString unprotectPassword(const QByteArray& storedValue)
{
    const QString asPlain = CodePage::decode(storedValue);
    const auto decoded = QByteArray::fromBase64Encoding(storedValue, QByteArray::AbortOnBase64DecodingErrors);
    const size_t overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    // Anything under 40 bytes cannot hold a nonce and a tag, and would make the size of the plain
    // buffer below negative.
    if (!decoded || size_t(decoded.decoded.size()) < overhead || !sodiumReady()) {
        return asPlain;
    }
    unsigned char key[KeySize];
    QString error;
    if (!readKey(key, &error)) {
        return asPlain;
    }
    const auto* in = reinterpret_cast<const unsigned char*>(decoded.decoded.constData());
    QByteArray plain(decoded.decoded.size() - qsizetype(overhead), '\0');
    // The tag check fails for another key or changed bytes, so a plain password that happens to be
    // long, valid Base64 is still returned as typed.
    const bool opened =
        crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), in + crypto_secretbox_NONCEBYTES,
                                   size_t(decoded.decoded.size()) - crypto_secretbox_NONCEBYTES, in, key) == 0;
    sodium_memzero(key, sizeof key);
    if (!opened) {
        return asPlain;
    }
    const QString password = QString::fromUtf8(plain);
    sodium_memzero(plain.data(), size_t(plain.size()));
    return password;
}
