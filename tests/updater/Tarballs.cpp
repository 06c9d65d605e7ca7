/*
 * Builds gzip-compressed tarballs in memory with libarchive, so that a test has the bytes at hand
 * to publish and to hash. release() lists the entries of a well-formed installation, a test may
 * add or take away entries, and make() writes the list out in the order given. Names and link
 * targets go in as they are, so an entry that points outside the tree reaches the code under test
 * unchanged.
 */
#include "Tarballs.h"

#include <archive.h>
#include <archive_entry.h>
#include <memory>
#include <vector>

namespace Tarballs {

QByteArray make(const QList<Entry>& entries)
{
    // The compressed archive has to fit in these 16 MiB: libarchive writes into the memory it is
    // handed and cannot enlarge it.
    std::vector<char> buffer(16 * 1024 * 1024);
    size_t used = 0;
    archive* writer = archive_write_new();
    archive_write_add_filter_gzip(writer);
    archive_write_set_format_pax_restricted(writer);
    archive_write_open_memory(writer, buffer.data(), buffer.size(), &used);
    for (const Entry& item : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, item.name.toUtf8().constData());
        switch (item.kind) {
        case Entry::Kind::file:
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_size(entry, item.content.size());
            break;
        case Entry::Kind::folder:
            archive_entry_set_filetype(entry, AE_IFDIR);
            break;
        case Entry::Kind::symlink:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, item.target.toUtf8().constData());
            break;
        case Entry::Kind::hardlink:
            archive_entry_set_filetype(entry, AE_IFREG);
            // A hard link is a regular file entry that names its target and carries no data, hence
            // no size here.
            archive_entry_set_hardlink(entry, item.target.toUtf8().constData());
            break;
        }
        archive_entry_set_perm(entry, item.kind == Entry::Kind::folder ? 0755 : item.mode);
        archive_write_header(writer, entry);
        if (item.kind == Entry::Kind::file)
            archive_write_data(writer, item.content.constData(), size_t(item.content.size()));
        archive_entry_free(entry);
    }
    // Closing flushes the compressor and the end of the archive, so `used` is final only from here
    // on.
    archive_write_close(writer);
    archive_write_free(writer);
    return QByteArray(buffer.data(), qsizetype(used));
}

QList<Entry> release(const QString& version)
{
    // Started with version 2.0.0 and process 4321, the script writes "2.0.0 4321", without a line
    // end.
    const QByteArray program = "#!/bin/sh\nprintf '%s %s' '" + version.toUtf8() +
                               "' \"$VORNELO_RELAUNCH_AFTER_PID\" > \"$UPDATER_TEST_REPORT\"\n";
    return {
        {QStringLiteral("vornelo-install"), Entry::Kind::file, "marker\n"},
        {QStringLiteral("bin"), Entry::Kind::folder},
        {QStringLiteral("bin/vornelo"), Entry::Kind::file, program, 0755},
        {QStringLiteral("bin/vornelo-bundle.ini"), Entry::Kind::file, "[bundle]\n"},
        {QStringLiteral("share/applications/vornelo.desktop"), Entry::Kind::file, "[Desktop Entry]\n"},
    };
}

} // namespace Tarballs
