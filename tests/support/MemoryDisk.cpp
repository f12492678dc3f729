/*
 * Keeps a whole file system in one sorted map from clean absolute path to shared node, so two
 * names of one file are two entries pointing at the same node. Public calls take the mutex once,
 * turn their path into a map key through resolve(), then read or change the map through helpers
 * that take no lock, as the mutex is not recursive. Names are dropped through unlinkName() or the
 * loop in removeFolder(), which keep the link counts in step with the map. Times come from the
 * hand-driven clock, and the calls made through the disk interface, apart from nowMs(), are
 * counted as well.
 */
#include "MemoryDisk.h"

#include <QDir>

#include <cerrno>

namespace {

// Every node reports this same device, so the inode number alone tells two files apart.
constexpr quint64 MemoryDevice = 1;
constexpr int MaxLinksFollowed = 40; // as Linux: more is a loop

// Gives the spelling used for map keys: "a//b/" becomes "/a/b" and an empty path becomes "/".
QString cleanPath(const QString& path)
{
    QString clean = QDir::cleanPath(path);
    if (!clean.startsWith(u'/')) {
        clean.prepend(u'/');
    }
    return clean;
}

// The root already ends in its separator, so it is special-cased to give "/a" and not "//a", which
// would match no key.
QString joined(const QString& folder, const QString& name)
{
    return folder == u"/" ? QString(folder + name) : QString(folder + u'/' + name);
}

// "/a/b" gives "/a"; "/a" has its only slash at 0 and gives "/", as does "/" itself, so walking
// upwards ends at the root.
QString parentOf(const QString& clean)
{
    const qsizetype slash = clean.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : clean.left(slash);
}

// The names directly in folder: those below it with no further separator.
template <typename Map, typename OnName> void forEachNameIn(const Map& names, const QString& folder, OnName onName)
{
    // The trailing separator keeps "/site2" out of a search for "/site". Names sharing a prefix
    // lie next to each other in the sorted map, so the loop can stop at the first one that
    // differs.
    const QString prefix = folder == u"/" ? folder : folder + u'/';
    for (auto it = names.lower_bound(prefix); it != names.end() && it->first.startsWith(prefix); ++it) {
        const QStringView rest = QStringView(it->first).sliced(prefix.size());
        // For the root the prefix is "/", which is also the root's own key; the empty rest leaves
        // it out. Under "/site", "/site/a.txt" is reported as "a.txt" while "/site/x/b" is
        // skipped.
        if (!rest.isEmpty() && !rest.contains(u'/')) {
            onName(rest.toString(), it->second);
        }
    }
}

} // namespace

MemoryDisk::MemoryDisk()
{
    m_names[QStringLiteral("/")] = newNode(FileLook::Kind::Folder, {});
}

void MemoryDisk::advance(qint64 ms)
{
    const std::lock_guard lock(m_mutex);
    m_nowMs += ms;
}

// Walks the path one part at a time, with resolved holding the part already cleared of links. A
// missing last part is no error: its path comes back so that callers can create it, and they must
// ask nodeAt() whether anything is there.
QString MemoryDisk::resolve(const QString& path, bool followLast, int* error) const
{
    QStringList parts = cleanPath(path).split(u'/', Qt::SkipEmptyParts);
    QString resolved = QStringLiteral("/");
    int followed = 0;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString next = joined(resolved, parts[i]);
        const NodePtr node = nodeAt(next);
        const bool last = i + 1 == parts.size();
        if (node && node->kind == FileLook::Kind::Link && (!last || followLast)) {
            // The count covers the whole walk, not one part: the 40th link is still followed and
            // the 41st gives ELOOP.
            if (++followed > MaxLinksFollowed) {
                if (error) {
                    *error = ELOOP;
                }
                return {};
            }
            const QString target = QString::fromUtf8(node->bytes);
            const QString base = target.startsWith(u'/') ? target : joined(resolved, target);
            // The link's target replaces the parts walked so far and the rest is kept. With "/a"
            // linking to "b", "/a/c" becomes the parts b, c. The walk restarts from the root
            // because the target may itself pass through links.
            parts = cleanPath(base).split(u'/', Qt::SkipEmptyParts) + parts.mid(i + 1);
            resolved = QStringLiteral("/");
            // The loop's increment brings this back to 0, the first of the new parts.
            i = -1;
            continue;
        }
        if (!last && (!node || node->kind != FileLook::Kind::Folder)) {
            if (error) {
                *error = node ? ENOTDIR : ENOENT;
            }
            return {};
        }
        resolved = next;
    }
    return resolved;
}

