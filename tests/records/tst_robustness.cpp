/*
 * Builds damaged input from fixed seeds and checks that the readers keep their promises on it. A
 * Mutator picks a valid row and changes parts of it, and the result goes through the whole
 * decoders table, where a check returns an empty string for success or a description of the
 * problem. Other tests damage the JSON text itself before parsing, or compose date and amount
 * strings from small alphabets. The generators are seeded with constants, so a failing round comes
 * back on the next run as long as the order of the random draws stays the same.
 */
#include "JsonText.h"
#include "records/AIParseResult.h"
#include "records/Billing.h"
#include "records/Client.h"
#include "records/Invoice.h"
#include "records/InvoiceTemplate.h"
#include "records/IsoDate.h"
#include "records/JSONValue.h"
#include "records/Json.h"
#include "records/MoneyInput.h"
#include "records/Profile.h"
#include "records/Project.h"
#include "records/TaskItem.h"
#include "records/Team.h"
#include "records/TimeEntry.h"
#include "records/Trip.h"
#include "support/TestMain.h"

#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;

// Feeds seeded random and mutated input to every decoder, to isoDate and to
// MoneyInput::parseDecimal. Only the documented outcomes may come out: a
// record (which writes back to itself) or a Json::DecodeError; a time or
// none; a finite number or none.
namespace {

// Each round of a decoder test runs the whole table of 23 checks, so 3000 rounds make 69000
// checks. The much cheaper amount test multiplies this by three.
constexpr int rounds = 3000;

// Valid rows; the mutations start from them.
const QList<QByteArray> seedRows = {
    "{'id':'t','user_id':'u','project_id':'p','title':'T','description':'d','status':'in_progress',"
    "'priority':'low','due_date':'2026-12-20','hourly_rate':50,'total_price':10.5,'time_spent_seconds':60,"
    "'started_at':'2026-12-13T06:49:19Z','attachments':{'_assignees':[{'user_id':'u','email':'e'}],"
    "'_notes':[{'id':'n','text':'x','created_at':'c','author_email':'a'}],'_position':2,"
    "'_subtasks':[{'id':'s','title':'y','done':false}],'_category':'admin'},"
    "'billing':{'model':'per_unit','unit_price':5,'discount_is_pct':true,'travel':{'mode':'per_km','rate':0."
    "23}}}",
    "{'id':'p','user_id':'u','team_id':'t','name':'N','status':'archived','billing':{'model':'daily','day_"
    "rate':1}}",
    "{'id':'e','user_id':'u','task_id':'t','project_id':'p','started_at':'s','ended_at':'e','duration_"
    "seconds':5,"
    "'logged_by_email':'m'}",
    "{'id':'t','owner_id':'u','name':'Crew','created_at':'c'}",
    "{'team_id':'t','user_id':'u','email':'e','role':'owner','invited_at':'i'}",
    "{'id':'u','email':'e','default_hourly_rate':60,'travel':{'rate_per_km':0.23,'detect':true}}",
    "{'id':'c','user_id':'u','name':'Acme','archived':false,'lat':52,'lng':4.9}",
    "{'id':'i','user_id':'u','number':'1','issued_at':'2026-12-13','currency':'EUR','subtotal':1,'vat_amount'"
    ":0,"
    "'total':1,'status':'void','pdf_path':'p'}",
    "{'id':'l','invoice_id':'i','title':'W','quantity':1,'unit_price':2,'amount':2,'order_index':0}",
    "{'id':'x','invoice_id':'i','time_entry_id':'e'}",
    "{'id':'t','user_id':'u','name':'B','is_default':true,'style':{'company':'A','vat_rate':21,"
    "'payment_terms_days':14,'header_dark':true}}",
    "{'intent':'create_projects','minutes':5,'tasks':[{'title':'a','minutes':1}],"
    "'projects':[{'name':'P','tasks':[{'title':'b','priority':'high'}]}]}",
    "{'id':'r','user_id':'u','started_at':'s','distance_m':100,'mode':'car','source':'manual','kind':'"
    "business',"
    "'billable':true,'start_lat':1.5,'route':'abc'}",
};

// Values that are right for some field but wrong for most others, next to near misses: a status in
// capitals, numbers and literals as text, an empty string, a NUL character and an emoji that takes
// two UTF-16 units.
const QStringList texts = {u""_s,      u"in_progress"_s, u"IN_PROGRESS"_s, u"void"_s,      u"per_unit"_s,
                           u"owner"_s, u"internal"_s,    u"car"_s,         u"12"_s,        u"1.5"_s,
                           u"true"_s,  u"null"_s,        u"\u0000"_s,      u"\U0001F600"_s};

// Gathers the member names found at any depth in the seed rows, so that a mutation can also insert
// a name that belongs to another record.
QStringList allKeys()
{
    QStringList keys;
    // A std::function is used because the lambda calls itself: it captures the variable by
    // reference, which a plain auto variable would not allow in its own initialiser.
    std::function<void(const QJsonValue&)> collect = [&](const QJsonValue& value) {
        if (value.isObject()) {
            const QJsonObject object = value.toObject();
            for (auto it = object.begin(); it != object.end(); ++it) {
                keys.append(it.key());
                collect(it.value());
            }
        } else if (value.isArray()) {
            for (const QJsonValue& element : value.toArray())
                collect(element);
        }
    };
    for (const QByteArray& row : seedRows)
        collect(json(row));
    // Names such as id occur in many rows. Without this step they would be drawn far more often
    // than rare ones.
    keys.removeDuplicates();
    return keys;
}

// Derives changed JSON values from valid ones. All choices come from one generator, so adding,
// removing or reordering a draw, or changing the seed rows, alters the inputs that follow for the
// same seed.
class Mutator
{
public:
    explicit Mutator(quint32 seed) : m_random(seed), m_keys(allKeys()) {}

