#pragma once

#include "meetings/WavAudio.h"

#include <QString>
#include <QStringList>

// Test audio: sentences spoken by espeak-ng and stretches of silence, in the
// recogniser's 16 kHz mono layout.
namespace SpokenAudio {

// `text` spoken in US English (by a voice the recogniser hears well); fails the calling test when espeak-ng
// cannot speak.
PcmAudio speech(const QString& text);
PcmAudio silence(double seconds);
PcmAudio joined(const QList<PcmAudio>& parts);

// The share of `expected`'s words that `heard` misses or gets wrong: the
// word error rate, by edit distance over lower-case words.
double wordErrorRate(const QString& expected, const QString& heard);

} // namespace SpokenAudio
