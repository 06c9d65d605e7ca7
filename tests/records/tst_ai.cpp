/*
 * Checks how AIParseResult is read from JSON, written back, and refused with a message that names
 * the offending place. Each test writes its input in the single-quoted form, which json() turns
 * into a QJsonValue before the decode. Qt Test runs a slot ending in _data first and then calls
 * its namesake once per row, so the column names and types must agree between the two.
 */
#include "JsonText.h"
#include "records/AIParseResult.h"
#include "records/Json.h"
#include "support/TestMain.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Turns the outcome of a decode into text a row can compare: the message of the DecodeError, or a
// null string when the decode went through. A bad answer that is wrongly accepted therefore shows
// up as a mismatch with the expected message.
QString aiDecodeFailure(const QByteArray& answer)
{
    try {
        AIParseResult::fromJson(json(answer));
    } catch (const Json::DecodeError& error) {
        return error.message();
    }
    return QString();
}

} // namespace

class TestAI : public QObject
{
    Q_OBJECT

private slots:
    void intentAloneLeavesEverythingElseAbsent()
    {
        // The result has no place for 'mood', so the key must neither fail the decode nor come
        // back in the serialized text.
        const AIParseResult result = AIParseResult::fromJson(json("{'intent':'unknown','mood':'great'}"));
        AIParseResult expected;
        expected.intent = u"unknown"_s;
        QCOMPARE(result, expected);
        // Compares bytes, so absent fields have to be left out of the object; writing them as null
        // would fail here.
        QCOMPARE(Json::serialize(result.toJson()), jsonText("{'intent':'unknown'}"));
    }

    void numbersAndLists_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<std::optional<double>>("minutes");
        QTest::addColumn<std::optional<qsizetype>>("taskCount");
        QTest::newRow("whole minutes")
            << "{'intent':'log_time','minutes':120}"_ba << std::optional(120.0) << std::optional<qsizetype>();
        QTest::newRow("fractional minutes")
            << "{'intent':'log_time','minutes':37.5}"_ba << std::optional(37.5) << std::optional<qsizetype>();
        // An empty list and a null one are different answers: [] gives a present list of size 0,
        // while null counts as absent, for tasks as for minutes.
        QTest::newRow("empty task list") << "{'intent':'create_task','tasks':[]}"_ba
                                         << std::optional<double>() << std::optional<qsizetype>(0);
        QTest::newRow("null task list") << "{'intent':'create_task','tasks':null,'minutes':null}"_ba
                                        << std::optional<double>() << std::optional<qsizetype>();
    }

    void numbersAndLists()
    {
        QFETCH(QByteArray, answer);
        QFETCH(std::optional<double>, minutes);
        QFETCH(std::optional<qsizetype>, taskCount);
        const AIParseResult result = AIParseResult::fromJson(json(answer));
        QCOMPARE(result.minutes, minutes);
        QCOMPARE(result.tasks ? std::optional(result.tasks->size()) : std::nullopt, taskCount);
    }

    void badAnswersFailWhole_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("error");
        QTest::newRow("no intent") << "{'project_name':'X'}"_ba << u"AIParseResult.intent: missing"_s;
        QTest::newRow("intent null") << "{'intent':null}"_ba << u"AIParseResult.intent: null"_s;
        QTest::newRow("minutes as digits") << "{'intent':'log_time','minutes':'120'}"_ba
                                           << u"AIParseResult.minutes: expected a number, got a string"_s;
        QTest::newRow("notes as number")
            << "{'intent':'x','notes':5}"_ba << u"AIParseResult.notes: expected a string, got 5"_s;
        // Indexes in the error path count from zero. The second task of the first project lacks
        // its title, hence projects[0].tasks[1], and the good task before it doesn't save the
        // answer.
        QTest::newRow("task without title inside a project")
            << "{'intent':'create_projects','projects':[{'name':'A','tasks':[{'title':'ok'},{'minutes':5}]}]}"_ba
            << u"AIParseResult.projects[0].tasks[1].title: missing"_s;
        QTest::newRow("tasks as object")
            << "{'intent':'x','tasks':{}}"_ba << u"AIParseResult.tasks: expected an array, got an object"_s;
        QTest::newRow("not an object")
            << "'create_task'"_ba << u"AIParseResult: expected an object, got a string"_s;
    }

    void badAnswersFailWhole()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, error);
        QCOMPARE(aiDecodeFailure(answer), error);
    }

    void draftTextsKeptAsSent()
    {
        // The literals join into one text before json() sees it, so the name keeps a blank on both
        // sides.
        const AIParseResult result = AIParseResult::fromJson(
            json("{'intent':'create_projects','projects':[{'name':' Site "
                 "','hourly_rate':80,'tasks':[{'title':'Logo',"
                 "'priority':'URGENT','due_date':'next friday','total_price':300}]}]}"));
        const AIProjectDraft& project = result.projects->first();
        QCOMPARE(project.id(), u" Site "_s);
        QCOMPARE(project.hourly_rate, 80.0);
        const AITaskDraft& task = project.tasks->first();
        QCOMPARE(task.id(), u"Logo"_s);
        QCOMPARE(task.priority, u"URGENT"_s);
        QCOMPARE(task.due_date, u"next friday"_s);
        // Writing the result out and reading it again must lose nothing, nested projects and tasks
        // included.
        QCOMPARE(AIParseResult::fromJson(result.toJson()), result);
    }
};

VORNELO_TEST_GUILESS_MAIN(TestAI)
#include "tst_ai.moc"
