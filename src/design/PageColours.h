#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QImage;

// The first page of a PDF drawn over opaque white: RGBA bytes, 8 bits each,
// rows top to bottom without padding, the pixel (x, y) at 4 × (y × w + x).
struct PageBuffer
{
    QByteArray px;
    int w = 0;
    int h = 0;

    bool operator==(const PageBuffer&) const = default;
};

// The colours of an old invoice, read from a small picture of its first
// page: the most frequent pixel of each kind, as "#RRGGBB" of its bucket's
// lowest colour. The reading process draws the page (at `smallSide` for the
// accent and the header, `largeSide` for the rest); none keeps state.
namespace PageColours {

inline constexpr int smallSide = 200;
inline constexpr int largeSide = 300;

// A drawn page over opaque white, as the measurements read it.
PageBuffer bufferOf(const QImage& page);

// Clearly coloured pixels that are neither very dark nor very light, all rows (buckets of 16).
std::optional<QString> accentOf(const PageBuffer& buffer);
// Light, nearly grey pixels of the middle half of the rows (buckets of 8).
std::optional<QString> paperOf(const PageBuffer& buffer);
// Dark pixels of the bands of 12 % of the rows at both ends (buckets of 8).
std::optional<QString> bannerOf(const PageBuffer& buffer);
// Very dark pixels of the middle half of the rows (buckets of 4).
std::optional<QString> inkOf(const PageBuffer& buffer);
// Whether the mean luminance of the top 14 % of the rows is below 0.18.
bool isDarkHeader(const PageBuffer& buffer);

} // namespace PageColours
