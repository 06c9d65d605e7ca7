#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

class Statement;

// Writes each row of a read as a JSON object from the columns of its
// statement, byte for byte as SQLite's json_object() writes it: letting
// SQLite build each row's JSON cost a small read more than anything else.
class RowWriter
{
public:
    // How a column's value becomes a member's value.
    enum class Kind {
        plain,   // null, a number or a string, as the value is
        boolean, // 0 or 1 (or null) written as false or true
        json,    // JSON text, written as it is
    };

    void addMember(const QString& key, Kind kind);
    qsizetype size() const { return m_members.size(); }

    // Appends the statement's current row, its columns in the order of the members.
    void append(QByteArray& out, const Statement& row) const;

private:
    struct Member
    {
        QByteArray key; // the name as a JSON string, with its colon
        Kind kind;
    };

    QList<Member> m_members;
};
