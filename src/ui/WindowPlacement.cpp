#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QSettings>
#include <QStringList>
#include <QWidget>

namespace {

// Show commands as the window placement records them.
constexpr int ShowNormal = 1;
constexpr int ShowMinimized = 2;
constexpr int ShowMaximized = 3;

QSettings placementSettings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quorvel"));
}

QString fourNumbers(int a, int b, int c, int d)
{
    return QString::number(a) + u',' + QString::number(b) + u',' + QString::number(c) + u',' + QString::number(d);
}

bool readFourNumbers(const QString& text, int out[4])
{
    const QStringList parts = text.split(u',');
    if (parts.size() != 4) {
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        out[i] = parts[i].trimmed().toInt(&ok);
        if (!ok) {
            return false;
        }
    }
    return true;
}

} // namespace

namespace WindowPlacement {

bool restore(QWidget& window)
{
    QSettings settings = placementSettings();
    int rect[4];
    if (!readFourNumbers(settings.value(QStringLiteral("NormPos")).toString(), rect)) {
        return false;
    }
    QRect geometry(QPoint(rect[0], rect[1]), QPoint(rect[2] - 1, rect[3] - 1));
    geometry.setSize(geometry.size().expandedTo(window.minimumSize()));
    // A placement from another screen arrangement must not put the window out of reach.
    const QScreen* screen = QGuiApplication::screenAt(geometry.center());
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
        if (screen) {
            geometry.moveCenter(screen->availableGeometry().center());
        }
    }
    window.setGeometry(geometry);
    if (settings.value(QStringLiteral("ShowCmd")).toInt() == ShowMaximized) {
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
    }
    return true;
}

void store(const QWidget& window)
{
    QSettings settings = placementSettings();
    const QRect normal = window.normalGeometry().isValid() ? window.normalGeometry() : window.geometry();
    int showCmd = ShowNormal;
    if (window.isMaximized()) {
        showCmd = ShowMaximized;
    } else if (window.isMinimized()) {
        showCmd = ShowMinimized;
    }
    settings.setValue(QStringLiteral("Flags"), 0);
    settings.setValue(QStringLiteral("ShowCmd"), showCmd);
    settings.setValue(QStringLiteral("PixelsPerInch"), window.logicalDpiY());
    settings.setValue(QStringLiteral("MinMaxPos"), fourNumbers(-1, -1, -1, -1));
    settings.setValue(QStringLiteral("NormPos"),
                      fourNumbers(normal.left(), normal.top(), normal.right() + 1, normal.bottom() + 1));
    settings.setValue(QStringLiteral("Visible"), window.isVisible() ? 1 : 0);
    settings.sync();
}

} // namespace WindowPlacement
