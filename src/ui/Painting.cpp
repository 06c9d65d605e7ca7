#include "Painting.h"

#include <QByteArray>
#include <QCache>
#include <QImage>
#include <QList>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Where a continuous corner of radius 1 starts its curve along each edge.
constexpr qreal cornerReach = 1.52866483;

// One pass of a box blur over premultiplied ARGB rows (or columns).
void boxBlurLine(uchar* start, int count, int stride, int radius, std::vector<int>& line)
{
    line.assign(size_t(count) * 4, 0);
    for (int i = 0; i < count; ++i) {
        for (int c = 0; c < 4; ++c) {
            line[size_t(i) * 4 + c] = start[size_t(i) * stride + c];
        }
    }
    const int window = 2 * radius + 1;
    for (int c = 0; c < 4; ++c) {
        int sum = 0;
        for (int i = -radius; i <= radius; ++i) {
            if (i >= 0 && i < count) {
                sum += line[size_t(i) * 4 + c];
            }
        }
        for (int i = 0; i < count; ++i) {
            start[size_t(i) * stride + c] = uchar(sum / window);
            const int leaving = i - radius;
            const int entering = i + radius + 1;
            if (leaving >= 0) {
                sum -= line[size_t(leaving) * 4 + c];
            }
            if (entering < count) {
                sum += line[size_t(entering) * 4 + c];
            }
        }
    }
}

// Three box blurs approximate a Gaussian of the given standard deviation.
void blur(QImage& image, qreal sigma)
{
    const int radius = std::max(1, int(std::lround(sigma * 0.94)));
    std::vector<int> line;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < image.height(); ++y) {
            boxBlurLine(image.scanLine(y), image.width(), 4, radius, line);
        }
        for (int x = 0; x < image.width(); ++x) {
            boxBlurLine(image.bits() + size_t(x) * 4, image.height(), int(image.bytesPerLine()), radius,
                        line);
        }
    }
}

// The blurred pictures kept, all together; a card of a large window takes a few MiB.
constexpr qsizetype shadowCacheBytes = 32 * 1024 * 1024;

// What a shadow's picture depends on: the shape as seen from the picture's
// corner, the colour, the blur and the scale.
QByteArray shadowKey(const QPainterPath& shape, const QPointF& corner, const QColor& color, qreal radius,
                     qreal scale)
{
    QByteArray key;
    key.reserve(int(sizeof(qreal)) * (3 + 2 * shape.elementCount()) + int(sizeof(QRgb)));
    const auto add = [&key](const auto& value) {
        key.append(reinterpret_cast<const char*>(&value), sizeof(value));
    };
    add(color.rgba());
    add(radius);
    add(scale);
    for (int i = 0; i < shape.elementCount(); ++i) {
        const QPainterPath::Element element = shape.elementAt(i);
        add(element.x - corner.x());
        add(element.y - corner.y());
        add(element.type);
    }
    return key;
}

QImage shadowPicture(const QPainterPath& shape, const QRectF& area, const QSize& pixels, const QColor& color,
                     qreal radius, qreal scale)
{
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter shadowPainter(&image);
        shadowPainter.setRenderHint(QPainter::Antialiasing);
        shadowPainter.scale(scale, scale);
        shadowPainter.translate(-area.topLeft());
        shadowPainter.fillPath(shape, color);
    }
    // The blur radius of the design counts as two standard deviations.
    if (radius > 0) {
        blur(image, radius / 2 * scale);
    }
    return image;
}

// The shadow picture, blurred once: blurring costs far more than drawing,
// and a window repaints the same shadows whenever something above them
// changes.
QImage cachedShadow(const QPainterPath& shape, const QRectF& area, const QSize& pixels, const QColor& color,
                    qreal radius, qreal scale)
{
    static QCache<QByteArray, QImage> shadows(shadowCacheBytes);
    const QByteArray key = shadowKey(shape, area.topLeft(), color, radius, scale);
    if (const QImage* kept = shadows.object(key))
        return *kept;
    auto picture = std::make_unique<QImage>(shadowPicture(shape, area, pixels, color, radius, scale));
    const QImage made = *picture;
    const qsizetype bytes = picture->sizeInBytes();
    // A picture larger than the whole cache is refused (and deleted) by it.
    shadows.insert(key, picture.release(), bytes);
    return made;
}

} // namespace

