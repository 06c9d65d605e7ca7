/*
 * Pins the exact wording of the texts built directly from the facts: the stand-up, the recap, the
 * facts text and the system prompts, along with the duration and list helpers they need. Facts go
 * in as structs with minutes and ISO dates, together with a language tag, and finished sentences
 * come out. The expected strings are mostly whole texts, so a changed word, blank or full stop in
 * a translation has to be changed here as well.
 */
#include "summaries/FactsPrompts.h"
#include "summaries/SummaryText.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;
using WorkSummary::formatDuration;
using WorkSummary::joinNames;
using WorkSummary::Labels;
using WorkSummary::labels;
using WorkSummary::LastWorkday;
using WorkSummary::paren;
using WorkSummary::RecapFacts;
using WorkSummary::recapSystemPrompt;
using WorkSummary::renderRecap;
using WorkSummary::renderStandup;
using WorkSummary::StandupFacts;
using WorkSummary::standupFactsText;
using WorkSummary::standupSystemPrompt;
using WorkSummary::StandupText;
using WorkSummary::TaskLine;

// Holds no members: the slots build their own facts, so they can run alone or in another order.
class TestFixedTexts : public QObject
{
    Q_OBJECT

private slots:
    // A day without any work: the fallback every language must be able to show.
    void emptyStandupInEveryLanguage_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("text");

