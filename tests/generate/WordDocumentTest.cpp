// Word documents as articles: conversion with the real LibreOffice (once per distinct document), and
// the fall-back to reading the file as text when conversion fails (missing, failing or hanging
// converter, corrupt document).

#include "WordDocument.h"

#include "CodePage.h"
#include "GenerationRun.h"
#include "RecordingHost.h"
#include "TestFiles.h"
#include "TextFile.h"
#include "WordConverter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>
#include <vector>

namespace {

QString fixture(const QString& name)
{
    return QStringLiteral(QUORVEL_TEST_DATA "/word/") + name;
}

// A converter in front of LibreOffice that converts each distinct document only once. LibreOffice
// takes seconds to start, and the program starts it with a fresh profile for every conversion, so
// the cases that only need a document's text share the first conversion of the same bytes. That
// one goes to LibreOffice with the program's own arguments and environment; later ones get the kept
// text, named as LibreOffice names it, in the output folder the program asked for. A document that
// LibreOffice cannot convert is never kept.
QByteArray keepingConverter(const QString& soffice, const QString& keptFolder)
{
    QByteArray script = R"sh(#!/bin/sh
SOFFICE='@SOFFICE@'
KEPT='@KEPT@'
for argument; do
    [ "$previous" = --outdir ] && outdir=$argument
    previous=$argument
done
document=$previous
key=$(sha1sum < "$document") || exit 90
kept="$KEPT/${key%% *}.txt"
name=$(basename "$document")
if [ -f "$kept" ]; then
    exec cp "$kept" "$outdir/${name%.*}.txt"
fi
"$SOFFICE" "$@"
status=$?
set -- "$outdir"/*
if [ $status -eq 0 ] && [ $# -eq 1 ] && [ -f "$1" ]; then
    cp "$1" "$kept"
fi
exit $status
)sh";
    return script.replace("@SOFFICE@", QFile::encodeName(soffice)).replace("@KEPT@", QFile::encodeName(keptFolder));
}

// The article text as the program holds it: lines in the code page.
QByteArrayList expectedLines(const QString& textFixture)
{
    return TextFile::splitLines(CodePage::encode(QString::fromUtf8(readFile(fixture(textFixture)))));
}

QString warningFor(const QString& path)
{
    return QStringLiteral("Although the file \"") + path +
           QStringLiteral("\" appears to be a Microsoft Word document, the program cannot open it to read from. "
                          "It will be treated as a text file instead.");
}

// A process that has ended but is not yet reaped counts as gone.
bool processGone(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return true;
    }
    const QByteArray line = stat.readAll();
    const qsizetype state = line.lastIndexOf(')') + 2;
    return state < line.size() && (line.at(state) == 'Z' || line.at(state) == 'X');
}

} // namespace

class WordDocumentTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void onlyDocFilesAreConverted_data();
    void onlyDocFilesAreConverted();
    void convertsDocument_data();
    void convertsDocument();
    void documentsReadOneAfterAnotherDoNotMix();
    void failedConversionWarnsAndReadsFileAsText_data();
    void failedConversionWarnsAndReadsFileAsText();
    void unreadableDocumentIsAnError();
    void documentBuildsTheSamePageAsItsText();
    void newerDocumentFormatsBuildTheSamePagesAsTheirText();
    void runConvertsItsDocumentsTogetherAndTheRestOneByOne();
    void batchTellsEachDocumentAndStops_data();
    void batchTellsEachDocumentAndStops();
    void oneHangingDocumentCostsOneTimeOut();

private:
    void useLibreOffice();
    QStringList pagesBuiltFrom(const QStringList& articles, const QString& templatePath, const QString& folder);

    QTemporaryDir m_root;
    QString m_conversions;      // the temporary folder conversions use; must be empty after each test
    QString m_work;             // articles and scripts of the current test
    QString m_pidFile;          // where the stand-in converters note their process ids
    QString m_keepingConverter; // empty without LibreOffice
};

void WordDocumentTest::initTestCase()
{
    QVERIFY(m_root.isValid());
    m_conversions = m_root.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(m_conversions));
    qputenv("TMPDIR", QFile::encodeName(m_conversions));
    m_pidFile = m_root.filePath(QStringLiteral("pids"));
    qputenv("QUORVEL_TEST_PIDS", QFile::encodeName(m_pidFile));
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (!soffice.isEmpty()) {
        const QString kept = m_root.filePath(QStringLiteral("kept"));
        QVERIFY(QDir().mkpath(kept));
        m_keepingConverter = m_root.filePath(QStringLiteral("keeping-soffice"));
        writeExecutable(m_keepingConverter, keepingConverter(soffice, kept));
    }
}

void WordDocumentTest::init()
{
    qunsetenv("QUORVEL_SOFFICE");
    qunsetenv("QUORVEL_SOFFICE_TIMEOUT_MS");
    qunsetenv("QUORVEL_CODEPAGE");
    CodePage::reset();
    QFile::remove(m_pidFile);
    m_work = m_root.filePath(QString::fromLatin1(QTest::currentTestFunction()) + QLatin1Char('-') +
                             QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(m_work));
}

void WordDocumentTest::cleanup()
{
    const QStringList left = QDir(m_conversions).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left in the temporary folder: ") + left.join(u' ')));
}

// LibreOffice, converting each distinct document once for the whole test program.
void WordDocumentTest::useLibreOffice()
{
    if (m_keepingConverter.isEmpty()) {
        QSKIP("LibreOffice (soffice) is not installed");
    }
    qputenv("QUORVEL_SOFFICE", QFile::encodeName(m_keepingConverter));
}

void WordDocumentTest::onlyDocFilesAreConverted_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("isDocument");

    QTest::newRow("lower case") << QStringLiteral("article.doc") << true;
    QTest::newRow("upper case") << QStringLiteral("ARTICLE.DOC") << true;
    QTest::newRow("mixed case") << QStringLiteral("article.Doc") << true;
    QTest::newRow("only an extension") << QStringLiteral(".doc") << true;
    QTest::newRow("docx") << QStringLiteral("article.docx") << true;
    QTest::newRow("DOCX") << QStringLiteral("ARTICLE.DOCX") << true;
    QTest::newRow("odt") << QStringLiteral("article.Odt") << true;
    QTest::newRow("rtf") << QStringLiteral("article.RTF") << true;
    QTest::newRow("docm") << QStringLiteral("article.docm") << false;
    QTest::newRow("dot") << QStringLiteral("article.dot") << false;
    QTest::newRow("doc before the extension") << QStringLiteral("article.doc.txt") << false;
    QTest::newRow("no dot") << QStringLiteral("articledoc") << false;
}

// A stand-in converter that fails shows whether a file was sent to conversion (a warning) or read
// directly.
void WordDocumentTest::onlyDocFilesAreConverted()
{
    QFETCH(QString, fileName);
    QFETCH(bool, isDocument);
    QCOMPARE(isWordDocument(fileName), isDocument);

    const QString failing = m_work + QStringLiteral("/failing-soffice");
    writeExecutable(failing, "#!/bin/sh\nexit 1\n");
    qputenv("QUORVEL_SOFFICE", QFile::encodeName(failing));
    const QString path = m_work + u'/' + fileName;
    const QByteArray content = "Description\r\nHeadline\r\nBody\r\n";
    writeFile(path, content);

    RecordingHost host;
    TextFile::Decoded text;
    QString error;
    if (isDocument) {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("exit code 1")));
    }
    QVERIFY2(readArticleSource(path, host, &text, &error), qPrintable(error));
    QCOMPARE(host.messages.size(), isDocument ? 1 : 0);
    QCOMPARE(text.text, content);
}

void WordDocumentTest::convertsDocument_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("codePage");

    QTest::newRow("article.doc, UTF-8") << QStringLiteral("article.doc") << QStringLiteral("UTF-8");
    QTest::newRow("ARTICLE.DOC, UTF-8") << QStringLiteral("ARTICLE.DOC") << QStringLiteral("UTF-8");
    QTest::newRow("article.Doc, windows-1252") << QStringLiteral("article.Doc") << QStringLiteral("windows-1252");
}

// The converted text is the text the document was made from, in the code page, as 8-bit text.
void WordDocumentTest::convertsDocument()
{
    useLibreOffice();
    QFETCH(QString, fileName);
    QFETCH(QString, codePage);
    qputenv("QUORVEL_CODEPAGE", codePage.toLatin1());
    CodePage::reset();

    const QString path = m_work + u'/' + fileName;
    QVERIFY(QFile::copy(fixture(QStringLiteral("article.doc")), path));

    RecordingHost host;
    TextFile::Decoded text;
    QString error;
    QVERIFY2(readArticleSource(path, host, &text, &error), qPrintable(error));
    QVERIFY2(host.messages.isEmpty(), host.messages.isEmpty() ? "" : qPrintable(host.messages.first().text));
    QVERIFY(!text.wasUtf16);
    QCOMPARE(TextFile::splitLines(text.text), expectedLines(QStringLiteral("article.txt")));
}

void WordDocumentTest::documentsReadOneAfterAnotherDoNotMix()
{
    useLibreOffice();
    const QString first = m_work + QStringLiteral("/article.doc");
    const QString second = m_work + QStringLiteral("/second.doc");
    QVERIFY(QFile::copy(fixture(QStringLiteral("article.doc")), first));
    QVERIFY(QFile::copy(fixture(QStringLiteral("second.doc")), second));

    RecordingHost host;
    TextFile::Decoded text;
    QString error;
    QVERIFY2(readArticleSource(first, host, &text, &error), qPrintable(error));
    QCOMPARE(TextFile::splitLines(text.text), expectedLines(QStringLiteral("article.txt")));
    QVERIFY2(readArticleSource(second, host, &text, &error), qPrintable(error));
    QCOMPARE(TextFile::splitLines(text.text), expectedLines(QStringLiteral("second.txt")));
    QVERIFY(host.messages.isEmpty());
}

void WordDocumentTest::failedConversionWarnsAndReadsFileAsText_data()
{
    QTest::addColumn<QByteArray>("converterScript"); // empty: LibreOffice; "-": none at all
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<bool>("wasUtf16");

    const QByteArray doc = readFile(fixture(QStringLiteral("article.doc")));
    const QByteArray utf16Text = QByteArray("\xFF\xFE", 2) + QByteArray("H\0i\0\r\0\n\0", 8);
    const QByteArray noteScript = "#!/bin/sh\necho $$ >> \"$QUORVEL_TEST_PIDS\"\n";

    QTest::newRow("converter missing") << QByteArray("-") << doc << false;
    QTest::newRow("converter missing, UTF-16 text") << QByteArray("-") << utf16Text << true;
    QTest::newRow("converter fails") << QByteArray(noteScript + "exit 3\n") << doc << false;
    QTest::newRow("converter writes nothing") << QByteArray(noteScript + "exit 0\n") << doc << false;
    QTest::newRow("converter hangs") << QByteArray(noteScript +
                                                   "sleep 300 &\necho $! >> \"$QUORVEL_TEST_PIDS\"\nwait\n")
                                     << doc << false;
    // LibreOffice exits 0 without output for a document it cannot load.
    QTest::newRow("corrupt document") << QByteArray() << doc.left(3000) << false;
}

void WordDocumentTest::failedConversionWarnsAndReadsFileAsText()
{
    QFETCH(QByteArray, converterScript);
    QFETCH(QByteArray, document);
    QFETCH(bool, wasUtf16);

    if (converterScript.isEmpty()) {
        useLibreOffice();
    } else if (converterScript == "-") {
        qputenv("QUORVEL_SOFFICE", QFile::encodeName(m_work + QStringLiteral("/no-such-soffice")));
    } else {
        const QString script = m_work + QStringLiteral("/soffice");
        writeExecutable(script, converterScript);
        qputenv("QUORVEL_SOFFICE", QFile::encodeName(script));
        qputenv("QUORVEL_SOFFICE_TIMEOUT_MS", "1000");
    }
    const QString path = m_work + QStringLiteral("/My Article.doc");
    writeFile(path, document);

    RecordingHost host;
    TextFile::Decoded text;
    QString error;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("My Article\\.doc")));
    QElapsedTimer clock;
    clock.start();
    QVERIFY2(readArticleSource(path, host, &text, &error), qPrintable(error));
    // Only shows that the time limit ended the hanging converter, which would sleep for 300 s: far
    // from any load's delay. LibreOffice's own rows are left to its time limit.
    if (!converterScript.isEmpty()) {
        QVERIFY(clock.elapsed() < 150'000);
    }

    QCOMPARE(host.messages.size(), 1);
    QCOMPARE(host.messages.first().title, QStringLiteral("Warning"));
    QCOMPARE(host.messages.first().text, warningFor(path));
    QCOMPARE(host.messages.first().icon, MessageIcon::Warning);
    QCOMPARE(host.messages.first().buttons, MessageButtons::Ok);
    const TextFile::Decoded asText = TextFile::decode(document);
    QCOMPARE(text.text, asText.text);
    QCOMPARE(text.wasUtf16, wasUtf16);

    QFile pids(m_pidFile);
    if (pids.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> ids = pids.readAll().split('\n');
        for (const QByteArray& id : ids) {
            if (!id.trimmed().isEmpty()) {
                QTRY_VERIFY2_WITH_TIMEOUT(processGone(id.trimmed().toLongLong()), id.constData(), 5000);
            }
        }
    }
}

// After the warning the document is read as text; when that fails too, the caller gets the error.
void WordDocumentTest::unreadableDocumentIsAnError()
{
    qputenv("QUORVEL_SOFFICE", QFile::encodeName(m_work + QStringLiteral("/no-such-soffice")));
    const QString path = m_work + QStringLiteral("/gone.doc");

    RecordingHost host;
    TextFile::Decoded text;
    QString error;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("gone\\.doc")));
    QVERIFY(!readArticleSource(path, host, &text, &error));
    QCOMPARE(host.messages.size(), 1);
    QVERIFY2(error.contains(QStringLiteral("gone.doc")), qPrintable(error));
}

// The whole run: a page built from the document equals the page built from the text it was made of.
void WordDocumentTest::documentBuildsTheSamePageAsItsText()
{
    useLibreOffice();
    const QString templatePath = m_work + QStringLiteral("/template.html");
    writeFile(templatePath, "<html><head><title>%MAINHEADLINE% - %SITENAME%</title></head><body>\r\n"
                            "<h1>%MAINHEADLINE%</h1><p>%MAINDESCRIPTION%</p>\r\n%MAINBODY%\r\n"
                            "%CLICKABLEKEYWORD%</body></html>");

    QByteArrayList pages;
    for (const QString& source : {QStringLiteral("article.txt"), QStringLiteral("article.doc")}) {
        const QString folder = m_work + u'/' + source;
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/out")));
        QVERIFY(QFile::copy(fixture(source), folder + u'/' + source));

        Project project;
        project.settings.HTMLTemplate = templatePath;
        project.settings.TargetDirectory = folder + QStringLiteral("/out");
        project.settings.chkNoArticles = true;
        project.FilesListBox = {folder + u'/' + source};
        RecordingHost host;
        QCOMPARE(runGeneration(project, host, RunStart::Process, RunPhases()), RunOutcome::Completed);
        for (const RecordingHost::Message& message : std::as_const(host.messages)) {
            QVERIFY2(message.title != QStringLiteral("Warning"), qPrintable(message.text));
        }
        pages.append(readFile(folder + QStringLiteral("/out/article.html")));
    }
    QVERIFY(pages.first().contains("Garden Tips"));
    QCOMPARE(pages.last(), pages.first());
}

// Builds the articles into folder/out and returns the pages' contents, failing on any warning.
QStringList WordDocumentTest::pagesBuiltFrom(const QStringList& articles, const QString& templatePath,
                                             const QString& folder)
{
    Project project;
    project.settings.HTMLTemplate = templatePath;
    project.settings.TargetDirectory = folder + QStringLiteral("/out");
    project.settings.chkNoArticles = true;
    project.FilesListBox = articles;
    RecordingHost host;
    if (!QDir().mkpath(project.settings.TargetDirectory) ||
        runGeneration(project, host, RunStart::Process, RunPhases()) != RunOutcome::Completed) {
        return {QStringLiteral("the build did not complete")};
    }
    QStringList pages;
    for (const RecordingHost::Message& message : std::as_const(host.messages)) {
        if (message.title == QStringLiteral("Warning")) {
            pages.append(message.text);
        }
    }
    for (const QString& article : articles) {
        const QString page = QFileInfo(article).completeBaseName() + QStringLiteral(".html");
        pages.append(page + u'\n' + QString::fromUtf8(readFile(folder + QStringLiteral("/out/") + page)));
    }
    return pages;
}

// .docx, .odt and .rtf documents (extensions in any case) that LibreOffice makes from a text article
// give the same pages as the text. The three are made at once, each with its own profile, as
// LibreOffice takes seconds to start.
void WordDocumentTest::newerDocumentFormatsBuildTheSamePagesAsTheirText()
{
    useLibreOffice();
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    const QString templatePath = m_work + QStringLiteral("/template.html");
    writeFile(templatePath, "<h1>%MAINHEADLINE%</h1><p>%MAINDESCRIPTION%</p>\r\n%MAINBODY%\r\n%CLICKABLEKEYWORD%");
    const QStringList formats = {QStringLiteral("docx"), QStringLiteral("odt"), QStringLiteral("rtf")};
    const QStringList extensions = {QStringLiteral(".docx"), QStringLiteral(".ODT"), QStringLiteral(".Rtf")};

    QStringList texts;
    QStringList documents;
    std::vector<std::unique_ptr<QProcess>> makers;
    for (qsizetype i = 0; i < formats.size(); ++i) {
        const QString name = QStringLiteral("garden-") + formats[i];
        const QString text = m_work + QStringLiteral("/text/") + name + QStringLiteral(".txt");
        writeFile(text, readFile(fixture(QStringLiteral("article.txt"))));
        texts.append(text);
        documents.append(m_work + QStringLiteral("/documents/") + name + extensions[i]);
        const QString made = m_work + QStringLiteral("/made-") + formats[i];
        auto maker = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), made);
        environment.insert(QStringLiteral("TMPDIR"), made);
        maker->setProcessEnvironment(environment);
        maker->start(soffice, {QStringLiteral("-env:UserInstallation=") +
                                   QUrl::fromLocalFile(made + QStringLiteral("/profile")).toString(),
                               QStringLiteral("--headless"), QStringLiteral("--infilter=Text (encoded):UTF8,CRLF,,,"),
                               QStringLiteral("--convert-to"), formats[i], QStringLiteral("--outdir"), made, text});
        makers.push_back(std::move(maker));
    }
    for (qsizetype i = 0; i < formats.size(); ++i) {
        QVERIFY(makers[size_t(i)]->waitForFinished(120'000));
        const QString made = m_work + QStringLiteral("/made-") + formats[i] + QStringLiteral("/garden-") + formats[i] +
                             u'.' + formats[i];
        QVERIFY2(QFileInfo::exists(made), makers[size_t(i)]->readAllStandardError().constData());
        QVERIFY(QDir().mkpath(m_work + QStringLiteral("/documents")));
        QVERIFY(QFile::rename(made, documents[i]));
    }

    const QStringList fromText = pagesBuiltFrom(texts, templatePath, m_work + QStringLiteral("/text"));
    QCOMPARE(fromText.size(), 3);
    QVERIFY(fromText.first().contains(QStringLiteral("Garden Tips")));

    // The run converts its documents with one start of the converter.
    const QString starts = m_work + QStringLiteral("/starts");
    const QString counting = m_work + QStringLiteral("/counting-soffice");
    writeExecutable(counting, "#!/bin/sh\necho start >> '" + QFile::encodeName(starts) + "'\nexec '" +
                                  QFile::encodeName(m_keepingConverter) + "' \"$@\"\n");
    qputenv("QUORVEL_SOFFICE", QFile::encodeName(counting));
    QCOMPARE(pagesBuiltFrom(documents, templatePath, m_work + QStringLiteral("/documents")), fromText);
    QCOMPARE(readFile(starts), QByteArray("start\n"));
}

// A stand-in converter "converts" by copying, logs how many documents each start got, and fails on
// documents named "bad". The run gives the batch every document once per name; what the batch could
// not convert (the bad one, a second document of the same name) is converted alone, with the usual
// warning where that fails too.
void WordDocumentTest::runConvertsItsDocumentsTogetherAndTheRestOneByOne()
{
    const QString starts = m_work + QStringLiteral("/starts");
    const QString converter = m_work + QStringLiteral("/copying-soffice");
    writeExecutable(converter, R"sh(#!/bin/sh
out=; documents=0; after=
for argument; do
    if [ -n "$after" ]; then
        documents=$((documents + 1))
        name=$(basename "$argument")
        case "$name" in *bad*) ;; *) cp "$argument" "$out/${name%.*}.txt" ;; esac
    elif [ "$previous" = --outdir ]; then
        out=$argument; after=1
    fi
    previous=$argument
done
echo $documents >> "$STARTS"
)sh");
    qputenv("STARTS", QFile::encodeName(starts));
    qputenv("QUORVEL_SOFFICE", QFile::encodeName(converter));
    const QString templatePath = m_work + QStringLiteral("/template.html");
    writeFile(templatePath, "<h1>%MAINHEADLINE%</h1>%MAINBODY%");
    QStringList articles;
    for (const QString& name : {QStringLiteral("a.doc"), QStringLiteral("bad.doc"), QStringLiteral("c.DOCX"),
                                QStringLiteral("other/a.odt")}) {
        articles.append(m_work + QStringLiteral("/articles/") + name);
        writeFile(articles.last(), "Description\r\nHeadline " + name.toUtf8() + "\r\nBody\r\n");
    }
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("bad\\.doc")));
    const QStringList pages = pagesBuiltFrom(articles, templatePath, m_work);
    qunsetenv("STARTS");
    QCOMPARE(readFile(starts), QByteArray("3\n1\n1\n"));
    QCOMPARE(pages.size(), 5);
    QCOMPARE(pages[0], warningFor(articles[1]));
    // a.odt was converted on its own into its own text (its page replaced that of a.doc).
    QCOMPARE(pages[1], QStringLiteral("a.html\n<h1>Headline other/a.odt</h1><p>Body</p>\r\n\r\n"));
    QCOMPARE(pages[3], QStringLiteral("c.html\n<h1>Headline c.DOCX</h1><p>Body</p>\r\n\r\n"));
}

// A batch tells each document as its text appears, and a stop ends the word processor at once. The
// stand-in writes one text, then waits until the test has heard of it, so nothing depends on timing.
void WordDocumentTest::batchTellsEachDocumentAndStops_data()
{
    QTest::addColumn<bool>("stop");
    QTest::newRow("to the end") << false;
    QTest::newRow("stopped after the first") << true;
}

void WordDocumentTest::batchTellsEachDocumentAndStops()
{
    QFETCH(bool, stop);
    const QString goOn = m_work + QStringLiteral("/go-on");
    const QString converter = m_work + QStringLiteral("/waiting-soffice");
    writeExecutable(converter, R"sh(#!/bin/sh
out=; after=
for argument; do
    if [ -n "$after" ]; then
        name=$(basename "$argument")
        cp "$argument" "$out/${name%.*}.txt"
        while [ ! -e "$GO_ON" ]; do sleep 0.02; done
        rm -f "$GO_ON"
    elif [ "$previous" = --outdir ]; then
        out=$argument; after=1
    fi
    previous=$argument
done
)sh");
    qputenv("GO_ON", QFile::encodeName(goOn));
    qputenv("QUORVEL_SOFFICE", QFile::encodeName(converter));
    QStringList documents;
    for (const char* name : {"a.doc", "b.doc", "c.doc"}) {
        documents.append(m_work + QStringLiteral("/articles/") + QLatin1String(name));
        writeFile(documents.last(), "Headline\r\nBody\r\n");
    }
    QList<qsizetype> heard;
    WordConverter::BatchProgress progress;
    progress.converted = [&](qsizetype converted, qsizetype total) {
        QCOMPARE(total, documents.size());
        heard.append(converted);
        writeFile(goOn, "");
    };
    progress.stopRequested = [&] { return stop && !heard.isEmpty(); };
    const QString folder = m_work + QStringLiteral("/texts");
    QVERIFY(QDir().mkpath(folder));
    const QList<WordConverter::BatchText> texts = WordConverter::convertAllToText(documents, folder, progress);
    qunsetenv("GO_ON");
    QFile::remove(goOn);
    if (stop) {
        QCOMPARE(heard, QList<qsizetype>({1}));
        QCOMPARE(texts.size(), documents.size());
        for (const WordConverter::BatchText& text : texts) {
            QVERIFY(text.textPath.isEmpty());
        }
    } else {
        QCOMPARE(heard, QList<qsizetype>({1, 2, 3, 3}));
        for (const WordConverter::BatchText& text : texts) {
            QVERIFY(QFileInfo::exists(text.textPath));
        }
    }
}

// A stand-in converter copies each document in turn, as soffice converts them, and never ends on one
// named "hang" (it notes its process ids, so the test sees them all ended). The batch ends it after
// the one document's time-out, gives that document up without starting the converter for it again,
// and converts the documents after it with a new start: two starts in all, not one per document nor a
// time-out per document of the batch.
void WordDocumentTest::oneHangingDocumentCostsOneTimeOut()
{
    const QString starts = m_work + QStringLiteral("/starts");
    const QString converter = m_work + QStringLiteral("/hanging-soffice");
    writeExecutable(converter, R"sh(#!/bin/sh
echo $$ >> "$QUORVEL_TEST_PIDS"
out=; documents=0; after=
for argument; do
    if [ -n "$after" ]; then
        documents=$((documents + 1))
    elif [ "$previous" = --outdir ]; then
        out=$argument; after=1
    fi
    previous=$argument
done
echo $documents >> "$STARTS"
after=
for argument; do
    if [ -n "$after" ]; then
        name=$(basename "$argument")
        case "$name" in
            *hang*) sleep 300 & echo $! >> "$QUORVEL_TEST_PIDS"; wait ;;
            *) cp "$argument" "$out/${name%.*}.txt" ;;
        esac
    elif [ "$previous" = --outdir ]; then
        after=1
    fi
    previous=$argument
done
)sh");
    qputenv("STARTS", QFile::encodeName(starts));
    qputenv("QUORVEL_SOFFICE", QFile::encodeName(converter));
    qputenv("QUORVEL_SOFFICE_TIMEOUT_MS", "1000");
    const QString templatePath = m_work + QStringLiteral("/template.html");
    writeFile(templatePath, "<h1>%MAINHEADLINE%</h1>%MAINBODY%");
    QStringList articles;
    for (const QString& name :
         {QStringLiteral("a.doc"), QStringLiteral("hang.doc"), QStringLiteral("c.doc"), QStringLiteral("d.doc")}) {
        articles.append(m_work + QStringLiteral("/articles/") + name);
        writeFile(articles.last(), "Description\r\nHeadline " + name.toUtf8() + "\r\nBody\r\n");
    }
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("hang\\.doc.*did not finish")));
    const QStringList pages = pagesBuiltFrom(articles, templatePath, m_work);
    qunsetenv("STARTS");
    QCOMPARE(readFile(starts), QByteArray("4\n2\n"));
    QCOMPARE(pages.size(), 5);
    QCOMPARE(pages[0], warningFor(articles[1]));
    QCOMPARE(pages[1], QStringLiteral("a.html\n<h1>Headline a.doc</h1><p>Body</p>\r\n\r\n"));
    QCOMPARE(pages[3], QStringLiteral("c.html\n<h1>Headline c.doc</h1><p>Body</p>\r\n\r\n"));
    QCOMPARE(pages[4], QStringLiteral("d.html\n<h1>Headline d.doc</h1><p>Body</p>\r\n\r\n"));

    QFile pids(m_pidFile);
    QVERIFY(pids.open(QIODevice::ReadOnly));
    for (const QByteArray& id : pids.readAll().split('\n')) {
        if (!id.trimmed().isEmpty()) {
            QTRY_VERIFY2_WITH_TIMEOUT(processGone(id.trimmed().toLongLong()), id.constData(), 5000);
        }
    }
}

QTEST_GUILESS_MAIN(WordDocumentTest)
#include "WordDocumentTest.moc"
