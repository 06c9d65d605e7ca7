#pragma once

#include <QHash>
#include <QMap>
#include <QString>

#include <memory>

// What the store heard of one table's rows while its requests were out: a
// read or a write sent before a change and answered after it carries the row
// as it was, and must not put that back. Each request that brings rows of the
// table holds a pass from before it is sent until its rows are in. Rows
// written or deleted here, or by others through the change feed, are noted
// with the number of the last pass opened; a list that a pass brings then
// learns which rows changed since it went out. A note is forgotten once no
// pass opened before it is still out, and nothing is noted while no pass is
// out.
class RowDoor
{
    struct State;

public:
    // A request of the table that is out, from its opening until it is gone.
    class Pass
    {
    public:
        Pass(Pass&& other) noexcept;
        Pass& operator=(Pass&&) = delete;
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        ~Pass();

    private:
        friend class RowDoor;
        Pass(std::weak_ptr<State> state, quint64 number);

        std::weak_ptr<State> m_state; // the door may go first
        quint64 m_number = 0;
    };

    RowDoor();

    Pass open();

    void noteWritten(const QString& id);
    void noteDeleted(const QString& id);
    // A row id never comes back once deleted: a row of a deleted id that
    // arrives now comes from a request sent before the deletion.
    bool isDeleted(const QString& id) const;
    // Every row changed since `pass` was opened, by id: true when deleted
    // (the last change counts).
    QHash<QString, bool> changesSince(const Pass& pass) const;

private:
    void note(const QString& id, bool deleted);

    std::shared_ptr<State> m_state;
};
