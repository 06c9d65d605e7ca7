/*
 * Turns an update phase into the figures and texts of a progress display. Each function is a plain
 * mapping from the phase, with no state kept between calls, and the texts are looked up in the
 * current language each time. In the switches, the finished phase breaks out to the return at the
 * end, which also serves a value outside the enumeration.
 */
#include "updater/ProgressFigures.h"

#include "text/Loc.h"
#include "text/TextFill.h"
#include "text/UpdaterTexts.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace ProgressFigures {

namespace {

using Kind = Updater::Phase::Kind;

QString text(const QString& key)
{
    return updaterText(key, Loc::currentCode());
}

} // namespace

int stepLevel(Updater::Phase phase)
{
    switch (phase.kind) {
    case Kind::idle:
        return 0;
    case Kind::downloading:
        return 1;
    case Kind::verifying:
        return 2;
    case Kind::staging:
        return 3;
    case Kind::installing:
        return 4;
    case Kind::finished:
        break;
    }
    return 5;
}

double barFraction(Updater::Phase phase)
{
    switch (phase.kind) {
    case Kind::idle:
        return 0;
    case Kind::downloading:
        // The fraction is expected to run from 0 to 1; half a download gives 0.05 + 0.65 * 0.5 =
        // 0.375. The later phases have fixed values, since only the download's fraction is used
        // here.
        return 0.05 + 0.65 * phase.fraction;
    case Kind::verifying:
        return 0.78;
    case Kind::staging:
        return 0.88;
    case Kind::installing:
        return 0.97;
    case Kind::finished:
        break;
    }
    return 1.0;
}

QString primaryLabel(Updater::Phase phase)
{
    switch (phase.kind) {
    case Kind::idle:
        return text(u"starting"_s);
    case Kind::downloading:
        // This must come before the percentage, which rounds to the nearest whole number: 0.456
        // shows 46, and 0.995 up to just under 0.999 shows 100 while the download still runs.
        if (phase.fraction >= 0.999)
            return text(u"downloadDone"_s);
        return TextFill::braces(text(u"downloading"_s),
                                {{u"n"_s, QString::number(std::llround(phase.fraction * 100))}});
    case Kind::verifying:
        return text(u"verifying"_s);
    case Kind::staging:
        return text(u"staging"_s);
    case Kind::installing:
        return text(u"installing"_s);
    case Kind::finished:
        break;
    }
    return text(u"finished"_s);
}

QString secondaryLabel(Updater::Phase phase, const QString& toVersion, int secondsLeft)
{
    switch (phase.kind) {
    // Idle shares the download's explanation, although primaryLabel gives it a text of its own.
    case Kind::idle:
    case Kind::downloading:
        return TextFill::braces(text(u"fetching"_s), {{u"version"_s, toVersion}});
    case Kind::verifying:
        return text(u"verifyingDetail"_s);
    case Kind::staging:
        return text(u"stagingDetail"_s);
    case Kind::installing:
        return TextFill::braces(text(u"installingDetail"_s), {{u"version"_s, toVersion}});
    case Kind::finished:
        break;
    }
    // Only the finished phase gets here, so `secondsLeft` is ignored in the others. Zero and
    // negative values both mean that the restart is under way.
    if (secondsLeft < 1)
        return text(u"restarting"_s);
    // One second has a text of its own, as the counted text takes a number.
    if (secondsLeft == 1)
        return text(u"restartInOne"_s);
    return TextFill::braces(text(u"restartIn"_s), {{u"n"_s, QString::number(secondsLeft)}});
}

} // namespace ProgressFigures
