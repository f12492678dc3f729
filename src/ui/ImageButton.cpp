/*
 * Draws a checkable button from a frame picture and an icon. visualState() derives the look from
 * the enabled, down, checked and hover flags at each paint, so no separate state can go stale. The
 * enter and leave events keep the hover flag and ask for a repaint.
 */
#include "ImageButton.h"

#include "UiResources.h"
#include "WindowColors.h"

#include <QPainter>
#include <QPen>

namespace {
// In the order of State, whose value is the index into the loaded frames.
const char* const FrameResources[] = {":/quorvel/frame-normal.svg", ":/quorvel/frame-hover.svg",
                                      ":/quorvel/frame-pressed.svg", ":/quorvel/frame-down.svg",
                                      ":/quorvel/frame-disabled.svg"};
}

ImageButton::ImageButton(const QString& iconResource, QWidget* parent) : QAbstractButton(parent)
{
    ensureUiResources();
    m_icon.load(iconResource);
    for (int i = 0; i < 5; ++i) {
        m_frames[i].load(QString::fromLatin1(FrameResources[i]));
    }
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(sizeHint());
}

QSize ImageButton::sizeHint() const
{
    return {84, 84};
}

ImageButton::State ImageButton::visualState() const
{
    if (!isEnabled()) {
        return State::Disabled;
    }
    // Tested before the checked state, so a checked button held down shows PressedDown, not
    // Pressed.
    if (isDown()) {
        return State::PressedDown;
    }
    if (isChecked()) {
        return State::Pressed;
    }
    return m_hovered ? State::Highlighted : State::Normal;
}

void ImageButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const State state = visualState();
    m_frames[static_cast<int>(state)].render(&painter, QRectF(rect()));
    // At the fixed width of 84 the inset is 13.44, which leaves the icon a square of 57.12.
    const qreal inset = width() * 0.16;
    QRectF iconRect = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    if (state == State::Pressed || state == State::PressedDown) {
        iconRect.translate(1, 1);
    }
    if (state == State::Disabled) {
        // Set after the frame is drawn, so only the icon fades.
        painter.setOpacity(0.35);
    }
    m_icon.render(&painter, iconRect);
    if (hasFocus()) {
        // Keyboard focus: a dotted ring inside the frame, as other buttons show theirs.
        painter.setOpacity(1.0);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(WindowTheme::current().focusBorder, 1.5, Qt::DotLine));
        painter.drawRoundedRect(QRectF(rect()).adjusted(5, 5, -5, -5), 8, 8);
    }
}

void ImageButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ImageButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}
