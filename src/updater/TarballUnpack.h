#pragma once

#include <QString>

#include <optional>

// Unpacks a release tarball (gzip-compressed tar) into a folder. Every entry
// must stay inside that folder: an absolute name, a ".." step, or a link that
// points outside refuses the whole tarball, as do devices and pipes. Files
// keep their permission bits (the programs stay executable).
namespace TarballUnpack {

struct Failure
{
    enum class Kind {
        // The tarball cannot be read or is damaged.
        unreadable,
        // An entry would land outside the folder, or is of a kind not unpacked.
        unsafeEntry,
        // Writing into the folder failed (no room, no permission).
        writeFailed,
        // The program's unpacking module cannot be opened.
        unpackerMissing,
        // The folder's disk has no room left.
        diskFull,
    };

    Kind kind;
    // The entry's name, or the reason as the system gives it.
    QString detail;
};

// Unpacks `tarball` into `folder`, which is created and should be empty, with
// the unpacker of the program's unpacking module (opened on first use).
// Nothing on success; on a failure the folder may hold part of the entries.
std::optional<Failure> unpack(const QString& tarball, const QString& folder);

// Whether an entry named `name` (a link pointing to `linkTarget`, when given)
// stays inside the folder it is unpacked into.
bool staysInside(const QString& name, const QString& linkTarget = {});

} // namespace TarballUnpack
