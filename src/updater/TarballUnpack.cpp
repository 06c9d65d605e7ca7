/*
 * Holds the path rules for tarball entries and the way to the unpacker that applies them. unpack()
 * fetches a factory function from the unpacking module, makes an unpacker and hands the work over;
 * staysInside() judges names and link targets as text, without looking at the disk.
 */
#include "updater/TarballUnpack.h"

#include "platform/modules/ProgramModule.h"
#include "updater/TarballUnpacker.h"

#include <QDir>

#include <memory>

using namespace Qt::StringLiterals;

namespace TarballUnpack {

namespace {

// A relative path without "..": where it points when read from the folder's top.
bool isInsideRelative(const QString& path)
{
    if (path.isEmpty() || path.startsWith(u'/'))
        return false;
    // Whole steps are compared, so "a..b" is accepted while "a/../b" is refused, even though it
    // would end up inside.
    const QStringList steps = path.split(u'/', Qt::SkipEmptyParts);
    return !steps.contains(u".."_s);
}

} // namespace

bool staysInside(const QString& name, const QString& linkTarget)
{
    if (!isInsideRelative(name))
        return false;
    if (linkTarget.isEmpty())
        return true;
    if (linkTarget.startsWith(u'/'))
        return false;
    // The target is read from the link's own folder.
    const QString linkFolder = name.section(u'/', 0, -2, QString::SectionSkipEmpty);
    // "/root/" stands in for the folder. For the link "bin/a", the target "../share/x" resolves to
    // "/root/share/x" and passes, while "../../x" gives "/x" and is refused. A target that
    // resolves to the top itself gives "/root", without the slash, and is refused too.
    const QString resolved = QDir::cleanPath(u"/root/"_s + linkFolder + u'/' + linkTarget);
    return resolved.startsWith(u"/root/"_s);
}

std::optional<Failure> unpack(const QString& tarball, const QString& folder)
{
    QString error;
    const auto make = reinterpret_cast<MakeTarballUnpacker>(
        ProgramModule(QString::fromLatin1(unpackModuleName)).entry(unpackModuleEntry, error));
    if (!make)
        return Failure{Failure::Kind::unpackerMissing, error};
    const std::unique_ptr<TarballUnpacker> unpacker(make());
    return unpacker->unpack(tarball, folder);
}

} // namespace TarballUnpack
