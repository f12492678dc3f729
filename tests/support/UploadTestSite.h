#pragma once

// A small site on disk for upload tests: templates, article files and a saved project file whose FTP
// settings point at a test server.

#include "FtpTestServer.h"
#include "Project.h"
#include "ProjectFile.h"
#include "RecordingHost.h"
#include "TestFiles.h"

#include <QDir>
#include <QString>
#include <QStringList>

struct TestSite
{
    QString folder;      // templates, articles and the output folder "out"
    QString projectPath; // empty until saved
    QStringList articles;
    Project project;

    QString outputFolder() const { return folder + QStringLiteral("/out"); }

    // Article files article0.txt, article1.txt, ... in folder/articles.
    static TestSite make(const QString& folder, int articleCount)
    {
        TestSite site;
        site.folder = folder;
        const QByteArray articleTemplate = "<html><h1>%MAINHEADLINE%</h1>%MAINBODY%</html>";
        const QByteArray directoryTemplate = "<html>%MAPNAME%<ul>%LISTOFARTICLES%</ul></html>";
        writeFile(folder + QStringLiteral("/article.tpl"), articleTemplate);
        writeFile(folder + QStringLiteral("/directory.tpl"), directoryTemplate);
        for (int i = 0; i < articleCount; ++i) {
            const QString path =
                folder + QStringLiteral("/articles/article") + QString::number(i) + QStringLiteral(".txt");
            writeFile(path,
                      "Headline " + QByteArray::number(i) + "\r\nBody of article " + QByteArray::number(i) + ".\r\n");
            site.articles.append(path);
        }
        ProjectSettings& s = site.project.settings;
        s.HTMLTemplate = folder + QStringLiteral("/article.tpl");
        s.DirectoryTemplate = folder + QStringLiteral("/directory.tpl");
        s.ArticleDirectoryName = QStringLiteral("Dogs");
        s.TargetDirectory = site.outputFolder();
        s.chkNoDescription = true;
        s.NrArticles = 2;
        s.FTPEncryption = 0; // plain FTP, as the test servers speak it unless a test asks for TLS
        site.project.FilesListBox = site.articles;
        return site;
    }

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
        projectPath = folder + QStringLiteral("/site.prj");
        RecordingHost host;
        return SaveProject(project, projectPath, host);
    }
};
