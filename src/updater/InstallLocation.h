#pragma once

#include <QString>
#include <QStringList>

// Where the running program is installed, and whether it may replace itself.
//
// The program updates itself only from an installation of its own tarball in
// a folder of its own (`cmake --install build --prefix ~/.local/opt/vornelo`):
// the folder holds the marker file the install puts there and nothing the
// tarball does not ship, so replacing it can never take other programs' files
// along. A program in a folder the user cannot write was installed by a
// package manager, which also brings its updates. Anything else (a build
// tree, a shared prefix such as ~/.local) is left alone.
struct InstallLocation
{
    enum class Kind { ownFolder, packageManager, elsewhere };

    Kind kind = Kind::elsewhere;
    // The installation's folder, which holds "bin/".
    QString root;
    // The program's path inside the folder ("bin/vornelo").
    QString program;

    // The marker file at the top of an installation, as the install rule names it.
    static constexpr auto markerName = "vornelo-install";

    // The location of the program at `programPath`.
    static InstallLocation of(const QString& programPath);
    // The location of this program.
    static InstallLocation ofThisProgram();

    // Whether `folder` looks like an installation of the tarball: the marker,
    // and only the folders the tarball ships, with nothing but its own programs
    // in "bin/".
    static bool isOwnInstall(const QString& folder);

    QString programPath() const { return root + u'/' + program; }
};
