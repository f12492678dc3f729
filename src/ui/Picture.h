#pragma once

#include <QRectF>
#include <QString>

#include <memory>

class QPainter;

// One of the window's pictures, drawn at any size. Where Qt Svg is built (Linux) it is drawn from the
// SVG resource and sharp at every screen scaling; where it is not (the Windows build, whose Qt comes
// without it), from PNG renderings of the same SVG at several sizes, the nearest larger one scaled down.
class Picture
{
public:
    Picture();
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // resource is the SVG's resource path (":/quorvel/NAME.svg"). False when there is no such picture.
    bool load(const QString& resource);
    void render(QPainter* painter, const QRectF& bounds) const;

private:
    struct Renderer; // one per form (Picture_svg.cpp, Picture_png.cpp)
    std::unique_ptr<Renderer> m_renderer;
};
