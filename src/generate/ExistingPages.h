#pragma once

#include <QSet>
#include <QString>

// The names in the output folder when the run began, read with one listing, and the pages the run
// has written since: a page then needs no existence check of its own, and only a page that was
// there is looked at for "already holds these bytes". A name that matches a listed one only when
// case and composition are ignored (a case-blind file system would see the same file) is left to a
// real check, as is everything when the folder could not be listed.
class ExistingPages
{
public:
    enum class Presence
    {
        Absent,
        Present,
        Unsure // ask the file system
    };

    // A page's file name and its case-folded, composed form; made once per page, on any thread.
    struct Name
    {
        QString exact;
        QString loose;
    };
    static Name nameOf(const QString& name);

    void list(const QString& folder);
    Presence presence(const Name& name) const;
    void noteWritten(const Name& name);
    // Forgets the listing: every later presence is Unsure (after a question, the folder may have changed).
    void forget() { m_listed = false; }

private:
    bool m_listed = false;
    QSet<QString> m_names;      // exactly as listed or written
    QSet<QString> m_looseNames; // the same, case-folded and composed
};
