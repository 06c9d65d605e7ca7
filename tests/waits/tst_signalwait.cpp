// A coroutine's wait for a signal or a child process resumes it once, and
// nothing that comes after the wait (a second emission in the same turn, an
// emission or a process's end in the turn of the limit) reaches its frame.
// The sanitized run reports a frame touched after its end.
#include "support/EventQueue.h"
#include "support/TestMain.h"
#include "waits/ProcessWait.h"
#include "waits/SignalWait.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

class SignalWaitBeacon : public QObject
{
    Q_OBJECT

public:
    void ring(bool value = true) { emit rang(value); }

signals:
    void rang(bool value);
};

namespace {

// What one waiting coroutine saw; shared, since its frame ends before the test looks.
struct SignalWaitRecord
{
    int resumptions = 0;
    std::optional<SignalWait::End> end;
    bool frameEnded = false;
};

QCoro::Task<void> signalWaitOnce(QPointer<SignalWaitBeacon> beacon, QDeadlineTimer deadline,
                                 std::shared_ptr<SignalWaitRecord> record)
{
    SignalWait rang(beacon.data(), &SignalWaitBeacon::rang);
    record->end = co_await rang.next(deadline);
    ++record->resumptions;
    record->frameEnded = true;
}

// Turns the event loop a few times, so that anything still queued for an
// ended wait would arrive.
void signalWaitSettle()
{
    QVERIFY(EventQueue::passed());
    QTest::qWait(50);
    QVERIFY(EventQueue::passed());
}

// Holds the event loop, so that what falls due meanwhile comes in one turn.
void signalWaitHoldLoop(std::chrono::milliseconds time)
{
    QThread::msleep(quint64(time.count()));
}

enum class SignalWaitScene {
    twoEmissionsInOneTurn,
    emissionInTheTurnOfTheLimit,
    limitThenEmissionInOneTurn,
    limitPasses,
    senderDestroyed,
    noSender,
    deadlinePassedBeforeWaiting,
};

} // namespace

class SignalWaitTest : public QObject
{
    Q_OBJECT

private slots:
    void resumesOnce_data()
    {
        using End = SignalWait::End;
        QTest::addColumn<SignalWaitScene>("scene");
        QTest::addColumn<QList<End>>("ends"); // any of these
        QTest::newRow("two emissions in one turn")
            << SignalWaitScene::twoEmissionsInOneTurn << QList<End>{End::signalled};
        QTest::newRow("an emission in the turn of the limit")
            << SignalWaitScene::emissionInTheTurnOfTheLimit << QList<End>{End::signalled, End::timedOut};
        QTest::newRow("the limit, then an emission, in one turn")
            << SignalWaitScene::limitThenEmissionInOneTurn << QList<End>{End::signalled, End::timedOut};
        QTest::newRow("the limit passes") << SignalWaitScene::limitPasses << QList<End>{End::timedOut};
        QTest::newRow("the sender is destroyed")
            << SignalWaitScene::senderDestroyed << QList<End>{End::senderGone};
        QTest::newRow("no sender") << SignalWaitScene::noSender << QList<End>{End::senderGone};
        QTest::newRow("the deadline passed before waiting")
            << SignalWaitScene::deadlinePassedBeforeWaiting << QList<End>{End::timedOut};
    }

    void resumesOnce()
    {
        QFETCH(SignalWaitScene, scene);
        QFETCH(QList<SignalWait::End>, ends);
        auto beacon = std::make_unique<SignalWaitBeacon>();
        const auto record = std::make_shared<SignalWaitRecord>();
        const std::chrono::milliseconds limit = 30ms;

        switch (scene) {
        case SignalWaitScene::twoEmissionsInOneTurn:
            signalWaitOnce(beacon.get(), QDeadlineTimer::Forever, record);
            beacon->ring(false);
            beacon->ring(true);
            break;
        case SignalWaitScene::emissionInTheTurnOfTheLimit:
            // Both fall due while the loop is held; the emission's timer is the older.
            QTimer::singleShot(limit, Qt::PreciseTimer, beacon.get(), [&beacon] { beacon->ring(); });
            signalWaitOnce(beacon.get(), QDeadlineTimer(limit), record);
            signalWaitHoldLoop(limit * 4);
            break;
        case SignalWaitScene::limitThenEmissionInOneTurn:
            signalWaitOnce(beacon.get(), QDeadlineTimer(limit), record);
            QTimer::singleShot(limit, Qt::PreciseTimer, beacon.get(), [&beacon] { beacon->ring(); });
            signalWaitHoldLoop(limit * 4);
            break;
        case SignalWaitScene::limitPasses:
            signalWaitOnce(beacon.get(), QDeadlineTimer(limit), record);
            break;
        case SignalWaitScene::senderDestroyed:
            signalWaitOnce(beacon.get(), QDeadlineTimer::Forever, record);
            beacon.reset();
            break;
        case SignalWaitScene::noSender:
            signalWaitOnce(nullptr, QDeadlineTimer::Forever, record);
            QVERIFY(record->frameEnded); // at once, without the event loop
            break;
        case SignalWaitScene::deadlinePassedBeforeWaiting:
            signalWaitOnce(beacon.get(), QDeadlineTimer(0ms), record);
            QVERIFY(record->frameEnded);
            break;
        }

        QTRY_VERIFY(record->frameEnded);
        signalWaitSettle();
        if (beacon) {
            beacon->ring(); // long after the wait
            signalWaitSettle();
        }
        QCOMPARE(record->resumptions, 1);
        QVERIFY2(ends.contains(*record->end), QByteArray::number(int(*record->end)));
    }

