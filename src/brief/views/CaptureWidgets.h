#pragma once

#include "platform/icons/Symbols.h"
#include "ui/Theme.h"

class MeetingRecorder;
class QLabel;
class QLayout;
class QPushButton;
class QWidget;

// The small pieces the capture sheet and the meeting recorder draw alike.
namespace CaptureWidgets {

// Text from the user, the AI or the server: always plain, never markup.
QLabel* plainLabel(const QString& text, const QFont& font, const ThemeColor& color, bool wrap = false);
// An 11-point semibold upper-case caption in the muted colour.
QLabel* caption(const QString& text);
// A pill with a count in bold 10 points on the recessed surface.
QLabel* countBadge(const QString& text);
// A ghost-style button with a symbol; its accessible name is its text.
QPushButton* ghostButton(const QString& text, SymbolName symbol);
// A tinted card with the warning triangle and one line of text; `name` is its accessible name.
QWidget* warningBanner(const QString& text, const QString& name);

// Paints `sheet` and its scrolling `content` on the warm surface colour.
void warmGround(QWidget* sheet, QWidget* content);
// A tinted card with a symbol beside a title over a muted text.
QWidget* noticeCard(SymbolName symbol, const QString& title, const QString& text);
// The row of buttons that transcribe the audio a failed transcription kept
// once more, or throw it away.
QWidget* keptAudioButtons(MeetingRecorder& recorder);

// Empties a layout that is rebuilt, nested layouts included. Its widgets go
// later: one of them may be the button whose click got us here.
void clear(QLayout* layout);

} // namespace CaptureWidgets
