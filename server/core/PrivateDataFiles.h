#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>

// The data file holds every account's password hash, the secret that signs
// every key and token, and all rows: it, its companions (the write-ahead log,
// its shared memory, a rollback journal, the servers' lock) and the folder that holds them are
// for the server's user alone, whoever starts the server.
namespace PrivateDataFiles {

// A file or folder that could not be made private.
class Failure : public std::runtime_error
{
public:
    Failure(const QString& path, const QString& message)
        : std::runtime_error(message.toStdString()), m_path(path)
    {}
    // The file or folder.
    const QString& path() const { return m_path; }

private:
    QString m_path;
};

// What secure() found.
struct Secured
{
    // A line for each file or folder that was open to other users, and for a
    // folder that stays so.
    QStringList said;
    // The data file or a companion was open to other users: whatever it
    // holds, the secret that signs tokens included, may have been copied.
    bool filesWereOpen = false;
};

// Makes every file the process creates from now on private to its user,
// takes away what other users may do with the data file and its companions,
// and with their folder unless that holds other files too or is a shared one
// (sticky, such as /tmp). Throws Failure when a file or the folder cannot be
// made private.
Secured secure(const QString& dataFile);

} // namespace PrivateDataFiles
