/*
 * Holds one QSvgRenderer per picture: load parses the resource into it, and render draws it afresh
 * into whatever bounds it gets.
 */
#include "Picture.h"

#include <QPainter>
#include <QSvgRenderer>

struct Picture::Renderer
{
    QSvgRenderer svg;
};

Picture::Picture() : m_renderer(std::make_unique<Renderer>()) {}

Picture::~Picture() = default;

bool Picture::load(const QString& resource)
{
    return m_renderer->svg.load(resource);
}

void Picture::render(QPainter* painter, const QRectF& bounds) const
{
    m_renderer->svg.render(painter, bounds);
}
