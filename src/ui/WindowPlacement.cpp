#include "WindowPlacement.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStringList>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace {

// Show commands as the window placement records them.
constexpr int ShowNormal = 1;
constexpr int ShowMinimized = 2;
constexpr int ShowMaximized = 3;

// Set on the My Articles panes once they were shown. Until then their widths are not the user's: a
// splitter never laid out scales restored widths to its own default width.
const char PanesLaidOut[] = "quorvelPanesLaidOut";

// On Windows the placement lives under HKEY_CURRENT_USER\Quorvel, subkey Software\Quorvel, the key
// this program's placement has always had there.
QSettings placementSettings()
{
#ifdef Q_OS_WIN
    return QSettings(QStringLiteral("HKEY_CURRENT_USER\\Quorvel\\Software\\Quorvel"), QSettings::NativeFormat);
#else
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quorvel"));
#endif
}

QString fourNumbers(int a, int b, int c, int d)
{
    return QString::number(a) + u',' + QString::number(b) + u',' + QString::number(c) + u',' + QString::number(d);
}

// Spaces around a number are accepted, but "1,,3,4" fails because the empty part is no number. On
// failure out may be partly filled, so callers must not use it.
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

// The widths of the My Articles panes, as stored with the placement (a placement without them keeps
// the panes as laid out).
void restorePaneWidths(QWidget& window, const QSettings& settings)
{
    // All or nothing: a count that differs from the splitter's panes, or one bad or negative
    // width, leaves the layout untouched.
    auto* panes = window.findChild<QSplitter*>(QStringLiteral("ArticlePanes"));
    const QStringList stored = settings.value(QStringLiteral("ArticlePanes")).toString().split(u',');
    if (!panes || stored.size() != panes->count()) {
        return;
    }
    QList<int> widths;
    for (const QString& text : stored) {
        bool ok = false;
        const int width = text.toInt(&ok);
        if (!ok || width < 0) {
            return;
        }
        widths.append(width);
    }
    panes->setSizes(widths);
}

} // namespace

namespace WindowPlacement {

// The size is cut first, because std::clamp needs its lower bound not to exceed the upper. In an
// area from 0 to 1919, a window 800 wide can have its left edge at 1120 at most, so 1500 becomes
// 1120.
QRect fitIntoArea(QRect geometry, const QRect& area)
{
    geometry.setSize(geometry.size().boundedTo(area.size()));
    geometry.moveLeft(std::clamp(geometry.left(), area.left(), area.right() + 1 - geometry.width()));
    geometry.moveTop(std::clamp(geometry.top(), area.top(), area.bottom() + 1 - geometry.height()));
    return geometry;
}

bool restore(QWidget& window)
{
    QSettings settings = placementSettings();
    int rect[4];
    if (!readFourNumbers(settings.value(QStringLiteral("NormPos")).toString(), rect)) {
        return false;
    }
    QRect geometry(QPoint(rect[0], rect[1]), QPoint(rect[2] - 1, rect[3] - 1));
    geometry.setSize(geometry.size().expandedTo(window.minimumSize()));
    // A placement from another screen arrangement or scaling must not put the window out of reach:
    // the whole window goes onto the screen that holds its centre, or onto the main screen.
    const QScreen* screen = QGuiApplication::screenAt(geometry.center());
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen) {
        geometry = fitIntoArea(geometry, clientArea(screen->availableGeometry(), frameOf(window)));
    }
    window.setGeometry(geometry);
    restorePaneWidths(window, settings);
    if (settings.value(QStringLiteral("ShowCmd")).toInt() == ShowMaximized) {
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
    }
    return true;
}

QRect clientArea(const QRect& available, const QMargins& frame)
{
    return available.marginsRemoved(frame);
}

QMargins frameOf(const QWidget& window)
{
    const QRect frame = window.frameGeometry();
    const QRect inside = window.geometry();
    const QMargins drawn(inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
                         frame.bottom() - inside.bottom());
    if (drawn.top() > 0) {
        return drawn;
    }
    // Not shown yet, or no window manager: room for a title bar of usual height.
    const int titleBar = std::max(window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window), 30);
    return {0, titleBar, 0, 0};
}

void placeFirstTime(QWidget& window)
{
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    const QRect area = clientArea(screen->availableGeometry(), frameOf(window));
    QRect geometry(QPoint(), window.size().boundedTo(area.size()).expandedTo(window.minimumSize()));
    geometry.moveCenter(area.center());
    window.setGeometry(fitIntoArea(geometry, area));
}

void keepFrameOnScreen(QWidget& window)
{
    const QScreen* screen = window.screen();
    if (!screen || window.isMaximized() || window.isFullScreen()) {
        return;
    }
    const QRect available = screen->availableGeometry();
    const QRect frame = window.frameGeometry();
    const QRect fitted = fitIntoArea(frame, available);
    if (fitted.topLeft() != frame.topLeft()) {
        window.move(window.pos() + (fitted.topLeft() - frame.topLeft()));
    }
}

void notePanesShown(QWidget& window)
{
    if (auto* panes = window.findChild<QSplitter*>(QStringLiteral("ArticlePanes"))) {
        panes->setProperty(PanesLaidOut, true);
    }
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
    // Every value as text (in the registry REG_SZ), the form readers of the key expect.
    settings.setValue(QStringLiteral("Flags"), QStringLiteral("0"));
    settings.setValue(QStringLiteral("ShowCmd"), QString::number(showCmd));
    settings.setValue(QStringLiteral("PixelsPerInch"), QString::number(window.logicalDpiY()));
    settings.setValue(QStringLiteral("MinMaxPos"), fourNumbers(-1, -1, -1, -1));
    settings.setValue(QStringLiteral("NormPos"),
                      fourNumbers(normal.left(), normal.top(), normal.right() + 1, normal.bottom() + 1));
    settings.setValue(QStringLiteral("Visible"), window.isVisible() ? QStringLiteral("1") : QStringLiteral("0"));
    // Panes never shown have no widths of the user's: the stored ones stay.
    const auto* panes = window.findChild<const QSplitter*>(QStringLiteral("ArticlePanes"));
    if (panes && panes->property(PanesLaidOut).toBool()) {
        QStringList widths;
        for (int width : panes->sizes()) {
            widths.append(QString::number(width));
        }
        settings.setValue(QStringLiteral("ArticlePanes"), widths.join(u','));
    }
    settings.sync();
}

} // namespace WindowPlacement
