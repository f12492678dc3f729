#pragma once

#include "DirectoryPhases.h"
#include "GenerationRun.h"
#include "Project.h"
#include "RecordingHost.h"
#include "TestFiles.h"

#include <QByteArray>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

// A site in a temporary folder, built by whole generation runs with the directory phases. Article
// N is the file "article-N.txt" with the description "Description N" and the headline "Headline N";
// its page is "article-N.html" in the output folder "site".
class DirectorySite
{
public:
    explicit DirectorySite(const QByteArray& directoryTemplate)
    {
        QVERIFY(m_dir.isValid());
        out = m_dir.filePath(QStringLiteral("site"));
        project.settings.HTMLTemplate = path(QStringLiteral("article.tpl"));
        writeFile(project.settings.HTMLTemplate, "<title>%MAINHEADLINE%</title>\n%MAINBODY%\n");
        project.settings.DirectoryTemplate = path(QStringLiteral("directory.tpl"));
        writeFile(project.settings.DirectoryTemplate, directoryTemplate);
        project.settings.TargetDirectory = out;
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString page(const QString& name) const { return out + u'/' + name; }
    QByteArray pageText(const QString& name) const { return readFile(page(name)); }

    QString writeArticle(int n, const QByteArray& headline, const QByteArray& description)
    {
        const QString file = path(QStringLiteral("article-%1.txt").arg(n));
        writeFile(file, description + '\n' + headline + "\nBody of article " + QByteArray::number(n) + ".\n");
        return file;
    }

    // Lists articles first to first + count - 1 and runs a whole generation.
    RunResult build(int first, int count, RunStart start = RunStart::Process)
    {
        project.FilesListBox.clear();
        for (int n = first; n < first + count; ++n) {
            project.FilesListBox.append(
                writeArticle(n, "Headline " + QByteArray::number(n), "Description " + QByteArray::number(n)));
        }
        return buildListed(start);
    }

    // The directory pages saved by the last build, by file name.
    QStringList savedDirectoryPages() const
    {
        const QString prefix = QStringLiteral("Saving article directory \"");
        QStringList names;
        for (const QString& text : host.statusTexts) {
            if (text.startsWith(prefix)) {
                names.append(text.sliced(prefix.size()).chopped(4)); // less the closing "..."
            }
        }
        return names;
    }

    // Runs a whole generation over the articles listed in the project.
    RunResult buildListed(RunStart start = RunStart::Process)
    {
        host.statusTexts.clear();
        host.messages.clear();
        return runGenerationWithState(project, host, start, directoryPhases());
    }

    Project project;
    RecordingHost host;
    QString out;

private:
    QTemporaryDir m_dir;
};
