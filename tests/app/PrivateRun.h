#pragma once

// Runs the built program as a user at a terminal-less shell would, with a private HOME and
// XDG_CONFIG_HOME (so no key, unit or crontab of the real user is touched), extra environment, and
// given standard input.

#include "ProgramRun.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct PrivateRunSetup
{
    QString home;             // HOME; XDG_CONFIG_HOME is home + "/.config"
    QStringList environment;  // "NAME=value" set on top
    QByteArray standardInput; // closed after writing
};

inline ProgramRun runPrivately(const PrivateRunSetup& setup, const QStringList& arguments, int timeoutMs = 60'000)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), setup.home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), setup.home + QStringLiteral("/.config"));
    for (const QString& pair : setup.environment) {
        const qsizetype eq = pair.indexOf(u'=');
        environment.insert(pair.left(eq), pair.mid(eq + 1));
    }
    return runQuorvelWith(environment, setup.standardInput, arguments, timeoutMs);
}
