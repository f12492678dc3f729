/*
 * Defines a light and a dark colour set, picks one for the desktop, and turns it into the
 * application's palette and style sheet. The set in use lives in one static optional: current
 * fills it on first use and apply overwrites it. The desktop has to be examined before apply runs,
 * because apply replaces the palette and style that the examination may read. The contrast
 * functions stand apart from this path: textPairs lists text and background colours of a set, and
 * contrastRatio rates two colours.
 */
#include "WindowColors.h"

#include "UiResources.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleHints>

#include <cmath>
#include <optional>

namespace {

WindowColors makeLight()
{
    WindowColors c;
    c.dark = false;
    c.text = QColor(0x20, 0x20, 0x20);
    c.heading = QColor(0xcc, 0x00, 0x00);
    c.otherPage = QColor(0x7a, 0x4a, 0x4a);
    c.statusText = QColor(0xb0, 0x00, 0x00);
    c.commandText = QColor(0x8a, 0x00, 0x00);
    c.tagline = QColor(0x8a, 0x30, 0x30);
    c.disabledText = QColor(0xa0, 0xa0, 0xa0);
    c.inactiveRow = QColor(128, 128, 128);
    c.window = Qt::white;
    c.field = Qt::white;
    c.readOnlyField = QColor(0xfb, 0xf4, 0xf4);
    c.fieldBorder = QColor(0xc9, 0xa5, 0xa5);
    c.focusBorder = QColor(0xcc, 0x00, 0x00);
    c.buttonTop = Qt::white;
    c.buttonBottom = QColor(0xff, 0xde, 0xde);
    c.buttonHover = QColor(0xff, 0xc4, 0xc4);
    c.buttonPressed = QColor(0xff, 0xb3, 0xb3);
    c.buttonBorder = QColor(0xd0, 0x8a, 0x8a);
    c.disabledBackground = QColor(0xf0, 0xf0, 0xf0);
    c.selection = QColor(0xcc, 0x33, 0x33);
    c.selectionText = Qt::white;
    c.groupBorder = QColor(0xe6, 0xb8, 0xb8);
    // The one translucent colour of this set: the page's gradient shows through it. It needs the
    // rgba form in styleSheetFor and blending in textPairs.
    c.groupBackground = QColor(255, 255, 255, 150);
    c.rule = QColor(0xe0, 0xb0, 0xb0);
    c.headerTop = Qt::white;
    c.headerBottom = QColor(255, 226, 226);
    c.barTop = QColor(255, 240, 240);
    c.barBottom = Qt::white;
    c.pageTop = Qt::white;
    c.pageBottom = QColor(255, 246, 246);
    c.statusTop = QColor(255, 236, 236);
    c.statusBottom = QColor(255, 214, 214);
    c.dialogTop = QColor(255, 234, 234);
    c.dialogBottom = Qt::white;
    c.footerBottom = QColor(255, 179, 179);
    return c;
}

// Fills the same fields as makeLight. A field left out here would stay an invalid QColor, so a new
// colour has to be added to both.
WindowColors makeDark()
{
    WindowColors c;
    c.dark = true;
    c.text = QColor(0xec, 0xe6, 0xe6);
    c.heading = QColor(0xff, 0x8a, 0x8a);
    c.otherPage = QColor(0xc8, 0x9a, 0x9a);
    c.statusText = QColor(0xff, 0xa8, 0xa8);
    c.commandText = QColor(0xff, 0xb8, 0xb8);
    c.tagline = QColor(0xd8, 0xa0, 0xa0);
    c.disabledText = QColor(0x80, 0x76, 0x76);
    c.inactiveRow = QColor(0x9a, 0x90, 0x90);
    c.window = QColor(0x1f, 0x1a, 0x1b);
    c.field = QColor(0x2b, 0x24, 0x25);
    c.readOnlyField = QColor(0x33, 0x2a, 0x2b);
    c.fieldBorder = QColor(0x7a, 0x55, 0x55);
    c.focusBorder = QColor(0xff, 0x70, 0x70);
    c.buttonTop = QColor(0x3a, 0x2c, 0x2e);
    c.buttonBottom = QColor(0x4a, 0x30, 0x33);
    c.buttonHover = QColor(0x6a, 0x36, 0x3a);
    c.buttonPressed = QColor(0x7a, 0x30, 0x34);
    c.buttonBorder = QColor(0x8a, 0x55, 0x58);
    c.disabledBackground = QColor(0x2a, 0x27, 0x27);
    c.selection = QColor(0xb0, 0x30, 0x30);
    c.selectionText = Qt::white;
    c.groupBorder = QColor(0x6a, 0x45, 0x48);
    // Opaque, unlike its light counterpart, so blending it over the page gives it back unchanged.
    c.groupBackground = QColor(0x26, 0x20, 0x21);
    c.rule = QColor(0x6a, 0x45, 0x48);
    c.headerTop = QColor(0x24, 0x1d, 0x1e);
    c.headerBottom = QColor(0x3a, 0x24, 0x26);
    c.barTop = QColor(0x33, 0x22, 0x24);
    c.barBottom = QColor(0x1f, 0x1a, 0x1b);
    c.pageTop = QColor(0x1f, 0x1a, 0x1b);
    c.pageBottom = QColor(0x26, 0x1d, 0x1e);
    c.statusTop = QColor(0x33, 0x22, 0x24);
    c.statusBottom = QColor(0x4a, 0x2a, 0x2c);
    c.dialogTop = QColor(0x33, 0x22, 0x24);
    c.dialogBottom = QColor(0x1f, 0x1a, 0x1b);
    c.footerBottom = QColor(0x5a, 0x2c, 0x2f);
    return c;
}

// Empty until current or apply first runs; that emptiness is what makes current ask the desktop.
// Being a local static, it is constructed on first use, whatever the order of other statics.
std::optional<WindowColors>& applied()
{
    static std::optional<WindowColors> colors;
    return colors;
}

// Turns an sRGB channel of 0 to 255 into linear light of 0 to 1. Values up to 10 take the straight
// part of the curve (10 / 255 is about 0.039); 32 takes the power and gives about 0.0144.
double channel(double value)
{
    value /= 255.0;
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so black gives 0 and white gives 1. Alpha is ignored; a translucent
// colour has to go through over first.
double luminance(const QColor& c)
{
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// A colour with transparency as it shows over an opaque background.
QColor over(const QColor& top, const QColor& background)
{
    // The light set's group background, white with alpha 150, has a = 0.588; over (255, 246, 246)
    // it gives about (255, 251, 251). The result is opaque.
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + background.redF() * (1 - a)),
                            float(top.greenF() * a + background.greenF() * (1 - a)),
                            float(top.blueF() * a + background.blueF() * (1 - a)));
}

} // namespace

