/*
 * Sends a project's files to one FTP directory and leaves out those that the server and the upload
 * record show to be unchanged. open() loads the record and connects, send() passes each file
 * through needsSending() and, where that says so, sendOne(), and close() saves what the two noted
 * in the record. The remote listing is read once and kept in step with the uploads. Messages
 * gather in m_failures, and m_unreachable makes send() give up on the remaining files.
 */
#include "FtpPublisher.h"

#include <QThread>

#include <utility>

namespace {

QString quotedName(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

} // namespace

FtpPublisher::FtpPublisher(FtpClient& client, PublishOptions options) : m_client(client), m_options(std::move(options))
{
}

// Ends the session but does not save the record: the entries set while sending are written by
// close().
FtpPublisher::~FtpPublisher()
{
    if (m_client.connected()) {
        m_client.disconnect();
    }
}

void FtpPublisher::note(const QString& line) const
{
    if (m_options.log) {
        m_options.log(line);
    }
}

bool FtpPublisher::open(const QString& remoteDirectory)
{
    m_remoteDirectory = remoteDirectory;
    m_unreachable = false;
    const FtpClientSettings& settings = m_client.settings();
    if (!m_options.projectPath.isEmpty()) {
        m_record.load(UploadRecord::pathFor(m_options.projectPath, settings.host, settings.port, settings.username,
                                            remoteDirectory));
    }
    for (int attempt = 0;; ++attempt) {
        if (connectOnce()) {
            return true;
        }
        const QString why = m_client.errorString();
        if (!m_client.failureMayPass() || !pauseBeforeRetry(attempt, QStringLiteral("The connection"), why)) {
            m_failures.append(why);
            m_unreachable = true;
            return false;
        }
    }
}

bool FtpPublisher::connectOnce()
{
    // The directory change below belongs to one session, so an old session is ended and both steps
    // are made on a new one.
    if (m_client.connected()) {
        m_client.disconnect();
    }
    return m_client.connectAndLogin() && (m_remoteDirectory.isEmpty() || m_client.changeDirectory(m_remoteDirectory));
}

// Waits before the next try, or false when the tries are used up.
bool FtpPublisher::pauseBeforeRetry(int attempt, const QString& what, const QString& why)
{
    // With two pauses configured, attempts 0 and 1 wait and attempt 2 gets false: three tries in
    // all. An empty list means a single try.
    if (attempt >= m_options.retryPausesMs.size()) {
        return false;
    }
    const int pauseMs = m_options.retryPausesMs[attempt];
    note(QStringLiteral("%1 failed (%2); trying again in %3 s.").arg(what, why).arg(pauseMs / 1000.0));
    // Ending the session here makes the next ensureConnected() log in anew instead of going on
    // with the session that just failed.
    if (m_client.connected()) {
        m_client.disconnect();
    }
    // A negative pause counts as 0, since the conversion to an unsigned type would turn it into an
    // enormous wait.
    QThread::msleep(ulong(qMax(0, pauseMs)));
    return true;
}

bool FtpPublisher::ensureConnected()
{
    return m_client.connected() || connectOnce();
}

void FtpPublisher::readListing()
{
    // Set before the attempt, so a listing that fails is not asked for again with every file;
    // remoteSize() then asks for single sizes.
    m_listingTried = true;
    if (!ensureConnected()) {
        return;
    }
    m_listing = m_client.listFiles();
    if (!m_listing) {
        note(m_client.errorString() + QStringLiteral(" Asking for the size of each file instead."));
        return;
    }
    // Temporary files of an upload that was cut off (a killed program, a lost connection).
    for (auto it = m_listing->begin(); it != m_listing->end();) {
        // A name that is nothing but the suffix is left alone, as no upload name stands before it.
        if (it.key().endsWith(FtpPartSuffix()) && it.key().size() > FtpPartSuffix().size()) {
            if (m_client.remove(it.key())) {
                note(QStringLiteral("Removed %1, left by an earlier upload that did not complete.")
                         .arg(quotedName(it.key())));
            }
            // The entry goes even when the server refused the removal. erase() returns the next
            // entry, so only the other branch advances.
            it = m_listing->erase(it);
        } else {
            ++it;
        }
    }
}

qint64 FtpPublisher::remoteSize(const QString& name)
{
    if (!m_listingTried) {
        readListing();
    }
    if (m_listing) {
        // -1 stands for a missing file. No regular local file has that size, so needsSending()
        // sees a difference and sends it.
        return m_listing->value(name, -1);
    }
    return ensureConnected() ? m_client.size(name) : -1;
}

bool FtpPublisher::needsSending(const PublishFile& file, const LocalFileState& local, QByteArray* hash,
                                LocalFileStamp* stamp)
{
    // The checks run from cheap to costly: size, then stamp, then content. For SendWhen::Always
    // the size is not even asked for.
    if (file.when == SendWhen::Always || remoteSize(file.remoteName) != local.size) {
        return true;
    }
    if (file.when == SendWhen::MissingOrSizeDiffers) {
        return false;
    }
    // Taken before the content is read: a write while it is read leaves the file with a newer stamp.
    *stamp = local.stamp;
    if (m_record.matchesStamp(file.remoteName, local.size, *stamp)) {
        return false;
    }
    *hash = UploadRecord::hashOfFile(file.localPath);
    if (!m_record.matches(file.remoteName, local.size, *hash)) {
        return true;
    }
    // Same content under another stamp, as after a file was rewritten with the same bytes: noting
    // the new stamp lets the next upload skip the hashing.
    m_record.set(file.remoteName, local.size, *hash, *stamp);
    return false;
}

bool FtpPublisher::sendOne(const PublishFile& file, qint64 localSize, QByteArray* hash, LocalFileStamp* stamp)
{
    const QString what = QStringLiteral("The upload of ") + quotedName(file.remoteName);
    // An empty hash means needsSending() decided without reading the content. Otherwise its hash
    // and stamp are used as they are, and the file is not read a second time for them.
    if (hash->isEmpty()) {
        // Read before the file goes: a change while it is sent then shows at the next upload.
        *stamp = UploadRecord::lookAt(file.localPath).stamp;
        *hash = UploadRecord::hashOfFile(file.localPath);
    }
    for (int attempt = 0;; ++attempt) {
        if (ensureConnected() && m_client.putSafely(file.localPath, file.remoteName, &m_mode)) {
            break;
        }
        const QString why = m_client.errorString();
        const bool mayPass = m_client.failureMayPass();
        if (!mayPass || !pauseBeforeRetry(attempt, what, why)) {
            m_failures.append(QStringLiteral("Could not upload %1: %2").arg(quotedName(file.remoteName), why));
            // The old entry must not vouch for a remote file whose state is uncertain after a
            // failed upload.
            m_record.forget(file.remoteName);
            // A refusal of this one file lets the others go; a fault that outlasted every try would
            // only repeat for each of them.
            m_unreachable = mayPass || (!m_client.connected() && !connectOnce());
            return false;
        }
    }
    ++m_sent;
    // Keeps the listing true to the server, so a later look-up of this name sees the new size.
    if (m_listing) {
        m_listing->insert(file.remoteName, localSize);
    }
    m_record.set(file.remoteName, localSize, *hash, *stamp);
    return true;
}

bool FtpPublisher::send(const QList<PublishFile>& files)
{
    // m_failures also holds messages from open() and earlier calls, so success means that this
    // call added none.
    const qsizetype failuresBefore = m_failures.size();
    LocalFileLooker looker(UploadRecord::StampSettleMs);
    if (!m_listingTried && !files.isEmpty() && !m_unreachable) {
        readListing(); // also when every file goes anyway: it clears leftovers of a broken upload
    }
    for (qsizetype i = 0; i < files.size(); ++i) {
        const PublishFile& file = files[i];
        // One message stands for all the remaining files: at index 3 of 10 it names that file and
        // the 6 after it.
        if (m_unreachable) {
            m_failures.append(QStringLiteral("Not uploaded: %1 and the %2 file(s) after it.")
                                  .arg(quotedName(file.remoteName))
                                  .arg(files.size() - i - 1));
            break;
        }
        // Asked only between files, so an upload under way is finished first. A stop counts as a
        // failure in the result.
        if (m_options.stopRequested && m_options.stopRequested()) {
            m_failures.append(QStringLiteral("Stopped before %1.").arg(quotedName(file.remoteName)));
            break;
        }
        if (m_options.progress) {
            m_options.progress(file.remoteName, int(i + 1), int(files.size()));
        }
        const LocalFileState local = looker.lookAt(file.localPath);
        // Only this file is given up; the loop goes on with the next one.
        if (!local.isFile) {
            m_failures.append(QStringLiteral("Could not upload %1: %2 does not exist.")
                                  .arg(quotedName(file.remoteName), file.localPath));
            continue;
        }
        QByteArray hash;
        LocalFileStamp stamp;
        if (!needsSending(file, local, &hash, &stamp)) {
            ++m_unchanged;
            continue;
        }
        (void)sendOne(file, local.size, &hash, &stamp);
    }
    return m_failures.size() == failuresBefore;
}

bool FtpPublisher::close()
{
    if (m_client.connected()) {
        m_client.disconnect();
    }
    QString error;
    // A record that cannot be saved makes close() return false, though the uploads themselves are
    // done.
    if (!m_record.save(&error)) {
        m_failures.append(error);
        return false;
    }
    return true;
}

QString FtpPublisher::errorString() const
{
    return m_failures.join(QLatin1Char('\n'));
}
