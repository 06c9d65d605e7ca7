#include "RowStampMark.h"

#include "RestSchema.h"
#include "core/Database.h"
#include "core/Timestamps.h"

#include <cstdio>

namespace {

QString storedMark(Database& db)
{
    Statement mark = db.prepare(QStringLiteral("SELECT stamp FROM row_stamp_mark"));
    return mark.step() ? mark.text(0) : QString();
}

} // namespace

RowStampMark::RowStampMark(Database& db, QObject* parent)
    : QObject(parent), m_db(db), m_recorded(storedMark(db))
{
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &RowStampMark::record);
    m_timer.start();
}

RowStampMark::~RowStampMark()
{
    record();
}

void RowStampMark::record()
{
    const QString last = Timestamps::lastRowStamp();
    if (last <= m_recorded)
        return;
    try {
        m_db.prepare(QStringLiteral("UPDATE row_stamp_mark SET stamp = ?1 WHERE stamp < ?1"))
            .bind(1, last)
            .run();
        m_recorded = last;
    } catch (const DatabaseError& error) {
        // Tried again at the next turn.
        std::fprintf(stderr, "vornelo-server: the last row stamp was not kept: %s\n", error.what());
    }
}

void RowStampMark::createTable(Database& db)
{
    db.execute(QStringLiteral("CREATE TABLE row_stamp_mark (id integer PRIMARY KEY CHECK (id = 1), "
                              "stamp text NOT NULL)"));
    db.prepare(QStringLiteral("INSERT INTO row_stamp_mark (id, stamp) VALUES (1, ?1)"))
        .bind(1, RestSchema::greatestStoredStamp(db))
        .run();
}

void RowStampMark::continueAfterStored(Database& db)
{
    const QString mark = storedMark(db);
    if (!mark.isEmpty())
        Timestamps::rowStampsAfter(mark);
}

#include "moc_RowStampMark.cpp"
