#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

// The window's file and folder choosers. Tests install a responder that answers in place of the
// dialog; an empty answer means the user cancelled.
namespace FileDialogs {

enum class Kind
{
    OpenFile,      // one existing file
    OpenFiles,     // several existing files
    SaveFile,      // a file name to write; an existing file asks before it is replaced
    ExistingFolder // a folder
};

struct Request
{
    Kind kind = Kind::OpenFile;
    QString title;
    QString filter;        // Qt form: "Projects (*.prj)"
    QString folder;        // starting folder
    QString defaultSuffix; // without the dot
};

using Responder = std::function<QStringList(const Request&)>;

// The chosen paths, in the order the dialog gives them; empty when cancelled.
QStringList choose(QWidget* parent, const Request& request);

void setResponder(Responder responder);

} // namespace FileDialogs