    QRandomGenerator& random() { return m_random; }

    QJsonValue scalar()
    {
        // Cases 0 to 7 have one chance in twelve each. The default takes the remaining four, so a
        // third of the replacements are strings from the texts list.
        switch (m_random.bounded(12)) {
        case 0:
            return QJsonValue::Null;
        case 1:
            return m_random.bounded(2) == 1;
        case 2:
            return qint64(m_random.bounded(2001)) - 1000;
        case 3:
            return m_random.generateDouble() * 1000 - 500;
        case 4:
            // Mostly edge values for whole-number fields: 1e300, -1e20 and 9.3e18 lie outside the
            // range of a signed 64-bit integer, which ends near 9.22e18, while 4294967296 is the
            // first value beyond 32 unsigned bits.
            return QList<double>{1e300, -1e20, 9.3e18, -0.0, 0.5, 4294967296.0}.at(m_random.bounded(6));
        case 5:
            // The smallest 64-bit integers, built as integers because a double cannot tell the
            // minimum from the minimum plus one.
            return std::numeric_limits<qint64>::min() + qint64(m_random.bounded(3));
        case 6:
            return QJsonArray();
        case 7:
            return QJsonObject();
        default:
            return texts.at(m_random.bounded(texts.size()));
        }
    }

    QJsonValue mutate(const QJsonValue& value, int depth = 0)
    {
        // One value in six is replaced outright, whatever it was, so even a whole row can become a
        // scalar. The depth limit ends the descent into nested values at the sixth level.
        if (depth > 5 || m_random.bounded(6) == 0)
            return scalar();
        if (value.isObject())
            return mutateObject(value.toObject(), depth);
        if (value.isArray())
            return mutateArray(value.toArray(), depth);
        return scalar();
    }

    QJsonValue seed() { return json(seedRows.at(m_random.bounded(seedRows.size()))); }

private:
    QJsonValue mutateObject(QJsonObject object, int depth)
    {
        const QStringList present = object.keys();
        // One time in four, or when the object is empty, the name comes from the full list and may
        // be foreign to this object. Otherwise a member that is present gets hit.
        const QString key = present.isEmpty() || m_random.bounded(4) == 0
                                ? m_keys.at(m_random.bounded(m_keys.size()))
                                : present.at(m_random.bounded(present.size()));
        switch (m_random.bounded(3)) {
        case 0:
            object.remove(key);
            break;
        case 1:
            object.insert(key, scalar());
            break;
        default:
            // A name that is absent yields an undefined value here. mutate() treats that as
            // neither object nor array and returns a scalar, so the member is added. In case 0 an
            // absent name leaves the object as it was.
            object.insert(key, mutate(object.value(key), depth + 1));
        }
        return object;
    }

