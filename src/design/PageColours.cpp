#include "design/PageColours.h"

#include <QHash>
#include <QImage>
#include <QPainter>

#include <algorithm>

namespace {

struct Pixel
{
    int r;
    int g;
    int b;

    int max() const { return std::max({r, g, b}); }
    int min() const { return std::min({r, g, b}); }
    quint32 key(quint32 mask) const { return ((quint32(r) << 16) | (quint32(g) << 8) | quint32(b)) & mask; }
};

Pixel pixelAt(const PageBuffer& buffer, int x, int y)
{
    const auto* bytes =
        reinterpret_cast<const uchar*>(buffer.px.constData()) + 4 * (qsizetype(y) * buffer.w + x);
    return {bytes[0], bytes[1], bytes[2]};
}

using CountTable = QHash<quint32, int>;

// Counts the qualifying pixels of rows [from, to) into the table by their key.
template <typename Qualifies>
void countRows(CountTable& table, const PageBuffer& buffer, int from, int to, quint32 mask,
               Qualifies qualifies)
{
    from = std::max(from, 0);
    to = std::min(to, buffer.h);
    for (int y = from; y < to; ++y) {
        for (int x = 0; x < buffer.w; ++x) {
            const Pixel pixel = pixelAt(buffer, x, y);
            if (qualifies(pixel))
                ++table[pixel.key(mask)];
        }
    }
}

// The key with the highest count as "#RRGGBB"; among equal counts the lowest
// key, so the answer does not depend on the table's order.
std::optional<QString> mostFrequent(const CountTable& table)
{
    std::optional<std::pair<quint32, int>> best;
    for (auto entry = table.cbegin(); entry != table.cend(); ++entry) {
        if (!best || entry.value() > best->second ||
            (entry.value() == best->second && entry.key() < best->first))
            best = std::pair(entry.key(), entry.value());
    }
    if (!best)
        return std::nullopt;
    const quint32 key = best->first;
    return QString::asprintf("#%02X%02X%02X", (key >> 16) & 0xFF, (key >> 8) & 0xFF, key & 0xFF);
}

// A share of the rows in whole rows, at least 1 when the share rounds to nothing.
int bandRows(int h, int percent)
{
    return h * percent > 99 ? h * percent / 100 : 1;
}

} // namespace

namespace PageColours {

PageBuffer bufferOf(const QImage& page)
{
    QImage canvas(page.size(), QImage::Format_RGBA8888_Premultiplied);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.drawImage(0, 0, page);
    painter.end();

    PageBuffer buffer;
    buffer.w = canvas.width();
    buffer.h = canvas.height();
    const qsizetype rowBytes = qsizetype(4) * buffer.w;
    buffer.px.resize(rowBytes * buffer.h);
    for (int y = 0; y < buffer.h; ++y)
        std::copy_n(reinterpret_cast<const char*>(canvas.constScanLine(y)), rowBytes,
                    buffer.px.data() + rowBytes * y);
    return buffer;
}

std::optional<QString> accentOf(const PageBuffer& buffer)
{
    CountTable table;
    countRows(table, buffer, 0, buffer.h, 0xF0F0F0,
              [](const Pixel& p) { return p.max() >= 60 && p.min() <= 220 && p.max() - p.min() >= 50; });
    return mostFrequent(table);
}

std::optional<QString> paperOf(const PageBuffer& buffer)
{
    CountTable table;
    countRows(table, buffer, buffer.h * 25 / 100, buffer.h * 75 / 100, 0xF8F8F8,
              [](const Pixel& p) { return p.min() >= 200 && p.max() - p.min() <= 30; });
    return mostFrequent(table);
}

std::optional<QString> bannerOf(const PageBuffer& buffer)
{
    const int band = bandRows(buffer.h, 12);
    const auto dark = [](const Pixel& p) { return p.max() <= 80; };
    CountTable table;
    // Both bands go into one table: on a page of at most two bands the rows they share count twice.
    countRows(table, buffer, 0, band, 0xF8F8F8, dark);
    countRows(table, buffer, std::max(buffer.h - band, 0), buffer.h, 0xF8F8F8, dark);
    return mostFrequent(table);
}

std::optional<QString> inkOf(const PageBuffer& buffer)
{
    CountTable table;
    countRows(table, buffer, buffer.h * 25 / 100, buffer.h * 75 / 100, 0xFCFCFC,
              [](const Pixel& p) { return p.max() <= 60; });
    return mostFrequent(table);
}

bool isDarkHeader(const PageBuffer& buffer)
{
    const int band = std::min(bandRows(buffer.h, 14), buffer.h);
    if (qint64(buffer.w) * band < 1)
        return false;
    double sum = 0;
    for (int y = 0; y < band; ++y) {
        for (int x = 0; x < buffer.w; ++x) {
            const Pixel p = pixelAt(buffer, x, y);
            sum += (0.2126 * p.r + 0.7152 * p.g + 0.0722 * p.b) / 255;
        }
    }
    return sum / (double(buffer.w) * band) < 0.18;
}

} // namespace PageColours
