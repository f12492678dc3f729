/*
 * Deletes an old test account and then old log-in service files, once per process; failures are
 * not reported, so the caller carries on either way.
 */
#include "EarlierFixtureLeftovers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <mutex>
#include <pwd.h>

namespace {

const char OldAccount[] = "quorvelftp";

// Only the account as useradd made it: a system account without a log-in shell whose home is "/".
void removeOldAccount()
{
    const passwd* account = ::getpwnam(OldAccount);
    // The null test must come first, since the others read through the pointer.
    if (!account || account->pw_uid >= 1000 || QByteArray(account->pw_dir) != "/" ||
        QByteArray(account->pw_shell) != "/usr/sbin/nologin") {
        return;
    }
    QProcess userdel;
    userdel.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    userdel.start(QStringLiteral("/usr/sbin/userdel"), {QString::fromLatin1(OldAccount)});
    userdel.waitForFinished(30000);
}

void removeOldPamServices()
{
    static const QRegularExpression perServer(QStringLiteral("^quorvel-ftp-test-(\\d+)-[0-9a-f]+$"));
    const QDir pam(QStringLiteral("/etc/pam.d"));
    for (const QString& name : pam.entryList({QStringLiteral("quorvel-ftp-test*")}, QDir::Files)) {
        if (name == QLatin1String("quorvel-ftp-test")) {
            QFile::remove(pam.filePath(name));
            continue;
        }
        const QRegularExpressionMatch match = perServer.match(name);
        // For example, quorvel-ftp-test-412-7f goes only when /proc/412 is absent; a name that
        // fits the wildcard but not the pattern stays.
        if (match.hasMatch() && !QFileInfo::exists(QStringLiteral("/proc/") + match.captured(1))) {
            QFile::remove(pam.filePath(name));
        }
    }
}

} // namespace

void removeEarlierFtpFixtureLeftovers()
{
    static std::once_flag once;
    // Threads that call at the same time wait here until the first has finished the removal.
    std::call_once(once, [] {
        removeOldAccount();
        removeOldPamServices();
    });
}
