#pragma once

// A fresh folder for a generation run: a one-line article template beside numbered text articles
// (a1.txt, a2.txt, ...), and a project that renders them into the folder's "out" folder. A test
// class derives from it and calls startFresh() from init(), so that every test function starts
// from the same empty folder and default project.

#include "Project.h"

#include <QString>
#include <QTemporaryDir>

class ArticleRunFixture
{
protected:
    QTemporaryDir dir;
    Project project;

    QString path(const QString& name) const { return dir.filePath(name); }
    QString out(const QString& name) const { return dir.filePath(QStringLiteral("out/") + name); }
    // Empties the folder and starts a default project with the template and the output folder set.
    void startFresh();
    // Writes articles a1.txt to a<count>.txt ("Desc N", "Head N", "Body") and lists them.
    void addArticles(int count);
};
