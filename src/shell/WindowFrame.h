#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

// Where the main window opens. Its frame is saved whenever it changes and
// restored at the next start, unless the screen it was on is gone.
namespace WindowFrame {

inline constexpr QSize minimumContentSize{1080, 760};
inline constexpr QSize defaultSize{1280, 860};
// The size of a window brought back from a screen that is no longer there.
inline constexpr QSize fallbackSize{1200, 800};

// The user default that holds the saved frame.
inline constexpr auto savedFrameKey = "Vornelo.main";

// The frame to open with: `saved` while it still touches the free area of
// one of the screens, even partly off it; otherwise 1,200 by 800 centred in
// `primaryArea`. Without a saved frame, the default size centred there. The
// frame never asks for more than the area it opens on, and its top edge (the
// menu bar) lies inside that area. Without any screen the saved frame is kept
// as it is.
QRect restored(const std::optional<QRect>& saved, const QList<QRect>& screenAreas, const QRect& primaryArea);

// The saved frame as stored text, and back; none for text that is not a frame.
QString toText(const QRect& frame);
std::optional<QRect> fromText(const QString& text);

} // namespace WindowFrame
