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
using OptionalRect = std::optional<QRect>;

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
    QTemporaryDir m_folder;
};

void ShellLogicTest::restoredFrame_data()
{
    QTest::addColumn<OptionalRect>("saved");
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QRect>("expected");

    const QRect laptop(0, 0, 1920, 1080);
    const QRect rightMonitor(1920, 0, 2560, 1440);
    const QRect centredFallback(360, 140, 1200, 800);
    QTest::newRow("inside the screen")
        << OptionalRect(QRect(100, 80, 1280, 860)) << QList{laptop} << QRect(100, 80, 1280, 860);
    QTest::newRow("partly off the screen still touches it")
        << OptionalRect(QRect(1500, 600, 1280, 860)) << QList{laptop} << QRect(1500, 600, 1280, 860);
    QTest::newRow("on a second screen that is attached")
        << OptionalRect(QRect(2200, 100, 1280, 860)) << QList{laptop, rightMonitor}
        << QRect(2200, 100, 1280, 860);
    QTest::newRow("on a screen that is gone")
        << OptionalRect(QRect(2200, 100, 1280, 860)) << QList{laptop} << centredFallback;
    QTest::newRow("just past the corner")
        << OptionalRect(QRect(1920, 1080, 800, 600)) << QList{laptop} << centredFallback;
    QTest::newRow("nothing saved") << OptionalRect() << QList{laptop} << QRect(320, 110, 1280, 860);
    // A laptop of 1366 x 768 with a panel at its top: the frame never asks
    // for more than the free area, and its top (the menu bar) lies inside it.
    const QRect smallLaptop(0, 28, 1366, 740);
    QTest::newRow("nothing saved, on a small screen")
        << OptionalRect() << QList{smallLaptop} << QRect(43, 28, 1280, 740);
    QTest::newRow("on a screen that is gone, the fallback on a small screen")
        << OptionalRect(QRect(2200, 100, 1280, 860)) << QList{smallLaptop} << QRect(83, 28, 1200, 740);
    QTest::newRow("saved with its top above the free area")
        << OptionalRect(QRect(43, -46, 1280, 860)) << QList{smallLaptop} << QRect(43, 28, 1280, 740);
    QTest::newRow("saved larger than the screen it is on")
        << OptionalRect(QRect(0, 0, 2400, 1400)) << QList{laptop, rightMonitor} << QRect(0, 0, 1920, 1080);
    QTest::newRow("no screens keep the saved frame")
        << OptionalRect(QRect(5000, 5000, 1280, 860)) << QList<QRect>() << QRect(5000, 5000, 1280, 860);
}

void ShellLogicTest::restoredFrame()
{
    QFETCH(OptionalRect, saved);
    QFETCH(QList<QRect>, screens);
    QFETCH(QRect, expected);
    const QRect primary = screens.isEmpty() ? QRect(0, 0, 1920, 1080) : screens.first();
    QCOMPARE(WindowFrame::restored(saved, screens, primary), expected);
}

void ShellLogicTest::frameText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<OptionalRect>("frame");

    QTest::newRow("a frame") << u"10 -20 1280 860"_s << OptionalRect(QRect(10, -20, 1280, 860));
    QTest::newRow("empty") << QString() << OptionalRect();
    QTest::newRow("three numbers") << u"1 2 3"_s << OptionalRect();
    QTest::newRow("not a number") << u"1 2 wide 4"_s << OptionalRect();
    QTest::newRow("no size") << u"1 2 0 0"_s << OptionalRect();
}

void ShellLogicTest::frameText()
{
    QFETCH(QString, text);
    QFETCH(OptionalRect, frame);
    QCOMPARE(WindowFrame::fromText(text), frame);
    if (frame)
        QCOMPARE(WindowFrame::fromText(WindowFrame::toText(*frame)), frame);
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
    QTest::newRow("unknown text stays") << ShellLogicOptionalText(u"Light"_s) << false << u"Light"_s;
    QTest::newRow("light chosen after the migration stays")
        << ShellLogicOptionalText(u"light"_s) << true << u"light"_s;
}

void ShellLogicTest::appearanceMigration()
{
    QFETCH(ShellLogicOptionalText, stored);
    QFETCH(bool, migratedBefore);
    QFETCH(QString, expected);

    QSettings settings(m_folder.filePath(QString::fromLatin1(QTest::currentDataTag()) + u".ini"_s),
                       QSettings::IniFormat);
    if (stored)
        AppearanceSetting::store(settings, *stored);
    if (migratedBefore)
        settings.setValue(QLatin1StringView(AppearanceSetting::migratedKey), true);

    AppearanceSetting::migrate(settings);
    QCOMPARE(AppearanceSetting::stored(settings), expected);
    QCOMPARE(settings.value(QLatin1StringView(AppearanceSetting::migratedKey)).toBool(), true);

    // A second launch changes nothing, also after the user picks "light".
    AppearanceSetting::store(settings, u"light"_s);
    AppearanceSetting::migrate(settings);
    QCOMPARE(AppearanceSetting::stored(settings), u"light"_s);
}

void ShellLogicTest::appearanceCycle_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("label");

    QTest::newRow("system") << u"system"_s << u"light"_s << u"System"_s;
    QTest::newRow("light") << u"light"_s << u"dark"_s << u"Light"_s;
    QTest::newRow("dark") << u"dark"_s << u"system"_s << u"Dark"_s;
    QTest::newRow("unknown") << u"sepia"_s << u"system"_s << u"System"_s;
}

void ShellLogicTest::appearanceCycle()
{
    QFETCH(QString, value);
    QFETCH(QString, next);
    QFETCH(QString, label);
    QCOMPARE(AppearanceSetting::next(value), next);
    QCOMPARE(AppearanceSetting::label(value), label);
}

VORNELO_TEST_GUILESS_MAIN(ShellLogicTest)
#include "tst_shelllogic.moc"
