// What the shell decides without drawing: where the main window opens, the
// appearance setting's migration and cycle, and the task list's keyboard
// cursor.
#include "shell/AppearanceSetting.h"
#include "shell/WindowFrame.h"
#include "support/TestMain.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

using ShellLogicOptionalText = std::optional<QString>;
using SavedFrame = std::optional<WindowFrame::Saved>;

namespace {

// A frame saved before the screen's area was kept with it.
SavedFrame frameAlone(const QRect& frame)
{
    // With no screen area, restoring can only judge the frame against the screens attached now.
    // The 1280x720 row that uses it expects the frame to be pulled wholly onto the screen.
    return WindowFrame::Saved{frame, std::nullopt};
}

SavedFrame frameOn(const QRect& frame, const QRect& screenArea)
{
    return WindowFrame::Saved{frame, screenArea};
}

} // namespace

// Each test reads its rows from the function of the same name ending in _data. Everything is
// checked as plain values, rectangles, texts and settings files, so no window is opened and no
// real screen matters.
class ShellLogicTest : public QObject
{
    Q_OBJECT

private slots:
    void restoredFrame_data();
    void restoredFrame();
    void frameText_data();
    void frameText();
    void appearanceMigration_data();
    void appearanceMigration();
    void appearanceCycle_data();
    void appearanceCycle();

private:
    // Holds one settings file per migration row. QTemporaryDir deletes the folder with the test
    // object, so nothing is left for a later run to read.
    QTemporaryDir m_folder;
};