namespace WindowTheme {

const WindowColors& light()
{
    static const WindowColors colors = makeLight();
    return colors;
}

const WindowColors& dark()
{
    static const WindowColors colors = makeDark();
    return colors;
}

// Goes from the most explicit sign to the vaguest and stops at the first that decides. Once apply
// has run, the palette and style looked at in the last step are the program's own and say nothing
// about the desktop.
bool desktopIsDark()
{
    const QString chosen = qEnvironmentVariable("QUORVEL_COLOR_SCHEME").toLower();
    // Case does not matter; any other value, or none, falls through to the desktop's own signs.
    if (chosen == QLatin1String("dark") || chosen == QLatin1String("light")) {
        return chosen == QLatin1String("dark");
    }
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    // Unknown means that Qt cannot tell, so the older signs below still get their turn. Before Qt
    // 6.5 this query does not exist.
    if (const Qt::ColorScheme scheme = QGuiApplication::styleHints()->colorScheme();
        scheme != Qt::ColorScheme::Unknown) {
        return scheme == Qt::ColorScheme::Dark;
    }
#endif
    // Matches a theme name with the dark variant at its end, such as "Adwaita:dark". A name
    // without that ending does not prove a light desktop, so the search goes on.
    if (qEnvironmentVariable("GTK_THEME").endsWith(QLatin1String(":dark"), Qt::CaseInsensitive)) {
        return true;
    }
    // The desktop's palette, or the palette of the style it asks for (a dark style's own palette).
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    // The style belongs to QApplication; under a plain QGuiApplication, or with no application
    // object, the cast gives null and the palette's colour stands in for the style's.
    const QStyle* style = qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::style() : nullptr;
    const QColor styleWindow = style ? style->standardPalette().color(QPalette::Window) : window;
    // One dark colour of the two is enough. Lightness runs from 0 for black to 1 for white, so an
    // exact 0.5 counts as light.
    return window.lightnessF() < 0.5 || styleWindow.lightnessF() < 0.5;
}

// The first call settles the choice; a desktop that changes later is not followed until apply is
// called. The reference stays valid across apply but then shows the new colours.
const WindowColors& current()
{
    if (!applied()) {
        applied() = desktopIsDark() ? dark() : light();
    }
    return *applied();
}

QPalette paletteFor(const WindowColors& c)
{
    QPalette palette;
    // Qt looks colours up by group, so all three are filled; a group left out would keep default
    // colours that may clash with this set. Disabled differs only in its text and its field
    // background.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        const QColor text = disabled ? c.disabledText : c.text;
        palette.setColor(group, QPalette::Window, c.window);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Base, disabled ? c.disabledBackground : c.field);
        palette.setColor(group, QPalette::AlternateBase, c.readOnlyField);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::PlaceholderText, c.disabledText);
        palette.setColor(group, QPalette::Button, c.buttonBottom);
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::BrightText, c.selectionText);
        palette.setColor(group, QPalette::Highlight, c.selection);
        palette.setColor(group, QPalette::HighlightedText, c.selectionText);
        palette.setColor(group, QPalette::ToolTipBase, c.field);
        palette.setColor(group, QPalette::ToolTipText, c.text);
        palette.setColor(group, QPalette::Link, c.heading);
        palette.setColor(group, QPalette::LinkVisited, c.commandText);
        palette.setColor(group, QPalette::Light, c.buttonTop);
        palette.setColor(group, QPalette::Midlight, c.buttonBottom);
        palette.setColor(group, QPalette::Mid, c.buttonBorder);
        palette.setColor(group, QPalette::Dark, c.fieldBorder);
        palette.setColor(group, QPalette::Shadow, c.dark ? Qt::black : QColor(0x80, 0x60, 0x60));
    }
    return palette;
}

