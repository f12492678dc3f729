// Renders the window's SVG pictures as PNG files for a build whose Qt has no Qt Svg (the Windows
// build), with the same renderer the Linux window draws them with:
//   render-pictures OUT_FOLDER PICTURE.svg...
// writes OUT_FOLDER/NAME-SIDE.png for every side of Picture_png.cpp (the longer side in pixels, the
// shorter one in proportion), OUT_FOLDER/quorvel_png.qrc listing them under ":/quorvel/png", and
// OUT_FOLDER/quorvel.ico, the program's icon, from the picture named logo.svg.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>

#include <cstdio>

namespace {

QImage rendered(QSvgRenderer& renderer, int side)
{
    const QSizeF natural = renderer.defaultSize();
    const qreal scale = side / qMax(natural.width(), natural.height());
    QImage image((natural * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    return image;
}

template <typename T> void append(QByteArray& bytes, T value)
{
    value = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// An icon file whose images are PNG data, which Windows reads since Vista: a directory of one entry
// per size, then the images.
QByteArray iconFile(QSvgRenderer& renderer)
{
    const int sides[] = {16, 24, 32, 48, 64, 128, 256};
    QList<QByteArray> images;
    for (const int side : sides) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        rendered(renderer, side).save(&buffer, "PNG");
        images.append(png);
    }
    QByteArray icon;
    append<quint16>(icon, 0);
    append<quint16>(icon, 1); // an icon, not a cursor
    append<quint16>(icon, quint16(images.size()));
    quint32 offset = quint32(6 + 16 * images.size());
    for (qsizetype i = 0; i < images.size(); ++i) {
        const quint8 side = sides[i] >= 256 ? 0 : quint8(sides[i]); // 0 stands for 256
        append<quint8>(icon, side);
        append<quint8>(icon, side);
        append<quint8>(icon, 0); // no palette
        append<quint8>(icon, 0);
        append<quint16>(icon, 1);  // colour planes
        append<quint16>(icon, 32); // bits per pixel
        append<quint32>(icon, quint32(images[i].size()));
        append<quint32>(icon, offset);
        offset += quint32(images[i].size());
    }
    for (const QByteArray& image : images) {
        icon += image;
    }
    return icon;
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush()) {
        return true;
    }
    std::fprintf(stderr, "render-pictures: cannot write %s\n", qPrintable(path));
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: render-pictures OUT_FOLDER PICTURE.svg...\n");
        return 2;
    }
    const QDir out(arguments.first());
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "render-pictures: cannot make %s\n", qPrintable(out.path()));
        return 1;
    }
    QByteArray resources = "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n  <qresource prefix=\"/quorvel/png\">\n";
    for (const QString& svg : arguments.mid(1)) {
        QSvgRenderer renderer(svg);
        if (!renderer.isValid()) {
            std::fprintf(stderr, "render-pictures: %s is no SVG picture Qt can draw\n", qPrintable(svg));
            return 1;
        }
        if (QFileInfo(svg).fileName() == QLatin1String("logo.svg") &&
            !writeFile(out.filePath(QStringLiteral("quorvel.ico")), iconFile(renderer))) {
            return 1;
        }
        for (const int side : {32, 64, 128, 256}) {
            const QImage image = rendered(renderer, side);
            const QString name = QFileInfo(svg).completeBaseName() + QStringLiteral("-%1.png").arg(side);
            if (!image.save(out.filePath(name), "PNG")) {
                std::fprintf(stderr, "render-pictures: cannot write %s\n", qPrintable(out.filePath(name)));
                return 1;
            }
            resources += "    <file>" + name.toUtf8() + "</file>\n";
        }
    }
    resources += "  </qresource>\n</RCC>\n";
    return writeFile(out.filePath(QStringLiteral("quorvel_png.qrc")), resources) ? 0 : 1;
}
