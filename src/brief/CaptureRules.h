#pragma once

#include <QString>

// The small rules that the capture sheet and the meeting recorder share.
namespace CaptureRules {

// The text without white space and line breaks at either end.
QString trimmed(const QString& text);
// The number of characters as the user sees them: a letter with its accents,
// or one emoji, counts once.
int perceivedLength(const QString& text);
// The text without the characters at either end that `blank` accepts.
QString withoutOuter(const QString& text, bool (*blank)(QChar));
// The paste box's guard: the length once only blanks and tabs are taken off
// both ends (line breaks stay).
int lengthWithoutOuterBlanks(const QString& text);

// A clock of whole seconds as "HH:MM:SS"; the hours take as many digits as they need.
QString clockText(qint64 seconds);
// The badge of a drafted project: the number of its tasks and " tasks", for every number.
QString taskCountText(qsizetype count);

} // namespace CaptureRules
