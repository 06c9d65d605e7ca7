/*
 * Copies a gzip-compressed tar to disk by pairing a libarchive reader with a libarchive disk
 * writer. Each header is read, its names are checked with staysInside and rewritten as absolute
 * paths, and then its data blocks are passed from reader to writer. The first failure ends the run
 * and is returned with a kind that tells a bad archive from a refused entry or a failed write;
 * entries already written stay on disk.
 */
#include "updater/ArchiveUnpacker.h"

#include <QDir>
#include <QFile>

#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <memory>

using namespace Qt::StringLiterals;
using TarballUnpack::Failure;
using TarballUnpack::staysInside;

namespace {

// archive_read_free also closes the archive, so the early returns in unpack need no cleanup of
// their own.
struct ReaderDeleter
{
    void operator()(archive* reader) const { archive_read_free(reader); }
};

struct WriterDeleter
{
    void operator()(archive* writer) const { archive_write_free(writer); }
};

QString errorText(archive* handle)
{
    const char* text = archive_error_string(handle);
    return text ? QString::fromLocal8Bit(text) : u"unknown error"_s;
}

// Must run before another call on the writer, because the error number and text are those of its
// latest failure. A full disk and an exhausted quota (EDQUOT) both count as diskFull.
Failure writeFailure(archive* writer)
{
    const int error = archive_errno(writer);
    const Failure::Kind kind =
        error == ENOSPC || error == EDQUOT ? Failure::Kind::diskFull : Failure::Kind::writeFailed;
    return {kind, errorText(writer)};
}

Failure unsafeEntry(const QString& name)
{
    return {Failure::Kind::unsafeEntry, name};
}

} // namespace

std::optional<Failure> ArchiveUnpacker::unpack(const QString& tarball, const QString& folder)
{
    const std::unique_ptr<archive, ReaderDeleter> reader(archive_read_new());
    archive_read_support_filter_gzip(reader.get());
    archive_read_support_format_tar(reader.get());
    if (archive_read_open_filename(reader.get(), QFile::encodeName(tarball).constData(), 64 * 1024) !=
        ARCHIVE_OK)
        return Failure{Failure::Kind::unreadable, errorText(reader.get())};
    if (!QDir().mkpath(folder))
        return Failure{Failure::Kind::writeFailed, folder};

    const std::unique_ptr<archive, WriterDeleter> writer(archive_write_disk_new());
    archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_TIME |
                                                     ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                     ARCHIVE_EXTRACT_SECURE_NODOTDOT);
    // Names are checked above and then written below the folder as absolute paths.
    const QString top = QDir(folder).absolutePath() + u'/';

    for (;;) {
        archive_entry* entry = nullptr;
        const int next = archive_read_next_header(reader.get(), &entry);
        if (next == ARCHIVE_EOF)
            break;
        // A warning still delivers a usable header, so only worse results end the run.
        if (next != ARCHIVE_OK && next != ARCHIVE_WARN)
            return Failure{Failure::Kind::unreadable, errorText(reader.get())};

        const char* rawName = archive_entry_pathname(entry);
        const QString name = rawName ? QString::fromUtf8(rawName) : QString();
        const mode_t type = archive_entry_filetype(entry);
        const char* hardlink = archive_entry_hardlink(entry);
        const char* symlink = archive_entry_symlink(entry);
        // Hard links are recognised by their target, not by the file type, so they are tested
        // first.
        if (hardlink) {
            if (!staysInside(name) || !staysInside(QString::fromUtf8(hardlink)))
                return unsafeEntry(name);
            // A hard link's target is named from the top of the archive, so "bin/a" must become
            // "<folder>/bin/a"; left relative, it would be looked up from the process's working
            // directory.
            archive_entry_copy_hardlink(entry,
                                        QFile::encodeName(top + QString::fromUtf8(hardlink)).constData());
        } else if (type == AE_IFLNK) {
            // A symlink's target is checked relative to the link's own folder and is written
            // unchanged, so links between unpacked files still work if the folder is renamed.
            if (!symlink || !staysInside(name, QString::fromUtf8(symlink)))
                return unsafeEntry(name);
        } else if (type != AE_IFREG && type != AE_IFDIR) {
            return unsafeEntry(name);
        } else if (!staysInside(name)) {
            return unsafeEntry(name);
        }
        archive_entry_copy_pathname(entry, QFile::encodeName(top + name).constData());

        if (archive_write_header(writer.get(), entry) != ARCHIVE_OK)
            return writeFailure(writer.get());
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        // The offset goes along with each block because a sparse file's blocks need not be
        // adjacent. Entries without data reach the end at once.
        for (;;) {
            const int read = archive_read_data_block(reader.get(), &block, &size, &offset);
            if (read == ARCHIVE_EOF)
                break;
            if (read != ARCHIVE_OK)
                return Failure{Failure::Kind::unreadable, errorText(reader.get())};
            if (archive_write_data_block(writer.get(), block, size, offset) != ARCHIVE_OK)
                return writeFailure(writer.get());
        }
        // Finishing the entry can itself fail, so its result counts as a write failure too.
        if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK)
            return writeFailure(writer.get());
    }
    // Closing applies what the writer put off until the end, such as folder times and permissions,
    // so success is reported only after it.
    if (archive_write_close(writer.get()) != ARCHIVE_OK)
        return writeFailure(writer.get());
    return std::nullopt;
}
