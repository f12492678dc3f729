#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// The private folder a project's preview is built in and served from: "Previews/<hash of the project
// file's path>" in the program's data folder, never the project's output folder. It is kept between
// sessions, so the article page record of the preview (one per project) serves the next session too.
// A lock file beside it keeps two previews of one project from building into each other.
class PreviewFolder
{
public:
    explicit PreviewFolder(const QString& projectPath);
    ~PreviewFolder();

    // Takes the lock and makes the folder. False with a message when another preview of the project
    // runs or the folder cannot be made.
    [[nodiscard]] bool acquire(QString* error);

    const QString& path() const { return m_path; }

    // Makes the folder hold what source holds (nothing when source does not exist): files that differ
    // in size or time are copied, with the source's time; what source lacks is removed. Links in
    // source are not copied. False with a message naming the file when one cannot be copied.
    [[nodiscard]] bool mirror(const QString& source, QString* error);

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};