// The sheet in the resources holds @name@ placeholders, which are replaced here by the colours of
// c.
QString styleSheetFor(const WindowColors& c)
{
    // Only the registration: ensureUiResources would call apply, which calls this function, while
    // the application's sheet is still empty, and so never end.
    registerUiResources();
    QFile file(QStringLiteral(":/quorvel/style.qss"));
    // A sheet that cannot be opened gives an empty string, which leaves the widgets to the palette
    // and the style.
    QString sheet = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    // Each name must match a placeholder's spelling exactly; a placeholder not listed here stays
    // in the sheet as it is. The window colour, inactiveRow, footerBottom and the header, bar,
    // page and status gradients are not in the table.
    const std::pair<const char*, QColor> names[] = {
        {"text", c.text},
        {"heading", c.heading},
        {"otherPage", c.otherPage},
        {"statusText", c.statusText},
        {"commandText", c.commandText},
        {"tagline", c.tagline},
        {"disabledText", c.disabledText},
        {"field", c.field},
        {"readOnlyField", c.readOnlyField},
        {"fieldBorder", c.fieldBorder},
        {"focusBorder", c.focusBorder},
        {"buttonTop", c.buttonTop},
        {"buttonBottom", c.buttonBottom},
        {"buttonHover", c.buttonHover},
        {"buttonPressed", c.buttonPressed},
        {"buttonBorder", c.buttonBorder},
        {"disabledBackground", c.disabledBackground},
        {"selection", c.selection},
        {"selectionText", c.selectionText},
        {"groupBorder", c.groupBorder},
        {"groupBackground", c.groupBackground},
        {"rule", c.rule},
        {"dialogTop", c.dialogTop},
        {"dialogBottom", c.dialogBottom},
    };
    for (const auto& [name, color] : names) {
        // name() drops the alpha, so it serves opaque colours only. The light heading becomes
        // "#cc0000", the light group background "rgba(255, 255, 255, 150)".
        const QString css = color.alpha() == 255 ? color.name()
                                                 : QStringLiteral("rgba(%1, %2, %3, %4)")
                                                       .arg(color.red())
                                                       .arg(color.green())
                                                       .arg(color.blue())
                                                       .arg(color.alpha());
        // The @ on both sides keeps "field" from matching inside "@fieldBorder@". The colours put
        // in contain no @, so the order of the table does not matter.
        sheet.replace(u'@' + QLatin1String(name) + u'@', css);
    }
    return sheet;
}

