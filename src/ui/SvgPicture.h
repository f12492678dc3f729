#pragma once

#include <QSvgRenderer>
#include <QWidget>

// A picture drawn from an SVG resource at its widget's size, sharp at any screen scaling.
class SvgPicture : public QWidget
{
    Q_OBJECT
public:
    SvgPicture(const QString& resource, const QSize& size, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSvgRenderer m_renderer;
};
