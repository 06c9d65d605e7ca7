#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <optional>

// The folder of one print's files (the invoice's HTML, its PDF and page
// pictures): in the temporary folder, named "vornelo-print-" and a random
// part, for this user alone (the folder 0700, the files written here 0600,
// whatever the umask). The process that made it holds it while it lives and
// removes it with the object. A folder whose process was killed is held by
// none: clearLeftovers() removes those of this user.
class PrintFolder
{
public:
    PrintFolder();
    ~PrintFolder();

    PrintFolder(const PrintFolder&) = delete;
    PrintFolder& operator=(const PrintFolder&) = delete;

    bool isValid() const { return m_error.isEmpty(); }
    // Why the folder could not be made; empty when it was.
    QString errorString() const { return m_error; }
    QString path() const { return m_folder ? m_folder->path() : QString(); }
    QString filePath(const QString& name) const { return m_folder ? m_folder->filePath(name) : QString(); }

    // Writes a new file of the folder; an empty text when it was written,
    // else why not.
    QString write(const QString& name, const QByteArray& bytes) const;

    // How the names of print folders begin: "vornelo-print-".
    static QString namePrefix();

    // Removes the print folders of this user in the temporary folder that no
    // running process holds: not another user's, nothing a symbolic link
    // points to. Answers how many it removed. Removes too the lock files
    // that earlier versions kept, one for each temporary folder, where no
    // process holds them: every temporary folder now shares one.
    static int clearLeftovers();

private:
    std::optional<QTemporaryDir> m_folder;
    int m_hold = -1;
    QString m_error;
};
