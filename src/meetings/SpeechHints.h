#pragma once

#include <QList>
#include <QStringList>

namespace SpeechHints {

// The vocabulary hints for speech recognition: the names of `groups`, in
// order, cleaned of angle brackets and line breaks, white space collapsed,
// cut to 100 characters, without empty names and without names already
// taken when letter case is ignored (the first one stays); at most `max`.
QStringList nameHints(const QList<QStringList>& groups, qsizetype max);

} // namespace SpeechHints
