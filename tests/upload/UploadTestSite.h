/*
 * Builds the input for the upload tests and reads back their results. TestSite::make writes
 * templates and articles and fills the settings, pointAt then adds the FTP settings of a started
 * server, and save writes the project file for tests that need one. The folder belongs to the
 * caller, and nothing here removes it.
 */
#pragma once

// A small site on disk for upload tests: templates, article files and a saved project file whose FTP
// settings point at a test server.

#include "FtpTestServer.h"
#include "MessageHost.h"
#include "Project.h"
#include "ProjectFile.h"
#include "TextFile.h"

#include <QDir>
#include <QSet>
#include <QString>
#include <QStringList>

class QuietMessageHost : public MessageHost
{
public:
    MessageAnswer showMessage(const QString& title, const QString& text, MessageIcon, MessageButtons) override
    {
        messages.append(title + QStringLiteral(": ") + text);
        return MessageAnswer::Ok;
    }
    QStringList messages;
};

struct TestSite
{
    QString folder;      // templates, articles and the output folder "out"
    QString projectPath; // empty until saved
    QStringList articles;
    Project project;

    // make() only records this path in the settings and does not create the folder.
    QString outputFolder() const { return folder + QStringLiteral("/out"); }

    // Article files one.txt, two.txt, ... in folder/articles.
    static TestSite make(const QString& folder, int articleCount)
    {
        TestSite site;
        site.folder = folder;
        QDir().mkpath(folder + QStringLiteral("/articles"));
        const QByteArray articleTemplate = "<html><h1>%MAINHEADLINE%</h1>%MAINBODY%</html>";
        const QByteArray directoryTemplate = "<html>%MAPNAME%<ul>%LISTOFARTICLES%</ul></html>";
        write(folder + QStringLiteral("/article.tpl"), articleTemplate);
        write(folder + QStringLiteral("/directory.tpl"), directoryTemplate);
        for (int i = 0; i < articleCount; ++i) {
            // Numbers start at 0: a count of 2 gives article0.txt and article1.txt.
            const QString path =
                folder + QStringLiteral("/articles/article") + QString::number(i) + QStringLiteral(".txt");
            write(path, "Headline " + QByteArray::number(i) + "\r\nBody of article " + QByteArray::number(i) + ".\r\n");
            site.articles.append(path);
        }
        ProjectSettings& s = site.project.settings;
        // HTMLTemplate takes the article page's template, while ArticleTemplate takes the
        // directory page's.
        s.HTMLTemplate = folder + QStringLiteral("/article.tpl");
        s.ArticleTemplate = folder + QStringLiteral("/directory.tpl");
        s.ArticleDirectoryName = QStringLiteral("Dogs");
        s.TargetDirectory = site.outputFolder();
        s.chkNoDescription = true;
        // Two articles per directory page, so three articles need two pages. Tests rely on this
        // number in their expected counts.
        s.NrArticles = 2;
        site.project.FilesListBox = site.articles;
        return site;
    }

    // Copies the server's port and login at the time of the call and overwrites earlier FTP
    // settings, so changes such as a wrong password come afterwards.
    void pointAt(const FtpTestServer& server, const QString& directory = QString(), bool passive = true)
    {
        ProjectSettings& s = project.settings;
        s.FTPHostname = QStringLiteral("127.0.0.1");
        s.FTPPort = QString::number(server.port());
        s.FTPUsername = server.user();
        s.FTPPassword = server.password();
        s.FTPPassive = passive;
        s.FTPDirectory = directory;
    }

    bool save()
    {
        // Set before saving, so it is filled even when the result is false.
        projectPath = folder + QStringLiteral("/site.prj");
        QuietMessageHost host;
        return SaveProject(project, projectPath, host);
    }

    static void write(const QString& path, const QByteArray& bytes)
    {
        QString error;
        if (!TextFile::writeBytes(path, bytes, &error)) {
            // Ends the whole test program, since a site without its files would make later
            // failures misleading.
            qFatal("%s", qPrintable(error));
        }
    }
};

// The names of the files in a folder (no sub-folders).
inline QSet<QString> fileNames(const QString& folder)
{
    // A missing folder gives an empty set, the same as an empty one. Returning a set lets callers
    // compare folders regardless of order.
    const QStringList names = QDir(folder).entryList(QDir::Files);
    return QSet<QString>(names.begin(), names.end());
}