// An empty path, as a failed resolve() returns, is never a key, so it safely gives null here.
MemoryDisk::NodePtr MemoryDisk::nodeAt(const QString& resolved) const
{
    const auto it = m_names.find(resolved);
    return it == m_names.end() ? nullptr : it->second;
}

MemoryDisk::NodePtr MemoryDisk::newNode(FileLook::Kind kind, const QByteArray& bytes)
{
    auto node = std::make_shared<Node>();
    node->kind = kind;
    node->bytes = bytes;
    node->inode = m_nextInode++;
    node->modifiedNs = node->changedNs = nowNs();
    return node;
}

bool MemoryDisk::parentIsFolder(const QString& resolved) const
{
    const NodePtr parent = nodeAt(parentOf(resolved));
    return parent && parent->kind == FileLook::Kind::Folder;
}

// Adding or removing a name changes the folder that holds it, so both of the folder's times move
// to now.
void MemoryDisk::touchFolderOf(const QString& resolved)
{
    if (const NodePtr parent = nodeAt(parentOf(resolved))) {
        parent->modifiedNs = parent->changedNs = nowNs();
    }
}

// Does nothing when the name is absent, so callers may use it before placing a new entry. The node
// lives on while another name or a caller's pointer still holds it.
void MemoryDisk::unlinkName(const QString& resolved)
{
    const auto it = m_names.find(resolved);
    if (it == m_names.end()) {
        return;
    }
    // The count and time are set before the erase, which makes the iterator invalid.
    --it->second->links;
    it->second->changedNs = nowNs();
    m_names.erase(it);
    touchFolderOf(resolved);
}

// Creates each missing folder from the top down and accepts those already there. The caller must
// hold the mutex. Folders made before a failure stay.
bool MemoryDisk::makeFolderLocked(const QString& path)
{
    const QStringList parts = cleanPath(path).split(u'/', Qt::SkipEmptyParts);
    QString built;
    for (const QString& part : parts) {
        built += u'/' + part;
        // Links are followed, so a folder asked for through a link is made where the link points.
        const QString at = resolve(built, true);
        if (at.isEmpty()) {
            return false;
        }
        const NodePtr node = nodeAt(at);
        if (!node) {
            m_names[at] = newNode(FileLook::Kind::Folder, {});
            touchFolderOf(at);
        } else if (node->kind != FileLook::Kind::Folder) {
            return false;
        }
    }
    return true;
}

bool MemoryDisk::writeLocked(const QString& path, const QByteArray& bytes, QString* cause, bool editInPlace)
{
    int error = 0;
    // Following the last link means the file it points to is written and the link itself stays.
    const QString at = resolve(path, true, &error);
    const NodePtr node = at.isEmpty() ? nullptr : nodeAt(at);
    if (at.isEmpty() || (!node && !parentIsFolder(at))) {
        *cause = qt_error_string(error ? error : ENOENT);
        return false;
    }
    if (node && node->kind == FileLook::Kind::Folder) {
        *cause = qt_error_string(EISDIR);
        return false;
    }
    // With two names on one node, replacing through the first leaves the second with the old
    // bytes, its link count going from 2 to 1, while the first gets a fresh inode.
    if (!editInPlace) {
        // A new file renamed over the old name: another inode, the old file loses a name.
        unlinkName(at);
        m_names[at] = newNode(FileLook::Kind::File, bytes);
        touchFolderOf(at);
        return true;
    }
    if (node) {
        node->bytes = bytes;
        node->modifiedNs = node->changedNs = nowNs();
        return true;
    }
    m_names[at] = newNode(FileLook::Kind::File, bytes);
    touchFolderOf(at);
    return true;
}

void MemoryDisk::writeFile(const QString& path, const QByteArray& bytes)
{
    const std::lock_guard lock(m_mutex);
    QString cause;
    // The folders must come first, since writeLocked() fails when the parent is missing.
    if (!makeFolderLocked(parentOf(cleanPath(path))) || !writeLocked(path, bytes, &cause, true)) {
        qFatal("cannot write %s in memory: %s", qUtf8Printable(path), qUtf8Printable(cause));
    }
}

QByteArray MemoryDisk::fileBytes(const QString& path) const
{
    const std::lock_guard lock(m_mutex);
    const NodePtr node = nodeAt(resolve(path, true));
    return node && node->kind == FileLook::Kind::File ? node->bytes : QByteArray();
}

