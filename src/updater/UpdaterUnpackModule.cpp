#include "updater/ArchiveUnpacker.h"

// The unpacking module's entry.
extern "C" Q_DECL_EXPORT TarballUnpacker* vornelo_make_tarball_unpacker()
{
    return new ArchiveUnpacker;
}
