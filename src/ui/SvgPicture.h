#pragma once

#include "Picture.h"

#include <QWidget>

// A picture drawn from an SVG resource at its widget's size (see Picture for where Qt Svg is missing).
class SvgPicture : public QWidget
{
    Q_OBJECT
public:
    SvgPicture(const QString& resource, const QSize& size, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Picture m_renderer;
};
