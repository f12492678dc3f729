#pragma once

#include "Project.h"
#include "RunHost.h"
#include "RunState.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

// A run host that answers nothing and remembers the status texts.
class RecordingHost : public RunHost
{
public:
    QStringList statusTexts;

    MessageAnswer showMessage(const QString&, const QString&, MessageIcon, MessageButtons) override
    {
        return MessageAnswer::Ok;
    }
    bool showSummary(const QList<SummaryRow>&) override { return true; }
    OverwriteAnswer askOverwrite(const QString&) override { return OverwriteAnswer::Overwrite; }
    void setStatusText(const QString& text) override { statusTexts.append(text); }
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

// What the article phase leaves for the directory phase: one entry per article in the three lists.
inline void recordArticles(Project& project, RunState& state, int first, int count, bool withDescription = false)
{
    for (int i = first; i < first + count; ++i) {
        const QByteArray n = QByteArray::number(i);
        project.continuation.HeadlineList.append("Headline " + n);
        project.continuation.FileNameList.append("article-" + n + ".html");
        project.continuation.DescriptionList.append(withDescription ? "Description " + n : QByteArray());
        state.ArticlePagePaths.append(state.OutputFolder + QStringLiteral("/article-") + QString::number(i) +
                                      QStringLiteral(".html"));
    }
    state.RecordedCount += count;
}

// The start values a run takes from the project before its first article.
inline RunState startRun(const Project& project, const QString& outputFolder)
{
    RunState state;
    state.OutputFolder = outputFolder;
    state.PageNumber = project.settings.StartIndex;
    if (project.continuation.AddToLast) {
        state.PendingName = project.continuation.LHeadline;
        state.PageNumber = project.continuation.LIndex;
        state.Pending = int(project.continuation.HeadlineList.size());
    }
    return state;
}
