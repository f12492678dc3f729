/*
 * Answers a request for paths either through the installed responder or, without one, by setting
 * up a modal QFileDialog for the requested kind.
 */
#include "FileDialogs.h"

#include <QFileDialog>

namespace FileDialogs {
namespace {
Responder& responder()
{
    // Built on first use, so it exists whenever other start-up code calls setResponder.
    static Responder instance;
    return instance;
}
} // namespace

void setResponder(Responder r)
{
    responder() = std::move(r);
}

QStringList choose(QWidget* parent, const Request& request)
{
    // An empty std::function tests false, so installing one brings the real dialog back.
    if (responder()) {
        return responder()(request);
    }
    QFileDialog dialog(parent, request.title, request.folder, request.filter);
    // Added to a typed name that has no suffix.
    dialog.setDefaultSuffix(request.defaultSuffix);
    switch (request.kind) {
    case Kind::OpenFile:
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        break;
    case Kind::OpenFiles:
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        break;
    case Kind::SaveFile:
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        break;
    case Kind::ExistingFolder:
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        break;
    }
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    return dialog.selectedFiles();
}

} // namespace FileDialogs