// The rows fix three rules: a frame that touches no screen is replaced by a centred one, a frame
// too large is cut to the free area, and a frame saved wholly on its screen comes back wholly on a
// screen.
void ShellLogicTest::restoredFrame_data()
{
    QTest::addColumn<SavedFrame>("saved");
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QRect>("expected");

    const QRect laptop(0, 0, 1920, 1080);
    const QRect rightMonitor(1920, 0, 2560, 1440);
    // 1200 x 800 centred on the laptop: (1920 - 1200) / 2 = 360 and (1080 - 800) / 2 = 140. It
    // replaces a lost frame, whereas a first launch gets 1280 x 860.
    const QRect centredFallback(360, 140, 1200, 800);
    QTest::newRow("inside the screen")
        << frameOn(QRect(100, 80, 1280, 860), laptop) << QList{laptop} << QRect(100, 80, 1280, 860);
    // It already hung over the edge when saved, 1500 + 1280 = 2780 against 1920, so that placement
    // is kept and not pulled in.
    QTest::newRow("left partly off the screen stays while it touches it")
        << frameOn(QRect(1500, 600, 1280, 860), laptop) << QList{laptop} << QRect(1500, 600, 1280, 860);
    QTest::newRow("on a second screen that is attached")
        << frameOn(QRect(2200, 100, 1280, 860), rightMonitor) << QList{laptop, rightMonitor}
        << QRect(2200, 100, 1280, 860);
    QTest::newRow("on a screen that is gone")
        << frameOn(QRect(2200, 100, 1280, 860), rightMonitor) << QList{laptop} << centredFallback;
    // The laptop's last pixel is (1919, 1079), so a frame starting at (1920, 1080) shares none
    // with it and counts as lost.
    QTest::newRow("just past the corner")
        << frameOn(QRect(1920, 1080, 800, 600), laptop) << QList{laptop} << centredFallback;
    QTest::newRow("nothing saved") << SavedFrame() << QList{laptop} << QRect(320, 110, 1280, 860);
    // A laptop of 1366 x 768 with a panel at its top: the frame never asks
    // for more than the free area, and its top (the menu bar) lies inside it.
    const QRect smallLaptop(0, 28, 1366, 740);
    // The width fits and is centred, (1366 - 1280) / 2 = 43. The height of 860 is cut to the free
    // 740, which puts the top at 28, just below the panel.
    QTest::newRow("nothing saved, on a small screen")
        << SavedFrame() << QList{smallLaptop} << QRect(43, 28, 1280, 740);
    QTest::newRow("on a screen that is gone, the fallback on a small screen")
        << frameOn(QRect(2200, 100, 1280, 860), rightMonitor) << QList{smallLaptop}
        << QRect(83, 28, 1200, 740);
    QTest::newRow("saved with its top above the free area")
        << frameAlone(QRect(43, -46, 1280, 860)) << QList{smallLaptop} << QRect(43, 28, 1280, 740);
    // The frame overlaps both screens, and is cut to the one it covers most and starts on.
    QTest::newRow("saved larger than the screen it is on")
        << frameAlone(QRect(0, 0, 2400, 1400)) << QList{laptop, rightMonitor} << QRect(0, 0, 1920, 1080);
    // With no screens there is nothing to measure against, so even a far-off frame comes back
    // unchanged and the primary area is not used.
    QTest::newRow("no screens keep the saved frame")
        << frameOn(QRect(5000, 5000, 1280, 860), laptop) << QList<QRect>() << QRect(5000, 5000, 1280, 860);

    // Saved wholly on a larger screen, opened on a smaller one: wholly on it.
    const QRect wxga(0, 0, 1366, 768);
    const QRect hd(0, 0, 1280, 720);
    const QRect hdPanel(0, 0, 1280, 690);
    const QRect fullHd(0, 0, 1920, 1080);
    // Its right edge is 86 + 1280 = 1366, exactly that of the larger screen, so it counts as
    // wholly on it.
    const QRect onWxga(86, 24, 1280, 700);
    // The full width forces the left to 0, and the bottom, 24 + 700 = 724, passes 720 by 4, so the
    // top moves from 24 to 20. The size is kept.
    QTest::newRow("1366x768 at its right edge, on 1280x720")
        << frameOn(onWxga, wxga) << QList{hd} << QRect(0, 20, 1280, 700);
    QTest::newRow("1366x768 at its right edge, on 1280x720 with a panel")
        << frameOn(onWxga, wxga) << QList{hdPanel} << QRect(0, 0, 1280, 690);
    QTest::newRow("1366x768 in the middle, on 1280x720")
        << frameOn(QRect(200, 100, 1080, 600), wxga) << QList{hd} << QRect(200, 100, 1080, 600);
    // Moved only as far as needed: 1280 - 1080 = 200 and 720 - 600 = 120.
    QTest::newRow("1366x768 at its bottom right, on 1280x720")
        << frameOn(QRect(286, 168, 1080, 600), wxga) << QList{hd} << QRect(200, 120, 1080, 600);
    QTest::newRow("1920x1080 filling it, on 1366x768")
        << frameOn(QRect(0, 0, 1920, 1080), fullHd) << QList{wxga} << QRect(0, 0, 1366, 768);
    QTest::newRow("1920x1080 at its bottom right, on 1280x720")
        << frameOn(QRect(800, 400, 1100, 660), fullHd) << QList{hd} << QRect(180, 60, 1100, 660);
    // The screen it was saved on is still attached, so the smaller neighbour must not cause a
    // move.
    QTest::newRow("1920x1080, on a second screen of 1280x720 to its right")
        << frameOn(QRect(1400, 300, 500, 600), fullHd) << QList{fullHd, QRect(1920, 0, 1280, 720)}
        << QRect(1400, 300, 500, 600);
    QTest::newRow("a frame saved without its screen, on 1280x720")
        << frameAlone(onWxga) << QList{hd} << QRect(0, 20, 1280, 700);
    // Left partly off the right-hand side of the larger screen: it stays
    // there while it still touches the smaller one.
    QTest::newRow("1366x768 partly off its right, on 1280x720")
        << frameOn(QRect(700, 100, 1080, 600), wxga) << QList{hd} << QRect(700, 100, 1080, 600);
}

void ShellLogicTest::restoredFrame()
{
    QFETCH(SavedFrame, saved);
    QFETCH(QList<QRect>, screens);
    QFETCH(QRect, expected);
    // The first screen stands in as the primary one. The empty list needs some rectangle too,
    // since first() may not be called on it.
    const QRect primary = screens.isEmpty() ? QRect(0, 0, 1920, 1080) : screens.first();
    QCOMPARE(WindowFrame::restored(saved, screens, primary), expected);
}

