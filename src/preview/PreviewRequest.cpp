#include "PreviewRequest.h"

#include "CodePage.h"
#include "Disk.h"

#include <QByteArrayList>

namespace {

PreviewTarget refused()
{
    PreviewTarget target;
    target.kind = PreviewTarget::Kind::Refused;
    return target;
}

} // namespace

PreviewTarget resolvePreviewRequest(const QString& root, const QByteArray& encodedPath, const QString& frontPage)
{
    if (!encodedPath.startsWith('/')) {
        return refused();
    }
    // Decoded once, as a file server must: "%2e%2e" is "..", and "%2f" separates like "/".
    const QByteArray decoded = QByteArray::fromPercentEncoding(encodedPath);
    if (decoded.contains('\0') || decoded.contains('\\')) {
        return refused();
    }
    QStringList segments;
    for (const QByteArray& segment : decoded.split('/')) {
        if (segment == "." || segment == "..") {
            return refused();
        }
        if (!segment.isEmpty()) {
            segments.append(CodePage::decode(segment));
        }
    }

    // Every step is looked at without following links: a link in the preview folder could point
    // anywhere on the machine.
    Disk& disk = Disk::current();
    QString path = root;
    FileLook look = disk.look(path);
    for (const QString& segment : std::as_const(segments)) {
        if (look.kind != FileLook::Kind::Folder) {
            return {};
        }
        path += u'/' + segment;
        look = disk.look(path);
        if (look.kind == FileLook::Kind::Link) {
            return refused();
        }
        if (!look.exists()) {
            return {};
        }
    }
    if (look.kind == FileLook::Kind::Folder) {
        if (!decoded.endsWith('/')) {
            PreviewTarget target;
            target.kind = PreviewTarget::Kind::Folder;
            target.location = encodedPath + '/';
            return target;
        }
        const QString index = path + QStringLiteral("/index.html");
        const FileLook indexLook = disk.look(index);
        if (indexLook.isFile()) {
            return {PreviewTarget::Kind::File, index, {}};
        }
        if (segments.isEmpty() && !frontPage.isEmpty() && !frontPage.contains(u'/') &&
            disk.look(root + u'/' + frontPage).isFile()) {
            return {PreviewTarget::Kind::File, root + u'/' + frontPage, {}};
        }
        return {};
    }
    if (!look.isFile()) {
        return refused(); // a FIFO or a device would hold the server
    }
    return {PreviewTarget::Kind::File, path, {}};
}
