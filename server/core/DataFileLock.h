#pragma once

#include <QString>

#include <chrono>

// One server at a time serves a data file: each holds an exclusive lock on
// the file "<data file>.lock" beside it for as long as it runs, and removes
// the file when it ends, if it is still the one it locked. The lock goes
// with the process however it ends; a server that was stopped (SIGSTOP) or
// hangs keeps it.
class DataFileLock
{
public:
    explicit DataFileLock(const QString& dataFile);
    ~DataFileLock();

    DataFileLock(const DataFileLock&) = delete;
    DataFileLock& operator=(const DataFileLock&) = delete;

    enum class Outcome {
        taken,
        // Another process held it all the while.
        held,
        // The lock file could not be opened or locked.
        failed,
    };

    // Takes the lock, waiting up to `patience` for another server to end.
    Outcome take(std::chrono::milliseconds patience);

    QString path() const { return m_path; }
    // The process that holds the lock, as it wrote in the file; 0 when unknown.
    qint64 holder() const;
    // Why the lock file could not be opened or locked.
    QString errorString() const { return m_error; }

private:
    // Whether the file open is the one at the path, not one removed meanwhile.
    bool isTheFileAtItsPath() const;

    QString m_path;
    int m_descriptor = -1;
    bool m_held = false;
    QString m_error;
};