    // A wait resumes from the event loop, never inside the emission: the
    // sender's own code has returned by then.
    void resumesAfterTheEmissionReturns()
    {
        SignalWaitBeacon beacon;
        const auto record = std::make_shared<SignalWaitRecord>();
        signalWaitOnce(&beacon, QDeadlineTimer::Forever, record);
        beacon.ring();
        QVERIFY(!record->frameEnded);
        QTRY_VERIFY(record->frameEnded);
        QCOMPARE(record->end, std::optional(SignalWait::End::signalled));
    }

    // The wait listens from the moment it is made: an emission between the
    // making and the waiting ends the wait at once.
    void anEmissionBeforeWaitingCounts()
    {
        SignalWaitBeacon beacon;
        std::optional<SignalWait::End> end;
        const auto wait = [](SignalWaitBeacon* beacon,
                             std::optional<SignalWait::End>* end) -> QCoro::Task<void> {
            SignalWait rang(beacon, &SignalWaitBeacon::rang);
            beacon->ring();
            *end = co_await rang.next(5s);
        };
        wait(&beacon, &end);
        QCOMPARE(end, std::optional(SignalWait::End::signalled)); // without the event loop
    }

    // A loop that checks its condition between waits misses no emission, and
    // several in one turn wake it once.
    void aLoopMissesNoEmission()
    {
        SignalWaitBeacon beacon;
        int rung = 0;
        connect(&beacon, &SignalWaitBeacon::rang, &beacon, [&rung] { ++rung; });
        int wakes = 0;
        bool ended = false;
        const auto loop = [](SignalWaitBeacon* beacon, int* rung, int* wakes,
                             bool* ended) -> QCoro::Task<void> {
            SignalWait rang(beacon, &SignalWaitBeacon::rang);
            while (*rung < 3) {
                co_await rang.next(5s);
                ++*wakes;
            }
            *ended = true;
        };
        loop(&beacon, &rung, &wakes, &ended);
        beacon.ring();
        beacon.ring();
        QTRY_COMPARE(wakes, 1);
        beacon.ring(); // between the wake and the next wait: taken by that wait
        QTRY_VERIFY(ended);
        QCOMPARE(wakes, 2);
        beacon.ring();
        beacon.ring();
        signalWaitSettle();
        QCOMPARE(wakes, 2);
    }

    // What the signal carries is handed over inside each emission.
    void keepsTheSignalsValue()
    {
        SignalWaitBeacon beacon;
        QList<bool> kept;
        std::optional<SignalWait::End> end;
        const auto wait = [](SignalWaitBeacon* beacon, QList<bool>* kept,
                             std::optional<SignalWait::End>* end) -> QCoro::Task<void> {
            SignalWait rang(beacon, &SignalWaitBeacon::rang, [kept](bool value) { kept->append(value); });
            *end = co_await rang.next();
        };
        wait(&beacon, &kept, &end);
        beacon.ring(false);
        beacon.ring(true);
        QTRY_VERIFY(end);
        QCOMPARE(kept, (QList<bool>{false, true}));
        beacon.ring(false);
        signalWaitSettle();
        QCOMPARE(kept.size(), 2);
    }

    void processWaits_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<std::chrono::milliseconds>("limit");
        QTest::addColumn<bool>("holdPastTheLimit");
        QTest::addColumn<QList<bool>>("finished"); // any of these
        QTest::newRow("ends in time")
            << u"exit 0"_s << std::chrono::milliseconds(5s) << false << QList<bool>{true};
        QTest::newRow("runs past the limit")
            << u"sleep 5"_s << std::chrono::milliseconds(100ms) << false << QList<bool>{false};
        // The end comes after the wait began, and falls due with the limit while the loop is held.
        QTest::newRow("ends in the turn of the limit")
            << u"sleep 0.3"_s << std::chrono::milliseconds(50ms) << true << QList<bool>{true, false};
    }

    // The process object lives on after the wait, as a process deleted later does.
    void processWaits()
    {
        QFETCH(QString, script);
        QFETCH(std::chrono::milliseconds, limit);
        QFETCH(bool, holdPastTheLimit);
        QFETCH(QList<bool>, finished);
        QProcess process;
        process.setProgram(u"/bin/sh"_s);
        process.setArguments({u"-c"_s, script});
        process.start();
        std::optional<bool> started;
        ProcessWait::started(&process, QDeadlineTimer(10s)).then([&started](bool ran) { started = ran; });
        QTRY_VERIFY(started);
        QVERIFY(*started);

        std::optional<bool> ended;
        ProcessWait::finished(&process, QDeadlineTimer(limit)).then([&ended](bool done) { ended = done; });
        if (holdPastTheLimit)
            signalWaitHoldLoop(1s);
        QTRY_VERIFY(ended);
        QVERIFY2(finished.contains(*ended), *ended ? "finished" : "not finished");
        process.kill();
        QTRY_COMPARE(process.state(), QProcess::NotRunning);
        signalWaitSettle();
    }

    void aProcessThatCannotStart()
    {
        QProcess process;
        process.setProgram(u"/nonexistent/vornelo-no-such-program"_s);
        process.start();
        std::optional<bool> started;
        ProcessWait::started(&process, QDeadlineTimer(10s)).then([&started](bool ran) { started = ran; });
        QTRY_VERIFY_WITH_TIMEOUT(started, 2000);
        QVERIFY(!*started);
    }
};

VORNELO_TEST_GUILESS_MAIN(SignalWaitTest)
#include "tst_signalwait.moc"