void ShellLogicTest::frameText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<SavedFrame>("saved");

    QTest::newRow("a frame and its screen")
        << u"10 -20 1280 860 0 0 1920 1080"_s << frameOn(QRect(10, -20, 1280, 860), QRect(0, 0, 1920, 1080));
    QTest::newRow("a frame alone") << u"10 -20 1280 860"_s << frameAlone(QRect(10, -20, 1280, 860));
    // A screen area without size reads as no area at all, while the frame beside it is still used.
    QTest::newRow("a frame and an empty screen")
        << u"10 -20 1280 860 0 0 0 0"_s << frameAlone(QRect(10, -20, 1280, 860));
    QTest::newRow("empty") << QString() << SavedFrame();
    QTest::newRow("three numbers") << u"1 2 3"_s << SavedFrame();
    // The rows accept four numbers, or eight with the screen; a count in between rejects the whole
    // text instead of using its first four.
    QTest::newRow("six numbers") << u"1 2 3 4 5 6"_s << SavedFrame();
    QTest::newRow("not a number") << u"1 2 wide 4"_s << SavedFrame();
    // A frame without size is refused even though the screen after it is valid.
    QTest::newRow("no size") << u"1 2 0 0 0 0 1920 1080"_s << SavedFrame();
}

void ShellLogicTest::frameText()
{
    QFETCH(QString, text);
    QFETCH(SavedFrame, saved);
    // Only rows with both parts are also written and read back, because toText needs a screen
    // area.
    QCOMPARE(WindowFrame::fromText(text), saved);
    if (saved && saved->screenArea)
        QCOMPARE(WindowFrame::fromText(WindowFrame::toText(saved->frame, *saved->screenArea)), saved);
}

void ShellLogicTest::appearanceMigration_data()
{
    QTest::addColumn<ShellLogicOptionalText>("stored");
    QTest::addColumn<bool>("migratedBefore");
    QTest::addColumn<QString>("expected");

    QTest::newRow("first launch") << ShellLogicOptionalText() << false << u"system"_s;
    QTest::newRow("an old light follows the desktop")
        << ShellLogicOptionalText(u"light"_s) << false << u"system"_s;
    QTest::newRow("dark stays") << ShellLogicOptionalText(u"dark"_s) << false << u"dark"_s;
    // The match is case-sensitive: only the exact text "light" is turned into "system".
    QTest::newRow("unknown text stays") << ShellLogicOptionalText(u"Light"_s) << false << u"Light"_s;
    QTest::newRow("light chosen after the migration stays")
        << ShellLogicOptionalText(u"light"_s) << true << u"light"_s;
}

void ShellLogicTest::appearanceMigration()
{
    QFETCH(ShellLogicOptionalText, stored);
    QFETCH(bool, migratedBefore);
    QFETCH(QString, expected);

    // Naming the file after the row keeps a value or marker left by one row from reaching the
    // next.
    QSettings settings(m_folder.filePath(QString::fromLatin1(QTest::currentDataTag()) + u".ini"_s),
                       QSettings::IniFormat);
    // Nothing is written for a first launch, so that row tests a missing key and not an empty
    // text.
    if (stored)
        AppearanceSetting::store(settings, *stored);
    if (migratedBefore)
        settings.setValue(QLatin1StringView(AppearanceSetting::migratedKey), true);

    AppearanceSetting::migrate(settings);
    QCOMPARE(AppearanceSetting::stored(settings), expected);
    // The marker must be set even when the value did not change, or a later launch would migrate
    // again.
    QCOMPARE(settings.value(QLatin1StringView(AppearanceSetting::migratedKey)).toBool(), true);

    // A second launch changes nothing, also after the user picks "light".
    AppearanceSetting::store(settings, u"light"_s);
    // Without the marker this call would turn "light" into "system", as in the second row, and
    // undo the user's choice.
    AppearanceSetting::migrate(settings);
    QCOMPARE(AppearanceSetting::stored(settings), u"light"_s);
}

void ShellLogicTest::appearanceCycle_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("next");

    QTest::newRow("system") << u"system"_s << u"light"_s;
    QTest::newRow("light") << u"light"_s << u"dark"_s;
    QTest::newRow("dark") << u"dark"_s << u"system"_s;
    // A value outside the cycle leads back to "system", so one step always returns to a known
    // setting.
    QTest::newRow("unknown") << u"sepia"_s << u"system"_s;
}

void ShellLogicTest::appearanceCycle()
{
    QFETCH(QString, value);
    QFETCH(QString, next);
    QCOMPARE(AppearanceSetting::next(value), next);
}

VORNELO_TEST_GUILESS_MAIN(ShellLogicTest)
#include "tst_shelllogic.moc"
