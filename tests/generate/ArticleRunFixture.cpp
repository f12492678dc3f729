/*
 * Rebuilds the temporary folder and the project before a test, and adds numbered articles to the
 * folder and the project's list alike.
 */
#include "ArticleRunFixture.h"

#include "TestFiles.h"

#include <QDir>
#include <QTest>

void ArticleRunFixture::startFresh()
{
    QVERIFY(dir.isValid());
    // The QTemporaryDir outlives a single test, so its folder is removed and made again under the
    // same path.
    QDir(dir.path()).removeRecursively();
    QVERIFY(QDir().mkpath(dir.path()));
    project = Project{};
    writeFile(path(QStringLiteral("article.tpl")), "<title>%MAINHEADLINE%</title>\n%MAINBODY%");
    project.settings.HTMLTemplate = path(QStringLiteral("article.tpl"));
    project.settings.TargetDirectory = path(QStringLiteral("out"));
}

void ArticleRunFixture::addArticles(int count)
{
    for (int i = 1; i <= count; ++i) {
        const QString name = QStringLiteral("a%1.txt").arg(i);
        writeFile(path(name), "Desc " + QByteArray::number(i) + "\nHead " + QByteArray::number(i) + "\nBody\n");
        project.FilesListBox.append(path(name));
    }
}
