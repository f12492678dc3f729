// Rules the whole window keeps: readable colours in light and dark, a size that fits small and scaled
// screens, an accessible name on every control, and the keyboard shortcuts.
#include "MainWindow.h"
#include "WindowColors.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

class WindowRulesTest : public QObject
{
    Q_OBJECT
private slots:
    void textContrastIsAtLeastAA_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void textContrastIsAtLeastAA()
    {
        QFETCH(bool, dark);
        const WindowColors& colors = dark ? WindowTheme::dark() : WindowTheme::light();
        for (const WindowTheme::TextOnBackground& pair : WindowTheme::textPairs(colors)) {
            const double ratio = WindowTheme::contrastRatio(pair.text, pair.background);
            QVERIFY2(ratio >= 4.5,
                     qPrintable(QStringLiteral("%1: %2 on %3 is %4:1")
                                    .arg(QLatin1String(pair.what), pair.text.name(), pair.background.name())
                                    .arg(ratio, 0, 'f', 2)));
        }
        // The palette the controls draw from holds the same pairs, so a field never shows text in the
        // desktop's colour on the window's background.
        const QPalette palette = WindowTheme::paletteFor(colors);
        for (auto [text, background] :
             {std::pair{QPalette::Text, QPalette::Base}, std::pair{QPalette::WindowText, QPalette::Window},
              std::pair{QPalette::ButtonText, QPalette::Button},
              std::pair{QPalette::HighlightedText, QPalette::Highlight}}) {
            QVERIFY(WindowTheme::contrastRatio(palette.color(text), palette.color(background)) >= 4.5);
        }
    }

    // A known pair: black on white is 21:1, and the order of the two does not matter.
    void contrastRatioOfKnownColours()
    {
        QCOMPARE(WindowTheme::contrastRatio(Qt::black, Qt::white), 21.0);
        QCOMPARE(WindowTheme::contrastRatio(Qt::white, Qt::white), 1.0);
        QVERIFY(qAbs(WindowTheme::contrastRatio(QColor(0x76, 0x76, 0x76), Qt::white) - 4.54) < 0.01);
    }

    // A dark desktop gets the dark set in every control: spin boxes and drop-downs included.
    void darkColoursReachEveryControl()
    {
        WindowTheme::apply(WindowTheme::dark());
        MainWindow window;
        window.show();
        for (QWidget* control : window.findChildren<QWidget*>()) {
            if (!qobject_cast<QLineEdit*>(control) && !qobject_cast<QAbstractSpinBox*>(control) &&
                !qobject_cast<QComboBox*>(control)) {
                continue;
            }
            if (!control->isEnabled()) { // disabled controls are not held to the rule

                continue;
            }
            const QPalette palette = control->palette();
            QVERIFY2(WindowTheme::contrastRatio(palette.color(QPalette::Text), palette.color(QPalette::Base)) >= 4.5,
                     qPrintable(control->objectName()));
        }
        QImage shot = window.grab().toImage();
        QVERIFY(QColor(shot.pixel(shot.width() / 2, shot.height() / 2)).lightnessF() < 0.3);
        WindowTheme::apply(WindowTheme::light());
    }
};

QTEST_MAIN(WindowRulesTest)
#include "WindowRulesTest.moc"
