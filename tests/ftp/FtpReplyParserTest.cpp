/*
 * Checks how FTP reply bytes are cut into replies, and which input counts as a fault. Each data
 * row pairs raw bytes with the reply texts and the fault message expected from them. The test
 * appends bytes to a parser, takes steps until it needs more, and compares what it collected with
 * the row.
 */
#include "FtpReply.h"

#include <QTest>

// Replies taken from bytes as a control connection delivers them, without a socket.
class FtpReplyParserTest : public QObject
{
    Q_OBJECT

private slots:
    void replies_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("replies");
        QTest::addColumn<QString>("fault");
        QTest::newRow("one line") << QByteArray("220 Welcome\r\n") << QStringList{"220 Welcome"} << QString();
        // With no text behind the code, the reply still keeps the separating space.
        QTest::newRow("LF only, code only") << QByteArray("230\n") << QStringList{"230 "} << QString();
        // A hyphen after the code keeps the reply open, so "211-not the end" is joined whole,
        // while the closing line adds only "End".
        QTest::newRow("multi-line joins trimmed lines")
            << QByteArray("211-Features:\r\n MLSD \r\n211-not the end\r\n211 End\r\n")
            << QStringList{"211 Features: MLSD 211-not the end End"} << QString();
        QTest::newRow("multi-line ended by the bare code")
            << QByteArray("150-a\r\n150\r\n226 done\r\n") << QStringList{"150 a", "226 done"} << QString();
        QTest::newRow("unfinished reply waits")
            << QByteArray("211-Features:\r\n MLSD\r\n") << QStringList{} << QString();
        QTest::newRow("not a reply") << QByteArray("220 ok\r\nHTTP/1.1 400\r\n") << QStringList{"220 ok"}
                                     << QStringLiteral("sent something that is not an FTP reply: HTTP/1.1 400");
        QTest::newRow("line too long") << QByteArray("220 ") + QByteArray(9000, 'x') << QStringList{}
                                       << QStringLiteral("sent a reply line longer than 8192 bytes.");
        QByteArray longReply = "211-start\r\n";
        // Each line is 1003 bytes, well under the line limit, so only the total can fail: 11 + 66
        // × 1003 = 66209, past 65536.
        while (longReply.size() <= 64 * 1024) {
            longReply += " " + QByteArray(1000, 'y') + "\r\n";
        }
        QTest::newRow("reply too long") << longReply << QStringList{}
                                        << QStringLiteral("sent a reply longer than 65536 bytes.");
    }

    // The same bytes give the same replies whether they come at once or one byte at a time.
    void replies()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, replies);
        QFETCH(QString, fault);
        for (const qsizetype piece : {bytes.size(), qsizetype(1)}) {
            FtpReplyParser parser;
            QStringList taken;
            QString faultSeen;
            for (qsizetype at = 0; at < bytes.size() && faultSeen.isEmpty(); at += piece) {
                parser.append(QByteArrayView(bytes).sliced(at, qMin(piece, bytes.size() - at)));
                // One append can complete several replies, so steps are taken until NeedMore.
                for (FtpReplyParser::Step step = parser.take(); step.status != FtpReplyParser::Status::NeedMore;
                     step = parser.take()) {
                    if (step.status == FtpReplyParser::Status::Fault) {
                        faultSeen = step.fault;
                        // Leaves only the inner loop; the non-empty faultSeen then stops the
                        // feeding.
                        break;
                    }
                    taken.append(step.reply.text);
                }
            }
            QCOMPARE(taken, replies);
            QCOMPARE(faultSeen, fault);
        }
    }
};

QTEST_GUILESS_MAIN(FtpReplyParserTest)
#include "FtpReplyParserTest.moc"
