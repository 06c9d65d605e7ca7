#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

class TableColumns;

// One entry of a join's "postgres_changes" list: the kind of change ("*",
// "INSERT", "UPDATE" or "DELETE") on one table of schema "public", optionally
// narrowed by a filter "column=eq.value".
class ChangeSubscription
{
public:
    // None, with the reason in error, when the entry is not such an object.
    static std::optional<ChangeSubscription> parse(const QJsonValue& entry, QString& error);

    struct Filter
    {
        QString column;
        QString value;
    };

    const QString& table() const { return m_table; }
    const std::optional<Filter>& filter() const { return m_filter; }
    // What the entry takes to hold: the size of its JSON text.
    qsizetype bytes() const { return m_bytes; }
    // The reason the entry does not fit the table (unknown table or filter column), or none.
    std::optional<QString> mismatchWith(const TableColumns& columns) const;

    // Whether a change of that type, leaving or removing this row, is wanted.
    bool matches(const QString& table, const QString& type, const QJsonObject& row) const;

    // Identifies the entry in join replies and in the "ids" of pushed changes;
    // equal entries get equal ids.
    qint64 id() const { return m_id; }
    // The entry as the client sent it, with its "id" added.
    QJsonObject toJson() const;

private:
    ChangeSubscription() = default;

    QString m_event;
    QString m_table;
    std::optional<Filter> m_filter;
    QJsonObject m_params;
    qint64 m_id = 0;
    qsizetype m_bytes = 0;
};