namespace Painting {

QPainterPath roundedRect(const QRectF& rect, qreal radius)
{
    const qreal r = std::min(radius, std::min(rect.width(), rect.height()) / 2);
    QPainterPath path;
    path.addRoundedRect(rect, r, r);
    return path;
}

QPainterPath continuousRoundedRect(const QRectF& rect, qreal radius)
{
    const qreal limit = std::min(rect.width(), rect.height()) / 2;
    const qreal r = std::min(radius, limit);
    if (r <= 0 || r * cornerReach > limit) {
        return roundedRect(rect, r);
    }
    const qreal left = rect.left();
    const qreal top = rect.top();
    const qreal right = rect.right();
    const qreal bottom = rect.bottom();
    // One corner, drawn from the end of the edge before it; dx and dy point
    // from the corner into the rectangle along that edge and the next.
    auto corner = [&](QPainterPath& path, QPointF at, QPointF alongIn, QPointF alongOut) {
        auto point = [&](qreal a, qreal b) { return at + alongIn * a + alongOut * b; };
        path.lineTo(point(cornerReach * r, 0));
        path.cubicTo(point(1.08849323 * r, 0), point(0.86840689 * r, 0),
                     point(0.66993427 * r, 0.06549600 * r));
        path.lineTo(point(0.63149399 * r, 0.07491100 * r));
        path.cubicTo(point(0.37282392 * r, 0.16905899 * r), point(0.16906013 * r, 0.37282401 * r),
                     point(0.07491176 * r, 0.63149399 * r));
        path.lineTo(point(0.06549569 * r, 0.66993396 * r));
        path.cubicTo(point(0, 0.86840701 * r), point(0, 1.08849299 * r), point(0, cornerReach * r));
    };
    QPainterPath path;
    path.moveTo(left + cornerReach * r, top);
    corner(path, {right, top}, {-1, 0}, {0, 1});
    corner(path, {right, bottom}, {0, -1}, {-1, 0});
    corner(path, {left, bottom}, {1, 0}, {0, -1});
    corner(path, {left, top}, {0, 1}, {1, 0});
    path.closeSubpath();
    return path;
}

void paintRoundedRectShadow(QPainter& painter, const QRectF& rect, qreal cornerRadius, const QColor& color,
                            qreal radius, const QPointF& offset)
{
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const qreal scale = ratio * std::max(std::abs(painter.transform().m11()), 1e-3);
    // How far from each side the corners and the blur reach into the shadow
    // (in whole pixels): between them, every row (and column) of it is alike.
    const qreal pad = radius * 1.5;
    const qreal cut = std::ceil((pad + cornerRadius + 2 * radius + 1) * scale) / scale;
    const QSizeF least(std::min(rect.width(), 2 * (cut - pad) + 4),
                       std::min(rect.height(), 2 * (cut - pad) + 4));
    if (color.alpha() == 0 || rect.isEmpty() || least == rect.size()) {
        paintShadow(painter, roundedRect(rect, cornerRadius), color, radius, offset);
        return;
    }
    // The shadow of the rectangle made as small as its corners allow, cut in
    // nine: its corners drawn as they are, its edges and middle stretched.
    const QRectF area(QPointF(), least + QSizeF(2 * pad, 2 * pad));
    const QSize pixels(int(std::ceil(area.width() * scale)), int(std::ceil(area.height() * scale)));
    const QImage picture = cachedShadow(roundedRect(QRectF(QPointF(pad, pad), least), cornerRadius), area,
                                        pixels, color, radius, scale);
    const QRectF whole = rect.adjusted(-pad, -pad, pad, pad).translated(offset);
    // Each side's pieces: (target start, target end, source start, source end), in logical pixels.
    const auto pieces = [cut](qreal target, qreal source) {
        if (target == source)
            return QList<std::array<qreal, 4>>{{0, target, 0, source}};
        return QList<std::array<qreal, 4>>{{0, cut, 0, cut},
                                           {cut, target - cut, cut, source - cut},
                                           {target - cut, target, source - cut, source}};
    };
    for (const std::array<qreal, 4>& across : pieces(whole.width(), area.width())) {
        for (const std::array<qreal, 4>& down : pieces(whole.height(), area.height())) {
            const QRectF target(whole.left() + across[0], whole.top() + down[0], across[1] - across[0],
                                down[1] - down[0]);
            const QRectF source(across[2] * scale, down[2] * scale, (across[3] - across[2]) * scale,
                                (down[3] - down[2]) * scale);
            painter.drawImage(target, picture, source);
        }
    }
}

QMarginsF shadowMargins(qreal radius, const QPointF& offset)
{
    return QMarginsF(std::max(0.0, radius - offset.x()), std::max(0.0, radius - offset.y()),
                     std::max(0.0, radius + offset.x()), std::max(0.0, radius + offset.y()));
}

void paintShadow(QPainter& painter, const QPainterPath& shape, const QColor& color, qreal radius,
                 const QPointF& offset)
{
    if (color.alpha() == 0 || shape.isEmpty()) {
        return;
    }
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const qreal scale = ratio * std::max(std::abs(painter.transform().m11()), 1e-3);
    const QRectF area =
        shape.boundingRect().adjusted(-radius * 1.5, -radius * 1.5, radius * 1.5, radius * 1.5);
    const QSize pixels(int(std::ceil(area.width() * scale)), int(std::ceil(area.height() * scale)));
    if (pixels.isEmpty()) {
        return;
    }
    const QRectF target(area.topLeft() + offset, area.size());
    painter.drawImage(target, cachedShadow(shape, area, pixels, color, radius, scale));
}

} // namespace Painting
