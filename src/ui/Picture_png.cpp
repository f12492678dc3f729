#include "Picture.h"

#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>

// The PNG renderings are made from the SVGs when the program is built (tools/render-pictures.cpp), named
// ":/quorvel/png/NAME-SIDE.png" after the longer side in pixels.

namespace {
constexpr int RenderedSides[] = {32, 64, 128, 256};
}

// Outside any namespace: Q_INIT_RESOURCE declares the resource's function where it is used.
static void registerRenderings()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(quorvel_png);
        return true;
    }();
    (void)registered;
}

struct Picture::Renderer
{
    QList<QImage> renderings; // smallest first
};

Picture::Picture() : m_renderer(std::make_unique<Renderer>()) {}

Picture::~Picture() = default;

bool Picture::load(const QString& resource)
{
    registerRenderings();
    QList<QImage>& renderings = m_renderer->renderings;
    renderings.clear();
    const QString name = QFileInfo(resource).completeBaseName();
    for (const int side : RenderedSides) {
        QImage image(QStringLiteral(":/quorvel/png/%1-%2.png").arg(name).arg(side));
        if (!image.isNull()) {
            renderings.append(image);
        }
    }
    return !renderings.isEmpty();
}

void Picture::render(QPainter* painter, const QRectF& bounds) const
{
    const QList<QImage>& renderings = m_renderer->renderings;
    if (renderings.isEmpty()) {
        return;
    }
    // The smallest rendering at least as wide as the device pixels it covers, so that it is only ever
    // scaled down, where smooth scaling stays sharp.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const qreal wanted = bounds.width() * ratio;
    const auto fits = std::find_if(renderings.cbegin(), renderings.cend(),
                                   [wanted](const QImage& image) { return image.width() >= wanted; });
    const QImage& image = fits == renderings.cend() ? renderings.last() : *fits;
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(bounds, image);
    painter->restore();
}
