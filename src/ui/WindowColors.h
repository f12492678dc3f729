#pragma once

#include <QColor>
#include <QList>
#include <QPalette>
#include <QString>

// The window's one set of colours. Every control's text and its background come from the same set, so
// a dark desktop never meets light text on a light field or dark text on a dark one. Two sets: the
// program's white and pale red, and a dark one for a dark desktop.
struct WindowColors
{
    bool dark = false;

    QColor text;        // labels, fields, buttons
    QColor heading;     // page heading, group captions, the shown page's navigation caption
    QColor otherPage;   // navigation captions of the pages not shown
    QColor statusText;  // the status panel's text
    QColor commandText; // the My Projects buttons, the Go! buttons
    QColor tagline;
    QColor disabledText; // controls that cannot be used (not held to the contrast rule)
    QColor inactiveRow;  // the Summary's rows that will not be used

    QColor window;
    QColor field; // text fields, lists, spin boxes, drop-downs
    QColor readOnlyField;
    QColor fieldBorder;
    QColor focusBorder;
    QColor buttonTop, buttonBottom, buttonHover, buttonPressed, buttonBorder;
    QColor disabledBackground;
    QColor selection, selectionText;
    QColor groupBorder, groupBackground;
    QColor rule;

    // The panels' gradients, top to bottom.
    QColor headerTop, headerBottom;
    QColor barTop, barBottom;
    QColor pageTop, pageBottom;
    QColor statusTop, statusBottom;
    QColor dialogTop, dialogBottom;
    QColor footerBottom;
};

namespace WindowTheme {

const WindowColors& light();
const WindowColors& dark();

// Whether the desktop is dark: QUORVEL_COLOR_SCHEME=dark or light when set (for screenshots), else
// the platform's colour scheme where Qt tells it, else the lightness of the desktop's window colour
// (or GTK_THEME naming a dark variant). Asked before the window sets its own palette.
bool desktopIsDark();

// The set in use: chosen once from the desktop, or as applied last.
const WindowColors& current();

// Makes colours the application's: its palette (every role, in every colour group), the Fusion
// style (which draws check marks and radio buttons from the palette), and the style sheet.
void apply(const WindowColors& colors);

QPalette paletteFor(const WindowColors& colors);
QString styleSheetFor(const WindowColors& colors);

// WCAG 2 contrast ratio of two opaque colours, 1 to 21.
double contrastRatio(const QColor& a, const QColor& b);

// Every text colour the window draws on each background it draws it on, named for a test's message.
struct TextOnBackground
{
    const char* what;
    QColor text;
    QColor background;
};
QList<TextOnBackground> textPairs(const WindowColors& colors);

} // namespace WindowTheme
