#include "ExistingPages.h"

#include "Disk.h"

#include <QStringList>

namespace {

QString looseName(const QString& name)
{
    return name.normalized(QString::NormalizationForm_C).toCaseFolded();
}

// Names that do not stand for a file of their own inside the folder.
bool namesNoFile(const QString& name)
{
    return name.isEmpty() || name == u"." || name == u"..";
}

} // namespace

ExistingPages::Name ExistingPages::nameOf(const QString& name)
{
    return {name, looseName(name)};
}

void ExistingPages::list(const QString& folder)
{
    m_names.clear();
    m_looseNames.clear();
    // An unreadable folder lists as empty: then nothing is known, and every page is looked at.
    QStringList names;
    m_listed = Disk::current().list(folder, &names);
    for (const QString& name : std::as_const(names)) {
        m_names.insert(name);
        m_looseNames.insert(looseName(name));
    }
}

ExistingPages::Presence ExistingPages::presence(const Name& name) const
{
    if (!m_listed || namesNoFile(name.exact)) {
        return Presence::Unsure;
    }
    if (m_names.contains(name.exact)) {
        return Presence::Present;
    }
    if (m_looseNames.isEmpty() || !m_looseNames.contains(name.loose)) {
        return Presence::Absent;
    }
    return Presence::Unsure;
}

void ExistingPages::noteWritten(const Name& name)
{
    if (m_listed && !m_names.contains(name.exact)) {
        m_names.insert(name.exact);
        m_looseNames.insert(name.loose);
    }
}
