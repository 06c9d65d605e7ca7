#pragma once

#include "core/Database.h"

#include <QString>

// The row stamps the server may have given, bounded in the data file
// (row_stamp_mark, schema version 6). A restart continues after the mark:
// rows written then sort after the rows before, and a row written again is
// stamped later than the version its readers hold, also when the clock is now
// behind or the server was killed, without reading every table, and without
// following a created_at that a client wrote ahead of the clock.
//
// While an object of this class lives, every transaction that commits a
// stamp past the mark (Transaction::commit; rows are written in one) moves the
// mark a second past the last stamp given, in the same transaction: a stamp
// that reached the file is never past the mark, and a second of writes moves
// it once.
class RowStampMark : public CommitStep
{
public:
    // Takes the database's commit step, and moves the mark past the stamps
    // given before (an upgrade's).
    explicit RowStampMark(Database& db);
    ~RowStampMark() override;
    RowStampMark(const RowStampMark&) = delete;
    RowStampMark& operator=(const RowStampMark&) = delete;

    void beforeCommit() override;
    void committed() override;

    // Schema version 6's step: the table, holding the greatest stamp the
    // server itself wrote (accounts, sessions, tokens) that is not over a day
    // ahead of the clock; never a stamp a client wrote into a row (a file of
    // an earlier version kept no mark, and this is the best it knows).
    static void createTable(Database& db);
    // Makes row_stamp() give only stamps after the stored mark.
    static void continueAfterStored(Database& db);

private:
    Database& m_db;
    QString m_committed; // the mark in the file
    QString m_written;   // the mark written by the transaction that commits now, if any
};
