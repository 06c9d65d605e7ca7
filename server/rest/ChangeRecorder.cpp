#include "ChangeRecorder.h"

#include "RowJson.h"
#include "core/ServerContext.h"

#include <QJsonDocument>
#include <QTimer>

#include <sqlite3.h>

namespace {

QJsonObject objectOf(sqlite3_value* value)
{
    if (sqlite3_value_type(value) == SQLITE_NULL) {
        return {};
    }
    const auto* data = static_cast<const char*>(sqlite3_value_blob(value));
    return QJsonDocument::fromJson(QByteArray(data, sqlite3_value_bytes(value))).object();
}

QString textOf(sqlite3_value* value)
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return QString::fromUtf8(data, sqlite3_value_bytes(value));
}

// The values a row keeps when it is larger than the recorder takes.
constexpr qsizetype shortValueBytes = 64;

// Text as its UTF-8, objects and lists as their JSON; numbers, booleans and null are short.
qsizetype recordedValueBytes(const QJsonValue& value)
{
    if (value.isString()) {
        return value.toString().toUtf8().size();
    }
    if (value.isObject()) {
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact).size();
    }
    if (value.isArray()) {
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact).size();
    }
    return 0;
}

QJsonObject shortValuesOf(const QJsonObject& row)
{
    QJsonObject kept;
    for (auto value = row.constBegin(); value != row.constEnd(); ++value) {
        if (recordedValueBytes(*value) <= shortValueBytes) {
            kept.insert(value.key(), *value);
        }
    }
    return kept;
}

const QStringList kinds{QStringLiteral("insert"), QStringLiteral("update"), QStringLiteral("delete")};

// The row's primary key as a JSON object ("id" when the table declares no key).
QString keyObject(const TableInfo& table, const QString& alias)
{
    QStringList pairs;
    for (const ColumnInfo& column : table.columns) {
        if (table.primaryKey.isEmpty() ? column.name == QStringLiteral("id")
                                       : table.primaryKey.contains(column.name)) {
            pairs.append(QStringLiteral("'%1', %2").arg(column.name, RowJson::value(column, alias)));
        }
    }
    return QStringLiteral("json_object(%1)").arg(pairs.join(QStringLiteral(", ")));
}

// One temporary trigger per table and kind of change: they live with this
// connection only and, while the table is followed, hand the row to rest_capture().
QString triggers(const TableInfo& table)
{
    const QString newRow = RowJson::object(table, QStringLiteral("NEW"));
    const QString oldKey = keyObject(table, QStringLiteral("OLD"));
    const QString oldRow = RowJson::object(table, QStringLiteral("OLD"));
    const QString name = table.name;
    return QStringLiteral(
               "CREATE TEMP TRIGGER IF NOT EXISTS rest_capture_%1_insert AFTER INSERT ON main.%1 "
               "WHEN rest_followed('%1') BEGIN SELECT rest_capture('%1', 'INSERT', %2, NULL); END;\n"
               "CREATE TEMP TRIGGER IF NOT EXISTS rest_capture_%1_update AFTER UPDATE ON main.%1 "
               "WHEN rest_followed('%1') BEGIN SELECT rest_capture('%1', 'UPDATE', %2, %3); END;\n"
               "CREATE TEMP TRIGGER IF NOT EXISTS rest_capture_%1_delete AFTER DELETE ON main.%1 "
               "WHEN rest_followed('%1') BEGIN SELECT rest_capture('%1', 'DELETE', NULL, %4); END;\n")
        .arg(name, newRow, oldKey, oldRow);
}

} // namespace

ChangeRecorder::ChangeRecorder(ServerContext& context, const Catalog& catalog) : m_context(context)
{
    sqlite3* db = context.db().handle();
    const int rc = sqlite3_create_function_v2(db, "rest_capture", 4, SQLITE_UTF8, this, capture, nullptr,
                                              nullptr, nullptr);
    if (rc != SQLITE_OK) {
        throw DatabaseError(rc, QStringLiteral("cannot register rest_capture"));
    }
    const int followedRc = sqlite3_create_function_v2(db, "rest_followed", 1, SQLITE_UTF8, &context.changes(),
                                                      followed, nullptr, nullptr, nullptr);
    if (followedRc != SQLITE_OK) {
        throw DatabaseError(followedRc, QStringLiteral("cannot register rest_followed"));
    }
    QString sql;
    for (const TableInfo& table : catalog.tables()) {
        if (!table.isView) {
            sql += triggers(table);
            for (const QString& kind : kinds) {
                m_triggers.append(QStringLiteral("rest_capture_%1_%2").arg(table.name, kind));
            }
        }
    }
    context.db().execute(sql);
    sqlite3_commit_hook(db, committed, this);
    sqlite3_rollback_hook(db, rolledBack, this);
}

ChangeRecorder::~ChangeRecorder()
{
    sqlite3* db = m_context.db().handle();
    sqlite3_commit_hook(db, nullptr, nullptr);
    sqlite3_rollback_hook(db, nullptr, nullptr);
    // Later writes go on unrecorded.
    for (const QString& name : std::as_const(m_triggers)) {
        try {
            m_context.db().execute(QStringLiteral("DROP TRIGGER IF EXISTS temp.%1").arg(name));
        } catch (const DatabaseError&) {
            // A closing connection keeps its temporary triggers no longer anyway.
        }
    }
}

void ChangeRecorder::capture(sqlite3_context* context, int, sqlite3_value** values)
{
    auto* recorder = static_cast<ChangeRecorder*>(sqlite3_user_data(context));
    Change change{textOf(values[0]), textOf(values[1]), objectOf(values[2]), objectOf(values[3])};
    if (sqlite3_value_bytes(values[2]) + qint64(sqlite3_value_bytes(values[3])) >
        recorder->m_context.options().maxChangeBytes) {
        change.record = shortValuesOf(change.record);
        change.oldRecord = shortValuesOf(change.oldRecord);
        change.tooLarge = true;
    }
    recorder->m_pending.append(std::move(change));
    sqlite3_result_null(context);
}

void ChangeRecorder::followed(sqlite3_context* context, int, sqlite3_value** values)
{
    const auto* bus = static_cast<const ChangeBus*>(sqlite3_user_data(context));
    sqlite3_result_int(context, bus->follows(textOf(values[0])) ? 1 : 0);
}

int ChangeRecorder::committed(void* data)
{
    auto* recorder = static_cast<ChangeRecorder*>(data);
    if (!recorder->m_pending.isEmpty()) {
        recorder->m_committed += std::exchange(recorder->m_pending, {});
        // No statement may run inside the hook; whoever committed may publish
        // first, else the event loop does.
        QTimer::singleShot(0, &recorder->m_queue, [recorder] { recorder->publish(); });
    }
    return 0;
}

void ChangeRecorder::rolledBack(void* data)
{
    static_cast<ChangeRecorder*>(data)->m_pending.clear();
}

void ChangeRecorder::publish()
{
    const QList<Change> changes = std::exchange(m_committed, {});
    for (const Change& change : changes) {
        emit m_context.changes().rowChanged(change.table, change.type, change.record, change.oldRecord,
                                            change.tooLarge);
    }
}
