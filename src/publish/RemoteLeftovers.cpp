#include "RemoteLeftovers.h"

#include "TemporaryName.h"

#include <QStringList>

namespace {

QString quoted(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

} // namespace

void TidyRemoteLeftovers(RemoteFolder& folder, QHash<QString, qint64>* listing, const QSet<QString>& pages,
                         const std::function<void(const QString&)>& note)
{
    const auto tell = [&note](const QString& line) {
        if (note) {
            note(line);
        }
    };
    // Asides first: one put back makes its page present, and an earlier temporary file of it then goes.
    QStringList parts;
    const QStringList names = listing->keys();
    for (const QString& name : names) {
        const std::optional<OwnTemporaryName> own = ParseOwnTemporaryName(name);
        if (!own) {
            if (PageOfEarlierTemporaryName(name)) {
                parts.append(name);
            }
            continue;
        }
        if (!own->aside) {
            parts.append(name);
            continue;
        }
        if (!listing->contains(own->page)) {
            if (folder.rename(name, own->page) == RemoteRename::Renamed) {
                listing->insert(own->page, listing->value(name));
                listing->remove(name);
                tell(QStringLiteral("Put %1 back as %2: an earlier upload had moved it aside and could not.")
                         .arg(quoted(name), quoted(own->page)));
            }
            continue; // kept where it cannot go back: it is the only copy of the page
        }
        if (folder.remove(name)) {
            listing->remove(name);
            tell(QStringLiteral("Removed %1, an old copy of %2 left by an earlier upload that did not complete.")
                     .arg(quoted(name), quoted(own->page)));
        }
    }
    for (const QString& name : std::as_const(parts)) {
        if (const std::optional<QString> page = PageOfEarlierTemporaryName(name);
            page && !listing->contains(*page) && !pages.contains(*page)) {
            continue;
        }
        if (folder.remove(name)) {
            tell(QStringLiteral("Removed %1, left by an earlier upload that did not complete.").arg(quoted(name)));
        }
        // Never a page of the site, whatever became of it.
        listing->remove(name);
    }
}