    QJsonValue mutateArray(QJsonArray array, int depth)
    {
        if (array.isEmpty() || m_random.bounded(4) == 0) {
            // An empty array gets a complete seed row as its element, and a filled one gets a
            // second copy of its first element, which tests duplicates in lists such as notes or
            // subtasks.
            array.append(array.isEmpty() ? seed() : array.at(0));
            return array;
        }
        const qsizetype at = m_random.bounded(array.size());
        if (m_random.bounded(3) == 0)
            array.removeAt(at);
        else
            array.replace(at, mutate(array.at(at), depth + 1));
        return array;
    }

    QRandomGenerator m_random;
    QStringList m_keys;
};

// Empty when decoding `json` as T gave one of the documented outcomes.
template <typename T>
QString checkDecode(const QJsonValue& json)
{
    // Records are compared, not JSON, since a decoder may drop unknown members and nulls from the
    // input. Exceptions other than DecodeError are not caught here and so break the test.
    try {
        const T record = T::fromJson(json);
        if (!(T::fromJson(record.toJson()) == record))
            return u"%1 does not read back what it wrote"_s.arg(QLatin1String(T::recordName));
    } catch (const Json::DecodeError& error) {
        // The error has to name T, the record that was asked for, even when the fault lies in a
        // nested part of it.
        if (error.record() != QLatin1String(T::recordName) || error.reason().isEmpty())
            return u"badly formed error: "_s + error.message();
    }
    return QString();
}

QString checkJsonValue(const QJsonValue& json)
{
    // Unlike checkDecode() this has no catch, as any JSON value is expected to be accepted here.
    const JSONValue value = JSONValue::fromJson(json);
    return JSONValue::fromJson(value.toJson()) == value ? QString() : u"JSONValue does not read back"_s;
}

// Each input goes to all of these, whatever row it started from, so a team row is also read as a
// trip. A type added through checkDecode needs recordName, fromJson(), toJson() and operator==.
const QList<std::function<QString(const QJsonValue&)>> decoders = {
    checkDecode<TaskItem>,
    checkDecode<TaskAttachments>,
    checkDecode<TaskNote>,
    checkDecode<Subtask>,
    checkDecode<TaskAssignee>,
    checkDecode<Project>,
    checkDecode<Billing>,
    checkDecode<TravelBilling>,
    checkDecode<TimeEntry>,
    checkDecode<Team>,
    checkDecode<TeamMember>,
    checkDecode<Profile>,
    checkDecode<Client>,
    checkDecode<Invoice>,
    checkDecode<InvoiceLine>,
    checkDecode<InvoiceEntryLink>,
    checkDecode<InvoiceTemplate>,
    checkDecode<InvoiceStyle>,
    checkDecode<AIParseResult>,
    checkDecode<AIProjectDraft>,
    checkDecode<AITaskDraft>,
    checkDecode<Trip>,
    checkJsonValue,
};

QString randomText(QRandomGenerator& random, const QString& alphabet, int maxLength)
{
    QString text;
    // The upper bound of bounded() is exclusive, hence the + 1. Lengths run from 0 to maxLength,
    // so empty text is among the inputs.
    const int length = random.bounded(maxLength + 1);
    for (int i = 0; i < length; ++i)
        text.append(alphabet.at(random.bounded(alphabet.size())));
    return text;
}

} // namespace

class TestRobustness : public QObject
{
    Q_OBJECT

private slots:
    void decodersOnMutatedRows()
    {
        Mutator mutator(20261213);
        for (int round = 0; round < rounds; ++round) {
            const QJsonValue input = mutator.mutate(mutator.seed());
            for (const auto& decode : decoders) {
                const QString problem = decode(input);
                QVERIFY2(problem.isEmpty(),
                         qPrintable(problem + u" for "_s + QString::fromUtf8(Json::serialize(input))));
            }
        }
    }

    void listsOfMutatedRows()
    {
        Mutator mutator(7);
        for (int round = 0; round < rounds; ++round) {
            QJsonArray rows;
            // Counting down to and including 0 gives one to four rows. About one in three is
            // mutated, so lists with a single bad row among good ones are common.
            for (int i = mutator.random().bounded(4); i >= 0; --i)
                rows.append(mutator.random().bounded(3) == 0 ? mutator.mutate(json(seedRows.first()))
                                                             : json(seedRows.first()));
            try {
                const QList<TaskItem> tasks = Json::decodeList<TaskItem>(rows);
                // A list is read whole or not at all: bad rows must not be skipped silently. The
                // error has to begin with the record name and an opening bracket, which points at
                // an element of the list.
                QCOMPARE(tasks.size(), rows.size());
            } catch (const Json::DecodeError& error) {
                QVERIFY2(error.message().startsWith(u"TaskItem["_s), qPrintable(error.message()));
            }
        }
    }

