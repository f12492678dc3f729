#pragma once

#include <QColor>
#include <QWidget>

// A panel painted with a vertical colour gradient (top colour to bottom colour).
class GradientPanel : public QWidget
{
    Q_OBJECT
public:
    GradientPanel(const QColor& top, const QColor& bottom, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_top;
    QColor m_bottom;
};
