#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class Database;

// The greatest row stamp the server has given, kept in the data file
// (row_stamp_mark, schema version 6). A restart continues after it: rows
// written then sort after the rows before, also when the clock is now behind,
// without reading every table, and without following a created_at that a
// client wrote ahead of the clock.
//
// An object of this class writes the mark every second while stamps are
// given, and once more when it goes; the process must then end cleanly
// (vornelo-server does on SIGTERM and SIGINT).
class RowStampMark : public QObject
{
    Q_OBJECT

public:
    explicit RowStampMark(Database& db, QObject* parent = nullptr);
    ~RowStampMark() override;

    // Writes the last stamp given when it is past the stored mark; a failure
    // goes to standard error.
    void record();

    // Schema version 6's step: the table, holding the greatest stamp the
    // server itself wrote (accounts, sessions, tokens) that is not over a day
    // ahead of the clock; never a stamp a client wrote into a row (a file of
    // an earlier version kept no mark, and this is the best it knows).
    static void createTable(Database& db);
    // Makes row_stamp() give only stamps after the stored mark.
    static void continueAfterStored(Database& db);

private:
    Database& m_db;
    QString m_recorded;
    QTimer m_timer;
};
