/*
 * Makes sure the resources are registered before loading the drawing, then renders it into the
 * whole widget rectangle on each paint.
 */
#include "SvgPicture.h"

#include "UiResources.h"

#include <QPainter>

SvgPicture::SvgPicture(const QString& resource, const QSize& size, QWidget* parent) : QWidget(parent)
{
    ensureUiResources();
    m_renderer.load(resource);
    setFixedSize(size);
}

void SvgPicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_renderer.render(&painter, QRectF(rect()));
}
