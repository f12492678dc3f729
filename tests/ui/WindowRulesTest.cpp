// Rules the whole window keeps: readable colours in light and dark, a size that fits small and scaled
// screens, an accessible name on every control, and the keyboard shortcuts.
#include "MainWindow.h"
#include "WebSite.h"
#include "WindowColors.h"
#include "WindowPlacement.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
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

    // Every control a user can reach has the name a screen reader says, and no two on one page share
    // one (two "Browse" buttons would be the same to a listener).
    void everyControlHasAName()
    {
        MainWindow window;
        window.show();
        auto* pages = window.findChild<QStackedWidget*>(QStringLiteral("Notebook"));
        QList<QWidget*> roots{window.findChild<QWidget*>(QStringLiteral("NavigationTabs"))};
        for (int i = 0; i < pages->count(); ++i) {
            roots.append(pages->widget(i));
        }
        for (QWidget* root : roots) {
            QStringList names;
            for (QWidget* control : root->findChildren<QWidget*>()) {
                const bool isControl = qobject_cast<QAbstractButton*>(control) || qobject_cast<QLineEdit*>(control) ||
                                       qobject_cast<QAbstractSpinBox*>(control) || qobject_cast<QComboBox*>(control) ||
                                       qobject_cast<QAbstractItemView*>(control);
                // Parts of a spin box or a drop-down are named by it.
                const bool part = qobject_cast<QAbstractSpinBox*>(control->parentWidget()) ||
                                  qobject_cast<QComboBox*>(control->parentWidget()) ||
                                  qobject_cast<QHeaderView*>(control) || control->window() != &window ||
                                  control->objectName().startsWith(QLatin1String("qt_"));
                if (!isControl || part) {
                    continue;
                }
                QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
                QVERIFY(accessible);
                const QString name = accessible->text(QAccessible::Name);
                QVERIFY2(!name.isEmpty() && name != QLatin1String("-") && name != QLatin1String("_"),
                         qPrintable(control->objectName() + u' ' + QLatin1String(control->metaObject()->className()) +
                                    u' ' +
                                    (control->parentWidget() ? control->parentWidget()->objectName() : QString()) +
                                    QStringLiteral(" has no name")));
                QVERIFY2(!names.contains(name), qPrintable(name + QStringLiteral(" is the name of two controls")));
                names.append(name);
            }
            QVERIFY(!names.isEmpty());
        }
        window.project().Unchanged = true;
    }

    // The navigation buttons are the tabs of one tab list, the shown page's tab selected.
    void navigationIsATabList()
    {
        MainWindow window;
        window.show();
        for (const char* name : {"btnMyProjects", "btnSettings", "btnGo"}) {
            auto* button = window.findChild<QAbstractButton*>(QString::fromLatin1(name));
            QAccessibleInterface* tab = QAccessible::queryAccessibleInterface(button);
            QCOMPARE(tab->role(), QAccessible::PageTab);
            QCOMPARE(tab->parent()->role(), QAccessible::PageTabList);
            QVERIFY(!tab->text(QAccessible::Name).isEmpty());
            tab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            QVERIFY(tab->state().selected);
        }
        QCOMPARE(window.currentPage(), int(MainWindow::Go));
        QVERIFY(!QAccessible::queryAccessibleInterface(window.findChild<QWidget*>(QStringLiteral("btnMyProjects")))
                     ->state()
                     .selected);
        window.project().Unchanged = true;
    }

    // Each shortcut clicks its button, once; while a page is locked its shortcuts do nothing.
    void shortcutsClickTheirButtons_data()
    {
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("button");
        for (const MainWindow::Shortcut& entry : MainWindow::shortcuts()) {
            QTest::newRow(entry.button) << entry.keys << QString::fromLatin1(entry.button);
        }
    }
    void shortcutsClickTheirButtons()
    {
        QFETCH(QKeySequence, keys);
        QFETCH(QString, button);
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* target = window.findChild<QAbstractButton*>(button);
        QVERIFY(target);
        // The buttons' own work (dialogs, the browser) is not what is tested here.
        QObject::disconnect(target, &QAbstractButton::clicked, nullptr, nullptr);
        QSignalSpy clicks(target, &QAbstractButton::clicked);
        QTest::keySequence(&window, keys);
        QCOMPARE(clicks.size(), 1);
        target->setEnabled(false);
        QTest::keySequence(&window, keys);
        QCOMPARE(clicks.size(), 1);
        window.project().Unchanged = true;
    }

    // The window with its title bar and a desktop panel fits the small screens people use, and every
    // page can be reached there: what does not fit scrolls.
    // Help opens the guide installed beside the program, and the web site's help only without it.
    void helpOpensTheInstalledGuide()
    {
        QTemporaryDir prefix;
        const QString bin = prefix.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin));
        QVERIFY(WebSite::helpPage(bin).startsWith(QStringLiteral("https://")));
        const QString guide = prefix.filePath(QStringLiteral("share/doc/quorvel/guide.md"));
        QVERIFY(QDir().mkpath(QFileInfo(guide).path()));
        QFile file(guide);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QCOMPARE(WebSite::helpPage(bin), QUrl::fromLocalFile(guide).toString());
    }

    void minimumSizeFitsSmallScreens_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<double>("scale");
        QTest::newRow("1280x720") << QSize(1280, 720) << 1.0;
        QTest::newRow("1600x1000 at 150%") << QSize(1600, 1000) << 1.5;
    }
    void minimumSizeFitsSmallScreens()
    {
        QFETCH(QSize, screen);
        QFETCH(double, scale);
        const int titleBarAndPanel = 30 + 40;
        const QSize room(int(screen.width() / scale), int(screen.height() / scale) - titleBarAndPanel);
        MainWindow window;
        const QSize minimum = window.minimumSize().expandedTo(window.layout()->totalMinimumSize());
        QVERIFY2(minimum.width() <= room.width() && minimum.height() <= room.height(),
                 qPrintable(QStringLiteral("%1x%2 does not fit %3x%4")
                                .arg(minimum.width())
                                .arg(minimum.height())
                                .arg(room.width())
                                .arg(room.height())));
        window.resize(minimum);
        window.show();
        auto* pages = window.findChild<QStackedWidget*>(QStringLiteral("Notebook"));
        for (int i = 0; i < pages->count(); ++i) {
            window.findChild<QStackedWidget*>(QStringLiteral("Notebook"))->setCurrentIndex(i);
            QCoreApplication::processEvents();
            // A page that needs more room than it has is in a scroll area that can scroll to all of it.
            auto* scroll = qobject_cast<QScrollArea*>(pages->widget(i));
            QVERIFY2(scroll, qPrintable(QString::number(i)));
            QWidget* content = scroll->widget();
            QTRY_VERIFY(content->height() >= content->minimumSizeHint().height());
        }
        // The status panel stays whole inside the window.
        auto* status = window.findChild<QLabel*>(QStringLiteral("lblStatus"));
        QVERIFY(window.rect().contains(QRect(status->mapTo(&window, QPoint()), status->size())));
        window.project().Unchanged = true;
    }

    // A placement stored with the window's inside at the screen's top edge (saved at another scale,
    // say) comes back with room for the title bar above it; so does a first start.
    void placementKeepsTheTitleBarOnScreen()
    {
        {
            QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quorvel"));
            settings.setValue(QStringLiteral("NormPos"), QStringLiteral("10,-20,790,600"));
            settings.setValue(QStringLiteral("ShowCmd"), 1);
        }
        for (bool stored : {true, false}) {
            if (!stored) {
                QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quorvel")).clear();
            }
            MainWindow window;
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            const QRect available = window.screen()->availableGeometry();
            QVERIFY2(window.geometry().top() - WindowPlacement::frameOf(window).top() >= available.top(),
                     qPrintable(QString::number(window.geometry().top())));
            QVERIFY(available.contains(window.geometry()));
            window.project().Unchanged = true;
        }
    }

    // On a wide window a caption stays beside its field.
    void pagesDoNotSpreadWhenWide()
    {
        MainWindow window;
        window.resize(2400, 1000);
        window.show();
        window.findChild<QStackedWidget*>(QStringLiteral("Notebook"))->setCurrentIndex(MainWindow::ConfigureFTP);
        QCoreApplication::processEvents();
        for (const char* name : {"FTPHostname", "FTPPassword", "comboUploadFrequency"}) {
            auto* field = window.findChild<QWidget*>(QString::fromLatin1(name));
            QLabel* caption = nullptr;
            for (QLabel* label : window.findChildren<QLabel*>()) {
                caption = label->buddy() == field ? label : caption;
            }
            QVERIFY2(caption, name);
            const int gap =
                field->mapTo(&window, QPoint()).x() - (caption->mapTo(&window, QPoint()).x() + caption->width());
            QVERIFY2(gap < 40, qPrintable(QStringLiteral("%1: %2 px").arg(QLatin1String(name)).arg(gap)));
            QVERIFY(field->width() < 700);
        }
        window.project().Unchanged = true;
    }

    // No key sequence is bound twice.
    void shortcutsAreUnique()
    {
        QSet<QString> seen;
        for (const MainWindow::Shortcut& entry : MainWindow::shortcuts()) {
            QVERIFY2(!seen.contains(entry.keys.toString()), qPrintable(entry.keys.toString()));
            seen.insert(entry.keys.toString());
        }
    }
};

QTEST_MAIN(WindowRulesTest)
#include "WindowRulesTest.moc"
