#include <QtTest>
class ScreenshotTest : public QObject
{
    Q_OBJECT
};
QTEST_MAIN(ScreenshotTest)
#include "ScreenshotTest.moc"
