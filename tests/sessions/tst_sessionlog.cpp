#include "SessionLogFixture.h"
#include "sessions/SessionFiles.h"
#include "sessions/SessionLog.h"
#include "support/TestMain.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using SessionLogFixture::at;
using SessionLogFixture::line;
using SessionLogFixture::prompt;
using SessionLogFixture::stamp;
using SessionLogFixture::work;
using SessionLogFixture::write;

// Session logs read into sessions and work bursts, and the enumeration with
// its cache: unchanged logs are not read again, grown logs only from where
// the last read stopped.
class SessionLogTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QString m_projects;

    static std::optional<ParsedSession> parsed(const QByteArray& bytes, qint64 idleGap = 900)
    {
        SessionLogState state;
        state.feed(bytes);
        return state.session(u"s1"_s, idleGap);
    }

    static const QDateTime& base()
    {
        static const QDateTime moment = at(u"2026-12-10T10:00:00.000Z"_s);
        return moment;
    }

    QList<ParsedSession> enumerate(qint64 idleGap = 900,
                                   const QDateTime& cutoff = at(u"2026-11-01T00:00:00Z"_s))
    {
        return SessionFiles::enumerateSessions(m_projects, idleGap, cutoff);
    }

private slots:
    void init()
    {
        m_projects = m_home.filePath(u"projects-%1"_s.arg(QLatin1String(QTest::currentTestFunction())));
        QDir(m_projects).removeRecursively();
        QDir().mkpath(m_projects);
    }

    void logsWithoutASession_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("only blank lines") << QByteArray("\n\n  \n");
        QTest::newRow("prompts without cwd") << line({{u"type"_s, u"user"_s},
                                                      {u"timestamp"_s, stamp(base())},
                                                      {u"message"_s, QJsonObject{{u"content"_s, u"hi"_s}}}});
        QTest::newRow("cwd without a readable timestamp")
            << line({{u"cwd"_s, u"/a"_s}, {u"timestamp"_s, u"2026-12-10"_s}}) +
                   line({{u"cwd"_s, u"/a"_s}, {u"timestamp"_s, u"yesterday"_s}});
        QTest::newRow("nothing but bad lines") << QByteArray("[1,2]\n\"text\"\n{not json\n");
    }

    void logsWithoutASession()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!parsed(bytes));
    }

    void timestamps_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<qint64>>("msSinceEpoch");
        const qint64 ten = base().toMSecsSinceEpoch();
        QTest::newRow("fraction, Z") << u"2026-12-10T10:00:00.250Z"_s << std::optional(ten + 250);
        QTest::newRow("no fraction, Z") << u"2026-12-10T10:00:00Z"_s << std::optional(ten);
        QTest::newRow("long fraction") << u"2026-12-10T10:00:00.123456Z"_s << std::optional(ten + 123);
        QTest::newRow("offset") << u"2026-12-10T11:30:00+01:30"_s << std::optional(ten);
        QTest::newRow("negative offset") << u"2026-12-10T08:00:00-02:00"_s << std::optional(ten);
        QTest::newRow("date only") << u"2026-12-10"_s << std::optional<qint64>();
        QTest::newRow("no zone") << u"2026-12-10T10:00:00"_s << std::optional<qint64>();
        QTest::newRow("no seconds") << u"2026-12-10T10:00Z"_s << std::optional<qint64>();
        QTest::newRow("empty fraction") << u"2026-12-10T10:00:00.Z"_s << std::optional<qint64>();
        QTest::newRow("impossible day") << u"2026-02-30T10:00:00Z"_s << std::optional<qint64>();
        QTest::newRow("offset of a day") << u"2026-12-10T10:00:00+24:00"_s << std::optional<qint64>();
        QTest::newRow("blank around") << u" 2026-12-10T10:00:00Z"_s << std::optional<qint64>();
        QTest::newRow("words") << u"yesterday at ten"_s << std::optional<qint64>();
    }

    // The timestamp forms a log line may carry, read into the session's start.
    void timestamps()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<qint64>, msSinceEpoch);
        const std::optional<ParsedSession> session =
            parsed(line({{u"type"_s, u"user"_s},
                         {u"cwd"_s, u"/work/shop"_s},
                         {u"timestamp"_s, text},
                         {u"message"_s, QJsonObject{{u"content"_s, u"hi"_s}}}}));
        // A line without a readable time gives no session at all.
        QCOMPARE(session.has_value(), msSinceEpoch.has_value());
        if (session) {
            QCOMPARE(session->startedAt.toMSecsSinceEpoch(), *msSinceEpoch);
            QCOMPARE(session->promptCount, qint64(1));
        }
    }

    void promptTexts_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("shown");
        const QString exact = QString(140, u'a');
        QTest::newRow("blanks around") << u"  fix the build \n"_s << u"fix the build"_s;
        QTest::newRow("blanks only") << u"   "_s << QString();
        QTest::newRow("140 characters") << exact << exact;
        QTest::newRow("141 characters") << exact + u'b' << exact + u"..."_s;
        // Emoji and combining marks count as one character each.
        const QString flag = u"\U0001F1F3\U0001F1F1"_s;
        QTest::newRow("emoji") << QString(139, u'a') + flag + u'z' << QString(139, u'a') + flag + u"..."_s;
        QTest::newRow("combining") << QString(140, u'e') + u"e\u0301"_s << QString(140, u'e') + u"..."_s;
    }

    void promptTexts()
    {
        QFETCH(QString, raw);
        QFETCH(QString, shown);
        QCOMPARE(SessionLog::promptText(raw), shown);
    }

    // Prompts at 10:00, 10:10 and 10:40 with an idle gap of 15 minutes: two
    // bursts, the second of one prompt with the floor of a minute.
    void burstsSplitAtIdleGaps()
    {
        const std::optional<ParsedSession> session =
            parsed(prompt(base(), u"first"_s) + prompt(base().addSecs(600), u"second"_s) +
                   prompt(base().addSecs(2400), u"third"_s));
        QVERIFY(session);
        QCOMPARE(session->activeSeconds, 600);
        QCOMPARE(session->promptCount, 3);
        QCOMPARE(session->firstUserMessage, u"first"_s);
        QCOMPARE(session->segments.size(), 2);
        const SessionSegment& one = session->segments[0];
        QCOMPARE(one.id(), u"s1:seg0"_s);
        QCOMPARE(one.title, u"first"_s);
        QCOMPARE(one.promptCount, 2);
        QCOMPARE(one.activeSeconds, 600);
        const SessionSegment& two = session->segments[1];
        QCOMPARE(two.index, 1);
        QCOMPARE(two.title, u"third"_s);
        QCOMPARE(two.activeSeconds, 60);
        QCOMPARE(two.startedAt, two.endedAt);
    }

    // A gap of exactly the idle gap (cut to whole seconds) is work, one
    // second more is idle; gaps under a second add nothing.
    void idleGapBoundaries()
    {
        const QByteArray within =
            work(base()) + work(base().addMSecs(900700)) + work(base().addMSecs(900700 + 400));
        QCOMPARE(parsed(within)->activeSeconds, 900);
        const QByteArray idle = work(base()) + work(base().addSecs(901));
        QCOMPARE(parsed(idle)->activeSeconds, 0);
        const std::optional<ParsedSession> bursts =
            parsed(prompt(base(), u"a"_s) + prompt(base().addMSecs(900900), u"b"_s));
        QCOMPARE(bursts->segments.size(), 1);
    }

    // Work after a burst's last prompt counts for the session, not the burst;
    // prompts in file order out of time order are sorted.
    void burstsCoverTheirPromptsOnly()
    {
        const std::optional<ParsedSession> session =
            parsed(prompt(base().addSecs(120), u"later"_s) + prompt(base(), u"earlier"_s) +
                   work(base().addSecs(600)));
        QCOMPARE(session->activeSeconds, 600);
        QCOMPARE(session->segments.size(), 1);
        QCOMPARE(session->segments[0].title, u"earlier"_s);
        QCOMPARE(session->segments[0].activeSeconds, 120);
        QCOMPARE(session->firstUserMessage, u"later"_s);
        QCOMPARE(session->startedAt, base());
        QCOMPARE(session->endedAt, base().addSecs(600));
    }

    // A session from 23:50 to 00:10 stays one burst over the change of day.
    void sessionAcrossMidnight()
    {
        const QDateTime late = at(u"2026-12-10T23:50:00Z"_s);
        QByteArray bytes;
        for (int minute = 0; minute <= 20; minute += 5)
            bytes += prompt(late.addSecs(minute * 60), u"step %1"_s.arg(minute));
        const std::optional<ParsedSession> session = parsed(bytes);
        QCOMPARE(session->segments.size(), 1);
        QCOMPARE(session->activeSeconds, 1200);
        QCOMPARE(session->segments[0].startedAt.date(), QDate(2026, 12, 10));
        QCOMPARE(session->segments[0].endedAt.date(), QDate(2026, 12, 11));
    }

    // Prompt lines whose text cannot be found still count, untitled.
    void promptContentForms()
    {
        const auto user = [](const QDateTime& moment, const QJsonValue& content) {
            return line({{u"type"_s, u"user"_s},
                         {u"cwd"_s, u"/w"_s},
                         {u"timestamp"_s, stamp(moment)},
                         {u"message"_s, QJsonObject{{u"content"_s, content}}}});
        };
        const QJsonArray toolResult{QJsonObject{{u"type"_s, u"tool_result"_s}}};
        const QJsonArray parts{QJsonObject{{u"type"_s, u"image"_s}},
                               QJsonObject{{u"type"_s, u"text"_s}, {u"text"_s, u" from parts "_s}}};
        const std::optional<ParsedSession> session =
            parsed(user(base(), toolResult) + user(base().addSecs(10), parts) +
                   line({{u"type"_s, u"user"_s}, {u"cwd"_s, u"/w"_s}, {u"timestamp"_s, u"bad"_s}}));
        QCOMPARE(session->promptCount, 2);
        QCOMPARE(session->firstUserMessage, u"from parts"_s);
        QCOMPARE(session->segments[0].title, u"Claude segment 1"_s);
        const std::optional<ParsedSession> blank = parsed(user(base(), u"   "_s));
        QCOMPARE(blank->segments[0].title, QString());
    }

    // Bad lines are skipped and counted; the rest of the log still counts,
    // and the first non-empty working folder wins.
    void badLinesAreSkippedAndCounted()
    {
        const QByteArray bytes =
            line({{u"cwd"_s, u""_s}}) + QByteArray("[1]\n\"text\"\n{\"cwd\": \"/x\xff\"}\n") +
            prompt(base(), u"hello"_s, u"/first"_s) + prompt(base().addSecs(30), u"again"_s, u"/second"_s) +
            QByteArray("{\"type\":\"user\",\"timest");
        const std::optional<ParsedSession> session = parsed(bytes);
        QVERIFY(session);
        QCOMPARE(session->cwd, u"/first"_s);
        QCOMPARE(session->promptCount, 2);
        QCOMPARE(session->badLines, 4);
    }

    // A line longer than a line may be is never held whole, also while it is
    // still being written; the lines around it count, and so does the line:
    // a whole object is no bad line.
    void overlongLinesArePassedOver()
    {
        const QByteArray huge = QByteArray(R"({"type":"assistant","cwd":"/w","text":")") +
                                QByteArray(SessionLogState::maxLineBytes, 'x') + QByteArray(R"("})");
        const QByteArray before = prompt(base(), u"before"_s);
        const QByteArray afterwards = prompt(base().addSecs(120), u"after"_s);
        const std::optional<ParsedSession> whole = parsed(before + huge + '\n' + afterwards);
        QCOMPARE(whole->promptCount, 2);
        QCOMPARE(whole->badLines, 0);
        QCOMPARE(whole->segments.size(), 1);

        // Read as the log grows: the long line's start, then its rest and a prompt.
        const qsizetype cut = before.size() + SessionLogState::maxLineBytes + 10;
        const QByteArray log = before + huge + '\n' + afterwards;
        SessionLogState state;
        state.feed(log.left(cut));
        QCOMPARE(state.consumedBytes(), cut);
        state.feed(log.mid(cut));
        QCOMPARE(state.consumedBytes(), log.size());
        QCOMPARE(state.session(u"s1"_s, 900), whole);

        write(m_projects, u"-w"_s, u"long"_s, log, base());
        QCOMPARE(SessionLog::parse(m_projects + u"/-w/long.jsonl"_s, u"s1"_s, 900), whole);
    }

    void overlongPromptKeepsItsBurst_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<int>("feedBytes");
        const QByteArray stamp = SessionLogFixture::stamp(base().addSecs(600)).toLatin1();
        const QByteArray keysFirst =
            "{\"type\":\"user\",\"cwd\":\"/w\",\"timestamp\":\"" + stamp +
            "\",\"message\":{\"content\":[{\"type\":\"image\",\"source\":{\"data\":\"";
        const QByteArray imageEnd = "\"}},{\"type\":\"text\",\"text\":\"look at this \\\"picture\\\" {\"}]}";
        QTest::newRow("keys before the picture") << keysFirst << imageEnd + '}' << 0;
        const QByteArray keysLast = "{\"message\":{\"content\":[{\"type\":\"image\",\"source\":{\"data\":\"";
        const QByteArray tail =
            imageEnd + ",\"timestamp\":\"" + stamp + "\",\"type\":\"user\",\"cwd\":\"/w\"}";
        QTest::newRow("keys after the picture") << keysLast << tail << 0;
        QTest::newRow("keys after the picture, read as it grows") << keysLast << tail << 1;
    }

    // A prompt larger than a line may be (a pasted picture) still gives its
    // moment, kind and folder, so its burst is not cut in two at it; the
    // line itself is never held whole.
    void overlongPromptKeepsItsBurst()
    {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, tail);
        QFETCH(int, feedBytes);
        // Prompts at 0, 10 (the picture), 20 and 28 minutes: one burst of 28 minutes.
        QByteArray picture = head;
        picture += QByteArray(SessionLogState::maxLineBytes + 1024 * 1024, 'A');
        picture += tail;
        const QByteArray log = picture + '\n' + prompt(base().addSecs(1200), u"and this"_s, u"/w"_s) +
                               prompt(base().addSecs(1680), u"done"_s, u"/w"_s);
        const QByteArray first = prompt(base(), u"start"_s, u"/w"_s);
        SessionLogState state;
        if (feedBytes == 0) {
            state.feed(first + log);
        } else {
            // In pieces of a megabyte and a few bytes: keys and escapes cut anywhere.
            const QByteArray all = first + log;
            for (qsizetype at = 0; at < all.size(); at += (1 << 20) + 7)
                state.feed(all.mid(state.consumedBytes(), at + (1 << 20) + 7 - state.consumedBytes()));
        }
        const std::optional<ParsedSession> session = state.session(u"s1"_s, 900);
        QVERIFY(session);
        QCOMPARE(session->promptCount, 4);
        QCOMPARE(session->badLines, 0);
        QCOMPARE(session->segments.size(), 1);
        QCOMPARE(session->segments[0].activeSeconds, 1680);
        QCOMPARE(session->segments[0].title, u"start"_s);
        QCOMPARE(session->activeSeconds, 1680);

        // Its folder counts when it is the first line that names one.
        SessionLogState alone;
        alone.feed(log);
        QCOMPARE(alone.session(u"s1"_s, 900)->cwd, u"/w"_s);
        QCOMPARE(alone.session(u"s1"_s, 900)->startedAt, base().addSecs(600));
    }

    void overlongBrokenLinesAreBad_data()
    {
        QTest::addColumn<QByteArray>("line");
        const QByteArray filler(SessionLogState::maxLineBytes + 10, 'x');
        QTest::newRow("an array") << QByteArray("[\"") + filler + "\"]";
        QTest::newRow("text after the object")
            << QByteArray("{\"type\":\"user\",\"text\":\"") + filler + "\"}" + "x";
        QTest::newRow("a string not closed") << QByteArray("{\"type\":\"user\",\"text\":\"") + filler;
        QTest::newRow("two objects") << QByteArray("{\"a\":\"") + filler + "\"}{\"b\":1}";
    }

    // A long line that is no whole object is a bad line, and gives nothing.
    void overlongBrokenLinesAreBad()
    {
        QFETCH(QByteArray, line);
        const QByteArray log = prompt(base(), u"a"_s) + line + '\n' + prompt(base().addSecs(60), u"b"_s);
        const std::optional<ParsedSession> session = parsed(log);
        QCOMPARE(session->promptCount, 2);
        QCOMPARE(session->badLines, 1);
    }

    // Only the texts of prompts that can open a burst are kept, and every
    // burst still gets its title, whatever the idle gap.
    void burstTitlesAtEveryGap()
    {
        QByteArray bytes;
        for (int minute = 0; minute < 60; ++minute)
            bytes += prompt(base().addSecs(minute * 61), u"step %1"_s.arg(minute));
        const QList<qint64> gaps{SessionLog::minimumIdleGap, 300, 900};
        for (const qint64 gap : gaps) {
            const std::optional<ParsedSession> session = parsed(bytes, gap);
            for (const SessionSegment& burst : session->segments)
                QVERIFY2(burst.title.startsWith(u"step "_s), qPrintable(burst.title));
        }
        QCOMPARE(parsed(bytes, SessionLog::minimumIdleGap)->segments.size(), 60);
    }

    // A last line still being written is left for later, then read whole
    // once the log grows; nothing before it is read twice.
    void logThatGrowsBetweenPolls()
    {
        const QDateTime day = base();
        const QByteArray first = prompt(day, u"start"_s) + work(day.addSecs(60));
        const QByteArray finished = prompt(day.addSecs(120), u"go on"_s);
        write(m_projects, u"-work-shop"_s, u"grow"_s, first + finished.left(20), day.addSecs(100));
        QList<ParsedSession> sessions = enumerate();
        QCOMPARE(sessions.size(), 1);
        QCOMPARE(sessions[0].promptCount, 1);
        QCOMPARE(sessions[0].badLines, 1);

        const qint64 before = SessionFiles::bytesRead();
        write(m_projects, u"-work-shop"_s, u"grow"_s,
              finished.mid(20) + prompt(day.addSecs(2000), u"after a break"_s), day.addSecs(2000), true);
        sessions = enumerate();
        QCOMPARE(sessions[0].promptCount, 3);
        QCOMPARE(sessions[0].badLines, 0);
        QCOMPARE(sessions[0].segments.size(), 2);
        QCOMPARE(sessions[0].activeSeconds, 120);
        const qint64 fileSize = QFileInfo(m_projects + u"/-work-shop/grow.jsonl"_s).size();
        // The head of the log (to tell growth from a rewrite) and what is new.
        QCOMPARE(SessionFiles::bytesRead() - before, fileSize + (fileSize - first.size()));
        // Read whole, the grown log gives the same session.
        QCOMPARE(sessions[0], *SessionLog::parse(m_projects + u"/-work-shop/grow.jsonl"_s, u"grow"_s, 900));
    }

    // Lines whose times go back and forth (clocks set back, logs joined) are
    // put in order: the session is the one of the same lines in order, read
    // whole or in pieces.
    void timesOutOfOrder()
    {
        const QDateTime day = base();
        QByteArray inOrder;
        QByteArray backAndForth;
        const QList<int> minutes{0, 30, 5, 35, 10, 60, 1, 90, 95};
        QList<int> sorted = minutes;
        std::sort(sorted.begin(), sorted.end());
        for (const int minute : sorted)
            inOrder += work(day.addSecs(minute * 60));
        for (const int minute : minutes)
            backAndForth += work(day.addSecs(minute * 60));
        inOrder += prompt(day.addSecs(20 * 60), u"in between"_s);
        backAndForth += prompt(day.addSecs(20 * 60), u"in between"_s);

        const std::optional<ParsedSession> expected = parsed(inOrder);
        const std::optional<ParsedSession> whole = parsed(backAndForth);
        QVERIFY(expected && whole);
        QCOMPARE(whole->timestampsMs, expected->timestampsMs);
        QCOMPARE(whole->activeSeconds, expected->activeSeconds);
        QCOMPARE(whole->startedAt, day);
        QCOMPARE(whole->endedAt, day.addSecs(95 * 60));

        // Read as the log grows, 97 bytes at a time.
        SessionLogState pieces;
        for (qsizetype grown = 97; pieces.consumedBytes() < backAndForth.size(); grown += 97)
            pieces.feed(backAndForth.mid(pieces.consumedBytes(), grown - pieces.consumedBytes()));
        QCOMPARE(pieces.session(u"s1"_s, 900), whole);
    }

    // An unchanged log is not read again; a new idle gap recomputes without
    // reading; a log written anew is read from its start.
    void cacheReadsOnlyWhatChanged()
    {
        const QByteArray bytes = prompt(base(), u"a"_s) + prompt(base().addSecs(600), u"b"_s);
        write(m_projects, u"-f"_s, u"s"_s, bytes, base().addSecs(600));
        const QList<ParsedSession> first = enumerate();
        const qint64 before = SessionFiles::bytesRead();
        QCOMPARE(enumerate(), first);
        const QList<ParsedSession> shorterGap = enumerate(300);
        QCOMPARE(SessionFiles::bytesRead(), before);
        QCOMPARE(shorterGap[0].segments.size(), 2);

        write(m_projects, u"-f"_s, u"s"_s, prompt(base(), u"rewritten"_s, u"/other"_s), base().addSecs(900));
        const QList<ParsedSession> rewritten = enumerate();
        QCOMPARE(rewritten[0].cwd, u"/other"_s);
        QCOMPARE(rewritten[0].promptCount, 1);
    }

    // Which files the enumeration finds.
    void enumerationFindsRecentLogsOneLevelDown()
    {
        const QDateTime cutoff = at(u"2026-12-01T00:00:00Z"_s);
        write(m_projects, u"-a"_s, u"recent"_s, prompt(base(), u"x"_s), cutoff);
        write(m_projects, u"-a"_s, u"old"_s, prompt(base(), u"x"_s), cutoff.addSecs(-1));
        write(m_projects, u"-b"_s, u"other"_s, prompt(base(), u"y"_s, u"/b"_s), base());
        write(m_projects, u"-a/deeper"_s, u"hidden"_s, prompt(base(), u"x"_s), base());
        write(m_projects, u"-a"_s, u"notes"_s, prompt(base(), u"x"_s), base());
        QFile::rename(m_projects + u"/-a/notes.jsonl"_s, m_projects + u"/-a/notes.txt"_s);
        QFile plain(m_projects + u"/plain.jsonl"_s);
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.write(prompt(base(), u"x"_s));
        plain.close();

        QStringList found;
        for (const ParsedSession& session : SessionFiles::enumerateSessions(m_projects, 900, cutoff))
            found << session.sessionId + u'@' + session.cwd;
        found.sort();
        QCOMPARE(found, (QStringList{u"other@/b"_s, u"recent@/work/shop"_s}));
        QVERIFY(SessionFiles::enumerateSessions(m_projects + u"/missing"_s, 900, cutoff).isEmpty());
    }

    void oneSessionInTwoFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a folder linked to another") << u"link"_s;
        QTest::newRow("a copied folder, behind the log") << u"copy"_s;
        QTest::newRow("a linked log") << u"file link"_s;
    }

    // A session id is one session wherever its log lies: found once, as the
    // log that reaches furthest gives it.
    void oneSessionInTwoFiles()
    {
        QFETCH(QString, kind);
        const QByteArray first = prompt(base(), u"a"_s) + work(base().addSecs(300));
        const QByteArray more = prompt(base().addSecs(600), u"b"_s);
        write(m_projects, u"-work-shop"_s, u"s"_s, first, base().addSecs(300));
        if (kind == u"link"_s) {
            QVERIFY(QFile::link(m_projects + u"/-work-shop"_s, m_projects + u"/-work-shop-linked"_s));
        } else if (kind == u"file link"_s) {
            QDir().mkpath(m_projects + u"/-elsewhere"_s);
            QVERIFY(
                QFile::link(m_projects + u"/-work-shop/s.jsonl"_s, m_projects + u"/-elsewhere/s.jsonl"_s));
        } else {
            write(m_projects, u"-a-copy"_s, u"s"_s, first, base().addSecs(300));
        }
        write(m_projects, u"-work-shop"_s, u"s"_s, more, base().addSecs(600), true);

        for (int poll = 0; poll < 2; ++poll) {
            const QList<ParsedSession> sessions = enumerate();
            QCOMPARE(sessions.size(), 1);
            QCOMPARE(sessions[0].promptCount, 2);
            QCOMPARE(sessions[0].endedAt, base().addSecs(600));
        }
    }
};

VORNELO_TEST_GUILESS_MAIN(SessionLogTest)
#include "tst_sessionlog.moc"