QMap<QString, QByteArray> MemoryDisk::filesIn(const QString& folder) const
{
    const std::lock_guard lock(m_mutex);
    QMap<QString, QByteArray> files;
    const QString at = resolve(folder, true);
    if (at.isEmpty()) {
        return files;
    }
    forEachNameIn(m_names, at, [&](const QString& name, const NodePtr&) {
        // Each name is resolved again so that a link to a file yields that file's bytes; links
        // that lead nowhere and folders drop out.
        const NodePtr node = nodeAt(resolve(joined(at, name), true));
        if (node && node->kind == FileLook::Kind::File) {
            files.insert(name, node->bytes);
        }
    });
    return files;
}

bool MemoryDisk::remove(const QString& path)
{
    const std::lock_guard lock(m_mutex);
    const QString at = resolve(path, false);
    const NodePtr node = at.isEmpty() ? nullptr : nodeAt(at);
    if (!node || node->kind == FileLook::Kind::Folder) {
        return false;
    }
    unlinkName(at);
    return true;
}

bool MemoryDisk::removeFolder(const QString& path)
{
    const std::lock_guard lock(m_mutex);
    const QString at = resolve(path, false);
    const NodePtr node = at.isEmpty() ? nullptr : nodeAt(at);
    // The root is refused, as every other path needs it as its starting point.
    if (!node || node->kind != FileLook::Kind::Folder || at == u"/") {
        return false;
    }
    const QString prefix = at + u'/';
    for (auto it = m_names.lower_bound(prefix); it != m_names.end() && it->first.startsWith(prefix);) {
        // A file that also has a name outside the folder survives with one link fewer.
        --it->second->links;
        it->second->changedNs = nowNs();
        it = m_names.erase(it);
    }
    unlinkName(at);
    return true;
}

bool MemoryDisk::setModified(const QString& path, qint64 modifiedMs)
{
    const std::lock_guard lock(m_mutex);
    const NodePtr node = nodeAt(resolve(path, true));
    if (!node || node->kind != FileLook::Kind::File) {
        return false;
    }
    // Milliseconds to nanoseconds: 1500 becomes 1500000000.
    node->modifiedNs = modifiedMs * 1000000;
    node->changedNs = nowNs();
    return true;
}

bool MemoryDisk::rename(const QString& from, const QString& to)
{
    const std::lock_guard lock(m_mutex);
    const QString source = resolve(from, false);
    const QString target = resolve(to, false);
    const NodePtr node = source.isEmpty() ? nullptr : nodeAt(source);
    const NodePtr replaced = target.isEmpty() ? nullptr : nodeAt(target);
    if (!node || node->kind == FileLook::Kind::Folder || target.isEmpty() || !parentIsFolder(target) ||
        (replaced && replaced->kind == FileLook::Kind::Folder)) {
        return false;
    }
    // Must come before unlinkName(), which would lower the link count although the file keeps its
    // name.
    if (source == target) {
        return true;
    }
    // A replaced file loses this name first. The moved node's own count is left alone here,
    // because it trades one name for another.
    unlinkName(target);
    m_names.erase(source);
    touchFolderOf(source);
    m_names[target] = node;
    node->changedNs = nowNs();
    touchFolderOf(target);
    return true;
}

bool MemoryDisk::hardLink(const QString& existing, const QString& newName)
{
    const std::lock_guard lock(m_mutex);
    // The last link is not followed, so a symbolic link itself can get a second name.
    const QString source = resolve(existing, false);
    const QString target = resolve(newName, false);
    const NodePtr node = source.isEmpty() ? nullptr : nodeAt(source);
    if (!node || node->kind == FileLook::Kind::Folder || target.isEmpty() || nodeAt(target) ||
        !parentIsFolder(target)) {
        return false;
    }
    m_names[target] = node;
    ++node->links;
    node->changedNs = nowNs();
    touchFolderOf(target);
    return true;
}

bool MemoryDisk::symbolicLink(const QString& target, const QString& linkPath)
{
    const std::lock_guard lock(m_mutex);
    const QString at = resolve(linkPath, false);
    if (at.isEmpty() || nodeAt(at) || !parentIsFolder(at)) {
        return false;
    }
    // The target is stored as given and not checked, so a link may point at nothing; a relative
    // one is read from the link's folder when followed.
    m_names[at] = newNode(FileLook::Kind::Link, target.toUtf8());
    touchFolderOf(at);
    return true;
}

void MemoryDisk::setTrustsFileTimes(const QString& folder, bool trusted)
{
    const std::lock_guard lock(m_mutex);
    m_trust[cleanPath(folder)] = trusted;
}