        QTest::newRow("en") << u"en"_s
                            << u"Yesterday: no tracked time.\nToday: nothing tracked or planned yet.\n"
                               u"Blockers: No blockers."_s;
        // The region part of the tag is ignored, so "nl-NL" gives the Dutch text.
        QTest::newRow("nl")
            << u"nl-NL"_s
            << u"Gisteren: geen geregistreerde tijd.\nVandaag: nog niets geregistreerd of gepland.\n"
               u"Blokkades: Geen blokkades."_s;
        QTest::newRow("de") << u"de"_s
                            << u"Gestern: keine erfasste Zeit.\nHeute: noch nichts erfasst oder geplant.\n"
                               u"Blocker: Keine Blocker."_s;
        // French sets a blank before the colon, so the separator after a heading depends on the
        // language and cannot be a fixed ": ".
        QTest::newRow("fr")
            << u"fr"_s
            << u"Hier : aucun temps enregistré.\nAujourd'hui : rien d'enregistré ni de prévu pour "
               u"l'instant.\nBlocages : Aucun blocage."_s;
        QTest::newRow("es") << u"es"_s
                            << u"Ayer: sin tiempo registrado.\nHoy: todavía nada registrado ni planificado.\n"
                               u"Bloqueos: Sin bloqueos."_s;
        QTest::newRow("it")
            << u"it"_s
            << u"Ieri: nessun tempo registrato.\nOggi: ancora niente registrato o pianificato.\n"
               u"Blocchi: Nessun blocco."_s;
        // Tags are matched without regard to case, and the region does not select other wording.
        QTest::newRow("pt, also for pt-BR") << u"PT-br"_s
                                            << u"Ontem: sem tempo registado.\nHoje: ainda nada registado ou "
                                               u"planeado.\nBloqueios: Sem bloqueios."_s;
        // Full-width colon and full stop, with no blank after the colon.
        QTest::newRow("ja")
            << u"ja"_s
            << u"昨日：記録された時間なし。\n今日：まだ記録も予定もなし。\nブロッカー：ブロッカーなし。"_s;
        // The Thai lines end without a full stop, unlike those of the other languages.
        QTest::newRow("th") << u"th"_s
                            << u"เมื่อวาน: ไม่มีเวลาที่บันทึก\nวันนี้: ยังไม่มีการบันทึกหรือแผนงาน\n"
                               u"อุปสรรค: ไม่มีอุปสรรค"_s;
        QTest::newRow("unknown language is English")
            << u"zh-Hans"_s
            << u"Yesterday: no tracked time.\nToday: nothing tracked or "
               u"planned yet.\nBlockers: No blockers."_s;
    }

    void emptyStandupInEveryLanguage()
    {
        QFETCH(QString, lang);
        QFETCH(QString, text);
        StandupFacts facts;
        facts.today = u"2026-03-30"_s;
        // The same tag goes to renderStandup and joined: the first picks the sentences, the second
        // the headings' punctuation.
        QCOMPARE(renderStandup(facts, lang).joined(lang), text);
    }

    void standupWithWorkAndBlockers()
    {
        StandupFacts facts;
        facts.today = u"2026-03-30"_s;
        // 27 March is the Friday before Monday 30 March, so the first line is headed "Friday"
        // instead of "Yesterday".
        facts.lastWorkday = LastWorkday{u"2026-03-27"_s, false, 90, {{u"Header"_s, u"Website"_s, 90}}};
        facts.todayMinutes = 20;
        // Without a project the brackets hold just the duration, "(5 min)", with no empty name or
        // stray comma.
        facts.running = TaskLine{u"Footer"_s, QString(), 5};
        // The first flag marks an overdue task, which moves from the plan to the blockers. The
        // second adds "high priority", and a due date equal to facts.today is written as "due
        // today".
        facts.planned = {{u"Invoice"_s, QString(), u"2026-03-27"_s, true, false},
                         {u"Menu"_s, u"Website"_s, u"2026-03-30"_s, false, true}};
        const StandupText text = renderStandup(facts, u"en"_s);
        QCOMPARE(text.joined(u"en"_s), u"Friday: 1 h 30 min tracked, on \"Header\" (Website, 1 h 30 min).\n"
                                       u"Today: 20 min tracked. The timer is running on \"Footer\" (5 min). "
                                       u"Planned: \"Menu\" (Website, due today, high priority).\n"
                                       u"Blockers: \"Invoice\" is overdue since 27 March."_s);
        // labels() derives its first heading from the same last workday, so the Dutch one is
        // "Vrijdag" and not "Gisteren".
        QCOMPARE(labels(facts, u"nl"_s).first, u"Vrijdag"_s);
    }

    // What the AI is given: six overdue items are all listed, with the words
    // that end a list of four; the fixed text names four of them.
    void factsTextWithoutLastWorkday()
    {
        StandupFacts facts;
        facts.today = u"2026-03-30"_s;
        // The loop number becomes the last digit of the date, giving 21 to 26 March. It has to
        // stay below 10, as "2026-03-2" followed by "10" is no date.
        for (int i = 1; i <= 6; ++i)
            facts.planned.append(
                {u"T"_s + QString::number(i), QString(), u"2026-03-2"_s + QString::number(i), true, false});
        const QString text = standupFactsText(facts, u"en"_s);
        QVERIFY(text.startsWith(
            u"Today is Monday 30 March.\nLast workday: none in the past 7 days, so there is no "
            u"tracked time to report.\nTracked today so far: nothing yet.\n"
            u"Planned (not overdue): none.\nOverdue (these are the blockers):\n"
            u"- \"T1\": due 21 March\n"_s));
        // Six overdue tasks less the four named leaves the 2 in "and 2 more".
        QVERIFY(text.endsWith(
            u"- \"T6\": due 26 March\nIf you name only the first four, end the list with: and 2 "
            u"more"_s));
        // The blockers field has no closing full stop; it appears in the joined text.
        QVERIFY(renderStandup(facts, u"en"_s)
                    .blockers.endsWith(u"\"T4\" is overdue since 24 March and 2 more"_s));
    }

    void promptsNameTheAnswerLanguage()
    {
        const QStringList german = recapSystemPrompt(u"de-DE"_s).split(u'\n');
        // The size is compared first because the lines below are picked by index. A failed
        // QCOMPARE leaves the function, so a shorter prompt cannot cause a read past the end, and
        // an added rule shifts the indexes.
        QCOMPARE(german.size(), 18);
        QVERIFY(german[6].startsWith(u"- Write in German. The FACTS use English headings;"_s));
        QVERIFY(german[16].endsWith(u" The example is in English; write your answer in German."_s));
        const QStringList dutch = standupSystemPrompt(u"NL"_s, Labels{u"Vrijdag"_s, u"Vandaag"_s,
                                                                      u"Blokkades"_s, u"Geen blokkades"_s})
                                      .split(u'\n');
        QCOMPARE(dutch.size(), 18);
        // The no-blockers sentence passed in as the fourth label must appear word for word, since
        // the model is told to copy it exactly.
        QCOMPARE(dutch[10],
                 u"  Blokkades: the overdue items with their due date. If there are none, write exactly: "
                 u"Geen blokkades"_s);
        // The example starts with the first label that was passed in, and its placeholder is
        // translated as well.
        QVERIFY(dutch[15].startsWith(u"Vrijdag: <duur> geregistreerd"_s));
    }

    void recapParagraphs_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("text");

        // 240 - 150 = 90 minutes, hence "1 h 30 min more". "1 day" and "1 open task" check the
        // singular, and "Site" earned nothing, so no amount follows its duration.
        QTest::newRow("en")
            << u"en"_s << qint64(240)
            << u"This week you tracked 4 h, 1 h 30 min more than the previous week. You worked on 1 "
               u"day. Most time went to \"Shop\" (3 h, €180.00 earned), followed by \"Site\" (1 h). "
               u"You completed \"Checkout\". 1 open task is past its due date."_s;
        QTest::newRow("ja joins without blanks")
            << u"ja"_s << qint64(240)
            << u"今週は4時間を記録しました（前週より1時間30分多い）。1日間作業しました。"
               u"最も時間を使ったのは「Shop」（3時間、€180.00を獲得）で、続いて「Site」"
               u"（1時間）です。「Checkout」を完了しました。期限を過ぎた未完了のタスクが1件あります。"_s;
        // With a total of 0 the days, projects and completed task are left out, although the facts
        // still hold them. The previous week and the overdue task remain.
        QTest::newRow("nl without time")
            << u"nl"_s << qint64(0)
            << u"Deze week is er geen tijd geregistreerd (vorige week: 2 u 30 min). Er "
               u"staat 1 openstaande taak over tijd."_s;
    }

    void recapParagraphs()
    {
        QFETCH(QString, lang);
        QFETCH(qint64, total);
        QFETCH(QString, text);
        RecapFacts facts;
        facts.from = u"2026-03-23"_s;
        facts.to = u"2026-03-30"_s;
        // The total is the one fact that differs between rows; the project minutes keep adding up
        // to 240 even when it is 0.
        facts.totalMinutes = total;
        facts.previousTotalMinutes = 150;
        facts.daysWorked = 1;
        facts.currency = u"EUR"_s;
        facts.projects = {{u"Shop"_s, 180, 180, 75}, {u"Site"_s, 60, 0, 25}};
        facts.earningsTotal = 180;
        facts.completedTasks = {u"Checkout"_s};
        facts.overdueOpenTasks = 1;
        QCOMPARE(renderRecap(facts, lang), text);
    }

    void durationsAndLists_data()
    {
        // The column is qint64, so the rows cast their numbers: Qt Test does not convert a plain
        // int to the column's type.
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("text");

        QTest::newRow("minutes only") << qint64(45) << u"en"_s << u"45 min"_s;
        // A negative duration is shown as zero instead of with a minus sign.
        QTest::newRow("negative is nothing") << qint64(-5) << u"en"_s << u"0 min"_s;
        // The minutes part is dropped when it is zero: 120 is "2 h", not "2 h 0 min".
        QTest::newRow("whole hours") << qint64(120) << u"en"_s << u"2 h"_s;
        QTest::newRow("Dutch hours") << qint64(150) << u"nl"_s << u"2 u 30 min"_s;
        QTest::newRow("Japanese without blanks") << qint64(150) << u"ja"_s << u"2時間30分"_s;
        // 61 = 60 + 1, the smallest case with both an hour and a minute part.
        QTest::newRow("German units") << qint64(61) << u"de"_s << u"1 Std. 1 Min."_s;
    }

    void durationsAndLists()
    {
        QFETCH(qint64, minutes);
        QFETCH(QString, lang);
        QFETCH(QString, text);
        QCOMPARE(formatDuration(minutes, lang), text);
    }

    void namesAreShortened()
    {
        const QStringList six = {u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s, u"F"_s};
        QCOMPARE(joinNames(six.first(3), u"en"_s, 4), u"A, B and C"_s);
        // The limit counts the names written out: four are listed and the other two are only
        // counted. With three names, as above, the limit is not reached and the last one is joined
        // by "and".
        QCOMPARE(joinNames(six, u"en"_s, 4), u"A, B, C, D and 2 more"_s);
        QCOMPARE(joinNames({u"A"_s}, u"en"_s, 4), u"A"_s);
        QCOMPARE(joinNames({}, u"en"_s, 4), QString());
        // Nothing to enclose gives an empty text, not a pair of empty brackets.
        QCOMPARE(paren({}, u"ja"_s), QString());
    }
};

VORNELO_TEST_GUILESS_MAIN(TestFixedTexts)
#include "tst_fixedtexts.moc"
