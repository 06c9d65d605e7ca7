#pragma once

#include "updater/TarballUnpack.h"

#include <QString>

#include <optional>

// Unpacks a release tarball into a folder by the rules of TarballUnpack. The
// unpacking module makes the one that reads tarballs with libarchive; the
// updater opens that module when it first installs a release, so the program
// does not carry libarchive (and what it links) until then.
class TarballUnpacker
{
public:
    virtual ~TarballUnpacker() = default;

    virtual std::optional<TarballUnpack::Failure> unpack(const QString& tarball, const QString& folder) = 0;
};

// The unpacking module's entry: a new unpacker, owned by the caller.
using MakeTarballUnpacker = TarballUnpacker* (*)();
inline constexpr char unpackModuleName[] = "vornelo-updater-unpack";
inline constexpr char unpackModuleEntry[] = "vornelo_make_tarball_unpacker";