MemoryDisk::Calls MemoryDisk::calls() const
{
    const std::lock_guard lock(m_mutex);
    return m_calls;
}

void MemoryDisk::resetCalls()
{
    const std::lock_guard lock(m_mutex);
    m_calls = {};
}

bool MemoryDisk::read(const QString& path, QByteArray* bytes, QString* cause, qint64 maxBytes)
{
    const std::lock_guard lock(m_mutex);
    ++m_calls.reads;
    // Preset for the case where resolve() succeeds but the last name does not exist; a failing
    // resolve() overwrites it.
    int error = ENOENT;
    const QString at = resolve(path, true, &error);
    const NodePtr node = at.isEmpty() ? nullptr : nodeAt(at);
    if (!node) {
        *cause = qt_error_string(error);
        return false;
    }
    if (node->kind == FileLook::Kind::Folder) {
        *cause = QStringLiteral("is a folder, not a file");
        return false;
    }
    // A negative limit means none. With a limit of 10, a file of 10 bytes is read and one of 11 is
    // refused, leaving the caller's bytes untouched.
    if (maxBytes >= 0 && node->bytes.size() > maxBytes) {
        *cause = tooLargeCause(maxBytes);
        return false;
    }
    *bytes = node->bytes;
    return true;
}

bool MemoryDisk::holds(const QString& path, const QByteArray& bytes)
{
    const std::lock_guard lock(m_mutex);
    ++m_calls.holds;
    const NodePtr node = nodeAt(resolve(path, true));
    return node && node->kind == FileLook::Kind::File && node->bytes == bytes;
}

bool MemoryDisk::write(const QString& path, const QByteArray& bytes, Write how, QString* cause)
{
    const std::lock_guard lock(m_mutex);
    ++m_calls.writes;
    (void)how; // New, InPlace and Atomic all rename a new file onto the name
    // Without editInPlace, even writing identical bytes gives the name a new inode and new times.
    return writeLocked(path, bytes, cause);
}

bool MemoryDisk::list(const QString& folder, QStringList* names)
{
    const std::lock_guard lock(m_mutex);
    ++m_calls.lists;
    // Cleared before the checks, so a failed call leaves no old names behind.
    names->clear();
    const QString at = resolve(folder, true);
    const NodePtr node = at.isEmpty() ? nullptr : nodeAt(at);
    if (!node || node->kind != FileLook::Kind::Folder) {
        return false;
    }
    forEachNameIn(m_names, at, [names](const QString& name, const NodePtr&) { names->append(name); });
    return true;
}

FileLook MemoryDisk::look(const QString& path, Links links)
{
    const std::lock_guard lock(m_mutex);
    ++m_calls.looks;
    FileLook look;
    int error = ENOENT;
    const QString at = resolve(path, links == Links::Followed, &error);
    const NodePtr node = at.isEmpty() ? nullptr : nodeAt(at);
    if (!node) {
        // A link loop is reported as unknown; any other failure, even a file in a folder's place,
        // counts as missing.
        look.kind = error == ELOOP ? FileLook::Kind::Unknown : FileLook::Kind::Missing;
        return look;
    }
    look.kind = node->kind;
    look.size = node->kind == FileLook::Kind::Folder ? 4096 : node->bytes.size();
    look.device = MemoryDevice;
    look.inode = node->inode;
    look.links = node->links;
    look.modifiedNs = node->modifiedNs;
    look.changedNs = node->changedNs;
    return look;
}

bool MemoryDisk::trustsFileTimes(const QString& folder)
{
    const std::lock_guard lock(m_mutex);
    ++m_calls.trusts;
    // The setting of the nearest folder on the way up counts.
    for (QString at = cleanPath(folder);; at = parentOf(at)) {
        if (const auto it = m_trust.find(at); it != m_trust.end()) {
            return it->second;
        }
        if (at == u"/") {
            return true;
        }
    }
}

bool MemoryDisk::makeFolder(const QString& path)
{
    const std::lock_guard lock(m_mutex);
    ++m_calls.folders;
    return makeFolderLocked(path);
}

QString MemoryDisk::canonicalPath(const QString& path)
{
    const std::lock_guard lock(m_mutex);
    ++m_calls.canonicals;
    const QString at = resolve(path, true);
    // resolve() also returns a path whose last part is missing, so existence is checked
    // separately.
    return !at.isEmpty() && nodeAt(at) ? at : QString();
}

qint64 MemoryDisk::nowMs()
{
    const std::lock_guard lock(m_mutex);
    return m_nowMs;
}
