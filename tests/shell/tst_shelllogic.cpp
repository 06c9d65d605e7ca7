// What the shell decides without drawing: where the main window opens, the
// appearance setting's migration and cycle, and the task list's keyboard
// cursor.
#include "shell/AppearanceSetting.h"
#include "shell/TaskCursor.h"
#include "shell/WindowFrame.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

using OptionalText = std::optional<QString>;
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
    void cursorMoves_data();
    void cursorMoves();
    void taskUnderCursor();
    void spaceOnTask_data();
    void spaceOnTask();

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
    QTest::addColumn<OptionalText>("stored");
    QTest::addColumn<bool>("migratedBefore");
    QTest::addColumn<QString>("expected");

    QTest::newRow("first launch") << OptionalText() << false << u"system"_s;
    QTest::newRow("an old light follows the desktop") << OptionalText(u"light"_s) << false << u"system"_s;
    QTest::newRow("dark stays") << OptionalText(u"dark"_s) << false << u"dark"_s;
    QTest::newRow("unknown text stays") << OptionalText(u"Light"_s) << false << u"Light"_s;
    QTest::newRow("light chosen after the migration stays") << OptionalText(u"light"_s) << true << u"light"_s;
}

void ShellLogicTest::appearanceMigration()
{
    QFETCH(OptionalText, stored);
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

void ShellLogicTest::cursorMoves_data()
{
    QTest::addColumn<OptionalText>("cursor");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<int>("step");
    QTest::addColumn<OptionalText>("expected");

    const QStringList abc{u"A"_s, u"B"_s, u"C"_s};
    QTest::newRow("down with no cursor") << OptionalText() << abc << 1 << OptionalText(u"A"_s);
    QTest::newRow("up with no cursor") << OptionalText() << abc << -1 << OptionalText(u"A"_s);
    QTest::newRow("down") << OptionalText(u"A"_s) << abc << 1 << OptionalText(u"B"_s);
    QTest::newRow("stops at the last") << OptionalText(u"C"_s) << abc << 1 << OptionalText(u"C"_s);
    QTest::newRow("stops at the first") << OptionalText(u"A"_s) << abc << -1 << OptionalText(u"A"_s);
    QTest::newRow("task no longer shown") << OptionalText(u"gone"_s) << abc << -1 << OptionalText(u"A"_s);
    QTest::newRow("re-check keeps it") << OptionalText(u"B"_s) << abc << 0 << OptionalText(u"B"_s);
    QTest::newRow("empty list") << OptionalText(u"B"_s) << QStringList() << 1 << OptionalText();
}

void ShellLogicTest::cursorMoves()
{
    QFETCH(OptionalText, cursor);
    QFETCH(QStringList, shown);
    QFETCH(int, step);
    QFETCH(OptionalText, expected);
    QCOMPARE(TaskCursor::moved(cursor, shown, step), expected);
}

void ShellLogicTest::taskUnderCursor()
{
    TaskItem shown;
    shown.id = u"A"_s;
    QCOMPARE(TaskCursor::taskUnder(u"A"_s, {shown}).value().id, u"A"_s);
    QVERIFY(!TaskCursor::taskUnder(u"hidden"_s, {shown}));
    QVERIFY(!TaskCursor::taskUnder(std::nullopt, {shown}));
}

void ShellLogicTest::spaceOnTask_data()
{
    QTest::addColumn<TaskStatus>("status");
    QTest::addColumn<bool>("hasStart");
    QTest::addColumn<TaskCursor::TimerKey>("expected");

    QTest::newRow("completed") << TaskStatus::completed << false << TaskCursor::TimerKey::nothing;
    QTest::newRow("running") << TaskStatus::inProgress << true << TaskCursor::TimerKey::stop;
    QTest::newRow("in progress without a start")
        << TaskStatus::inProgress << false << TaskCursor::TimerKey::start;
    QTest::newRow("not started") << TaskStatus::notStarted << false << TaskCursor::TimerKey::start;
}

void ShellLogicTest::spaceOnTask()
{
    QFETCH(TaskStatus, status);
    QFETCH(bool, hasStart);
    QFETCH(TaskCursor::TimerKey, expected);
    TaskItem task;
    task.status = status;
    if (hasStart)
        task.started_at = u"2026-03-02T09:00:00Z"_s;
    QCOMPARE(TaskCursor::timerKey(task), expected);
}

QTEST_GUILESS_MAIN(ShellLogicTest)
#include "tst_shelllogic.moc"
