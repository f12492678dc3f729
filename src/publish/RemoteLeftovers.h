#pragma once

#include "RemoteFolder.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>

// Tidies what broken uploads left in a folder, as its listing shows it, and takes it out of the
// listing: a page on its way up (NAME.<random>.quorvel-part) is removed; an old page moved aside
// (NAME.<random>.quorvel-old) is removed when NAME is there, and else put back onto NAME, which the
// upload that moved it could not do. An earlier version's NAME.quorvel-part is removed only when NAME
// is on the server or among pages (the pages being sent): then it was that page's temporary file, where
// any other such name may be a file of someone else's. Nothing else is touched. note hears each change.
void TidyRemoteLeftovers(RemoteFolder& folder, QHash<QString, qint64>* listing, const QSet<QString>& pages,
                         const std::function<void(const QString&)>& note);
