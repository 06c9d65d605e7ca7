#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

// Where the main window opens. Its frame is saved whenever it changes and
// restored at the next start, unless the screen it was on is gone.
namespace WindowFrame {

// A frame as saved, with the free area of the screen the window was on then
// (none in a frame saved before the area was kept).
struct Saved
{
    QRect frame;
    std::optional<QRect> screenArea;

    bool operator==(const Saved&) const = default;
    // Whether the window lay wholly on its screen's free area; a frame saved
    // without its area counts as one that did.
    bool wasWhollyOnItsScreen() const { return !screenArea || screenArea->contains(frame); }
};

inline constexpr QSize minimumContentSize{1080, 760};
inline constexpr QSize defaultSize{1280, 860};
// The size of a window brought back from a screen that is no longer there.
inline constexpr QSize fallbackSize{1200, 800};

// The user default that holds the saved frame.
inline constexpr auto savedFrameKey = "Vornelo.main";

// The frame to open with, on the free area it overlaps most: a window that
// lay wholly on its screen lies wholly on that area (moved in, and no larger
// than the area); one the user left partly off its screen stays where it was
// while it still touches the area. A frame that touches no screen's area
// gives way to 1,200 by 800 centred in `primaryArea`; without a saved frame,
// the default size centred there. The frame never asks for more than the
// area it opens on, and its top edge (the menu bar) lies inside that area.
// Without any screen the saved frame is kept as it is.
QRect restored(const std::optional<Saved>& saved, const QList<QRect>& screenAreas, const QRect& primaryArea);

// The saved frame and its screen's free area as stored text ("x y w h" and
// the area's four numbers), and back; none for text that is not a frame.
QString toText(const QRect& frame, const QRect& screenArea);
std::optional<Saved> fromText(const QString& text);

} // namespace WindowFrame
