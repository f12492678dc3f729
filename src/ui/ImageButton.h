#pragma once

#include "Picture.h"

#include <QAbstractButton>

// A navigation button drawn from pictures: a frame for each of its five states (normal, highlighted
// under the mouse, pressed, pressed while held down, disabled) with the page's icon on top.
class ImageButton : public QAbstractButton
{
    Q_OBJECT
public:
    enum class State
    {
        Normal,
        Highlighted,
        Pressed,
        PressedDown,
        Disabled
    };

    ImageButton(const QString& iconResource, QWidget* parent = nullptr);

    // The state the button is drawn in right now.
    State visualState() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Picture m_icon;
    Picture m_frames[5];
    bool m_hovered = false;
};
