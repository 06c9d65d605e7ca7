#include "RowStampMark.h"

#include "core/Database.h"
#include "core/Timestamps.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <optional>
#include <utility>

namespace {

// How far past the last stamp given a transaction moves the mark: the stamps
// of the writes of the next second need no write of it.
constexpr std::chrono::seconds markAhead{1};

// The stamps only the server writes, by its own clock: accounts, sessions,
// tokens and mail. A row's created_at, and its updated_at when it is
// inserted, may be a client's (a row recorded elsewhere keeps its times), and
// such a stamp, however far ahead, must not carry every later row with it.
// Stamps of the rows that are not ahead of the clock would add nothing.
struct ServerStamps
{
    const char* table;
    std::initializer_list<const char*> columns;
};

const ServerStamps serverStamps[] = {
    {"auth_users", {"created_at", "updated_at", "email_confirmed_at", "last_sign_in_at"}},
    {"auth_identities", {"created_at", "updated_at", "last_sign_in_at"}},
    {"auth_sessions", {"created_at", "updated_at", "refreshed_at"}},
    {"auth_refresh_tokens", {"created_at", "updated_at"}},
    {"auth_one_time_tokens", {"created_at"}},
    {"auth_flow_states", {"created_at"}},
    {"auth_outbox", {"created_at"}},
    {"auth_mail_requests", {"requested_at"}},
};

// The greatest of those stamps not over a day ahead of the clock, in the
// stored form; empty when there is none.
QString greatestServerStamp(Database& db)
{
    const QString latestOwn = Timestamps::format(QDateTime::currentDateTimeUtc().addDays(1));
    QString greatest;
    for (const ServerStamps& stamps : serverStamps) {
        Statement info = db.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?1)"));
        info.bind(1, QString::fromLatin1(stamps.table));
        QStringList present;
        while (info.step())
            present.append(info.text(0));
        for (const char* column : stamps.columns) {
            if (!present.contains(QLatin1String(column)))
                continue;
            // Earlier releases wrote some of them as "2026-01-05T09:00:00Z".
            Statement latest =
                db.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %1 IS NOT NULL ORDER BY %1 DESC")
                               .arg(QLatin1String(column), QLatin1String(stamps.table)));
            while (latest.step()) {
                const std::optional<QString> stamp = Timestamps::normalize(latest.text(0));
                if (stamp && *stamp <= latestOwn) {
                    greatest = std::max(greatest, *stamp);
                    break;
                }
            }
        }
    }
    return greatest;
}

QString storedMark(Database& db)
{
    Statement mark = db.prepare(QStringLiteral("SELECT stamp FROM row_stamp_mark"));
    return mark.step() ? mark.text(0) : QString();
}

} // namespace

RowStampMark::RowStampMark(Database& db) : m_db(db), m_committed(storedMark(db))
{
    m_db.setCommitStep(this);
    Transaction transaction(m_db);
    transaction.commit();
}

RowStampMark::~RowStampMark()
{
    m_db.setCommitStep(nullptr);
}

void RowStampMark::beforeCommit()
{
    m_written.clear();
    const QString last = Timestamps::lastRowStamp();
    if (last <= m_committed)
        return;
    const QString mark = Timestamps::later(last, markAhead);
    m_db.prepare(QStringLiteral("UPDATE row_stamp_mark SET stamp = ?1 WHERE stamp < ?1")).bind(1, mark).run();
    m_written = mark;
}

void RowStampMark::committed()
{
    if (!m_written.isEmpty())
        m_committed = std::max(m_committed, std::exchange(m_written, QString()));
}

void RowStampMark::createTable(Database& db)
{
    db.execute(QStringLiteral("CREATE TABLE row_stamp_mark (id integer PRIMARY KEY CHECK (id = 1), "
                              "stamp text NOT NULL)"));
    db.prepare(QStringLiteral("INSERT INTO row_stamp_mark (id, stamp) VALUES (1, ?1)"))
        .bind(1, greatestServerStamp(db))
        .run();
}

void RowStampMark::continueAfterStored(Database& db)
{
    const QString mark = storedMark(db);
    if (!mark.isEmpty())
        Timestamps::rowStampsAfter(mark);
}
