#pragma once

#include "DirectoryPhases.h"
#include "GenerationRun.h"
#include "Project.h"
#include "RunHost.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

// A run host that answers every question with its first choice and remembers the status texts and
// the messages.
class RecordingHost : public RunHost
{
public:
    QStringList statusTexts;
    QStringList messages;

    MessageAnswer showMessage(const QString&, const QString& text, MessageIcon, MessageButtons) override
    {
        messages.append(text);
        return MessageAnswer::Ok;
    }
    bool showSummary(const QList<SummaryRow>&) override { return true; }
    OverwriteAnswer askOverwrite(const QString&) override { return OverwriteAnswer::Overwrite; }
    void setStatusText(const QString& text) override { statusTexts.append(text); }

    // The directory pages saved since the texts were last cleared, by file name.
    QStringList savedDirectoryPages() const
    {
        const QString prefix = QStringLiteral("Saving article directory \"");
        QStringList names;
        for (const QString& text : statusTexts) {
            if (text.startsWith(prefix)) {
                names.append(text.sliced(prefix.size()).chopped(4)); // less the closing "..."
            }
        }
        return names;
    }
};

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(bytes);
}

inline QByteArray readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return "<missing>";
    }
    return file.readAll();
}

inline QByteArray utf16le(const QString& text)
{
    QByteArray bytes("\xFF\xFE", 2);
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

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
        writeBytes(project.settings.HTMLTemplate, "<title>%MAINHEADLINE%</title>\n%MAINBODY%\n");
        project.settings.ArticleTemplate = path(QStringLiteral("directory.tpl"));
        writeBytes(project.settings.ArticleTemplate, directoryTemplate);
        project.settings.TargetDirectory = out;
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString page(const QString& name) const { return out + u'/' + name; }
    QByteArray pageText(const QString& name) const { return readBytes(page(name)); }

    QString writeArticle(int n, const QByteArray& headline, const QByteArray& description)
    {
        const QString file = path(QStringLiteral("article-%1.txt").arg(n));
        writeBytes(file, description + '\n' + headline + "\nBody of article " + QByteArray::number(n) + ".\n");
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