    void parseOnDamagedText()
    {
        QRandomGenerator random(99);
        for (int round = 0; round < rounds; ++round) {
            QByteArray text = jsonText(seedRows.at(random.bounded(seedRows.size())));
            // One to three edits remove at most nine bytes together, far fewer than the shortest
            // row has, so the text never runs empty and a position can still be drawn.
            for (int edits = random.bounded(1, 4); edits > 0; --edits) {
                const qsizetype at = random.bounded(text.size());
                switch (random.bounded(3)) {
                case 0:
                    text.remove(at, random.bounded(1, 4));
                    break;
                case 1:
                    // The literal has 16 characters, and index 16 picks its closing NUL, so a zero
                    // byte can go in too. The byte 0xff never occurs in valid UTF-8.
                    text.insert(at, "{}[]\",:0e-.\\ntu\xff"[random.bounded(17)]);
                    break;
                default:
                    text[at] = char(random.bounded(256));
                }
            }
            try {
                const QJsonValue value = Json::parse(text);
                // Damage may leave the text valid JSON, and then the decoders must cope with its
                // content. checkDecode() catches their errors itself, so the handler below is
                // there for the parser's.
                for (const auto& decode : decoders)
                    QVERIFY(decode(value).isEmpty());
            } catch (const Json::DecodeError& error) {
                QVERIFY(error.message().startsWith(u"JSON: "_s));
            }
        }
    }

    void isoDateOnRandomText()
    {
        QRandomGenerator random(42);
        // The last character is the Arabic-Indic digit zero: a digit to Unicode, but not an ASCII
        // one.
        const QString alphabet = u"0123456789-:T Z+.z\u0660"_s;
        const QStringList valid = {u"2026-12-13T06:49:19.123Z"_s, u"2024-02-29 23:59:59+14:00"_s,
                                   u"2026-12-13T06:49:19.123456+00:00"_s};
        for (int round = 0; round < rounds; ++round) {
            QString text = valid.at(random.bounded(valid.size()));
            // A third of the texts are random throughout and seldom get past the first checks. The
            // rest are valid times with one or two characters overwritten, which keeps their
            // length and brings them close to the edge of what is accepted.
            if (random.bounded(3) == 0) {
                text = randomText(random, alphabet, 34);
            } else {
                for (int edits = random.bounded(1, 3); edits > 0; --edits)
                    text[random.bounded(text.size())] = alphabet.at(random.bounded(alphabet.size()));
            }
            const std::optional<QDateTime> moment = isoDate(text);
            if (!moment)
                continue;
            QVERIFY2(moment->isValid() && moment->timeSpec() == Qt::UTC, qPrintable(text));
            // Where Qt's reader (which also accepts more) reads the same text, both agree.
            const QDateTime qt = QDateTime::fromString(text, Qt::ISODateWithMs);
            // Texts with a point are left out, so times with a fraction of a second are checked
            // only for being valid and in UTC.
            if (qt.isValid() && text.indexOf(u'.') < 0)
                QVERIFY2(qt.toMSecsSinceEpoch() == moment->toMSecsSinceEpoch(), qPrintable(text));
        }
    }

    void parseDecimalOnRandomText()
    {
        QRandomGenerator random(1234);
        const QString alphabet = u"0123456789.,-+ '\u00a0\u2019e\u20acx"_s;
        for (int round = 0; round < rounds * 3; ++round) {
            const QString text = randomText(random, alphabet, 24);
            const std::optional<double> value = MoneyInput::parseDecimal(text);
            if (!value)
                continue;
            QVERIFY2(std::isfinite(*value), qPrintable(text));
            // What the field writes back reads as the same amount, to six decimals.
            const std::optional<double> again = MoneyInput::parseDecimal(MoneyInput::text(*value, u"de"_s));
            // The fixed part covers rounding to six decimals, the relative part the limited
            // precision of large doubles, and it takes over above one million. Text that no longer
            // parses fails at the first condition, before the value is used.
            QVERIFY2(again && qAbs(*again - *value) <= 1e-6 + 1e-12 * qAbs(*value), qPrintable(text));
        }
    }
};

VORNELO_TEST_GUILESS_MAIN(TestRobustness)
#include "tst_robustness.moc"