void apply(const WindowColors& colors)
{
    // Stored before the application is looked for, so current returns this set even without one.
    // colors may refer to this very object, as when ensureUiResources passes current(); the
    // assignment then changes nothing.
    applied() = colors;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app) {
        return;
    }
    // create returns null when there is no such style, and the present one then stays.
    // QApplication takes ownership of the new style.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        QApplication::setStyle(fusion);
    }
    QApplication::setPalette(paletteFor(colors));
    // A sheet that is not empty also tells ensureUiResources that the colours are applied, so it
    // will not apply them again.
    app->setStyleSheet(styleSheetFor(colors));
}

// The order of the arguments does not matter, as the lighter colour goes on top. Equal colours
// give 1, black on white 1.05 / 0.05 = 21, and the light set's text on white about 1.05 / 0.0644 =
// 16.3.
double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QList<TextOnBackground> textPairs(const WindowColors& c)
{
    // contrastRatio ignores alpha, so the group's background is first blended over the lower end
    // of the page's gradient.
    const QColor group = over(c.groupBackground, c.pageBottom);
    QList<TextOnBackground> pairs;
    for (const auto& [name, background] :
         {std::pair{"page", c.pageTop}, std::pair{"page bottom", c.pageBottom}, std::pair{"group", group},
          std::pair{"dialog", c.dialogTop}, std::pair{"dialog bottom", c.dialogBottom}}) {
        // The entry keeps only the pointer to the name, which is fine for string literals; a
        // temporary string's characters would be gone before the list is read.
        pairs.append({name, c.text, background});
        pairs.append({name, c.heading, background});
    }
    // Both ends of the gradient are listed, because text that reads well on one may not on the
    // other. Both entries carry the same name, so only the background tells them apart.
    for (const QColor& background : {c.headerTop, c.headerBottom}) {
        pairs.append({"header: shown page", c.heading, background});
        pairs.append({"header: other pages", c.otherPage, background});
        pairs.append({"header: tagline", c.tagline, background});
    }
    // disabledText and inactiveRow appear in no pair, so a check over this list does not cover
    // them. A new combination of text and background in the window has to be added here by hand.
    pairs.append({"heading bar", c.heading, c.barTop});
    pairs.append({"heading bar bottom", c.heading, c.barBottom});
    pairs.append({"status panel", c.statusText, c.statusTop});
    pairs.append({"status panel bottom", c.statusText, c.statusBottom});
    pairs.append({"field", c.text, c.field});
    pairs.append({"read-only field", c.text, c.readOnlyField});
    pairs.append({"button", c.text, c.buttonBottom});
    pairs.append({"button hovered", c.text, c.buttonHover});
    pairs.append({"button pressed", c.text, c.buttonPressed});
    pairs.append({"command button", c.commandText, c.buttonBottom});
    pairs.append({"command button hovered", c.commandText, c.buttonHover});
    pairs.append({"selection", c.selectionText, c.selection});
    pairs.append({"message box", c.commandText, c.dialogTop});
    pairs.append({"summary footer", c.text, c.footerBottom});
    return pairs;
}

} // namespace WindowTheme
