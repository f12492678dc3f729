#pragma once

#include <QByteArray>
#include <QString>

// Which file of the preview folder a request path names. Only files inside the folder are ever
// answered: "." and ".." segments (also percent-encoded), backslashes, NUL bytes and symbolic links
// on the way are refused before anything is opened.
struct PreviewTarget
{
    enum class Kind
    {
        File,     // path: the file to send
        Folder,   // a folder asked for without its trailing "/": redirect to location
        NotFound, // nothing there
        Refused   // the path would leave the folder, or goes through a link
    };
    Kind kind = Kind::NotFound;
    QString path;        // File: the full path
    QByteArray location; // Folder: the request path with "/" added, still percent-encoded
};

// encodedPath: the request's path as it came, percent-encoded. root: the preview folder (absolute,
// no link in it). A folder gives its index.html; the root without one gives frontPage (a file name
// in root) when set.
PreviewTarget resolvePreviewRequest(const QString& root, const QByteArray& encodedPath,
                                    const QString& frontPage = QString());
