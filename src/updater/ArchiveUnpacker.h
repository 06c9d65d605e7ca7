#pragma once

#include "updater/TarballUnpacker.h"

// Unpacks release tarballs with libarchive, entry by entry, refusing any that
// would land outside the folder.
class ArchiveUnpacker : public TarballUnpacker
{
public:
    std::optional<TarballUnpack::Failure> unpack(const QString& tarball, const QString& folder) override;
};
