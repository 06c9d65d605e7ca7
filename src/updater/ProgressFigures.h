#pragma once

#include "updater/Updater.h"

#include <QString>

// What the progress block of an installation shows for a phase: how many of
// the four steps (download, verification, preparation, installation) are
// reached, how full the bar is, and its two status lines.
namespace ProgressFigures {

// 0 while idle, 1 to 4 for the steps, 5 when finished.
int stepLevel(Updater::Phase phase);

// The bar's fill from 0 to 1: the download takes it from 5 % to 70 %.
double barFraction(Updater::Phase phase);

// The short status: the step, or the downloaded share in whole percent.
QString primaryLabel(Updater::Phase phase);

// The explanation under it; `secondsLeft` counts down to the restart.
QString secondaryLabel(Updater::Phase phase, const QString& toVersion, int secondsLeft);

} // namespace ProgressFigures
