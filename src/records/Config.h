#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Where the backend lives, its anonymous client key, and where the `claude`
// tool is installed. No lookup fails; a source without a usable value falls
// through to the next.
namespace Config {

// The backend's base URL (scheme and host, no trailing slash): the one given
// to useOwnBackend(), else worked out once per process: the bundle settings'
// [bundle] "SUPABASE_URL", else the
// environment variable "SUPABASE_URL", else the bundle settings' [builtin]
// value. An empty or non-text value counts as absent.
QString supabaseURL();

// The backend's anonymous client key, looked up like supabaseURL() under "SUPABASE_ANON_KEY".
QString supabaseAnonKey();

// The address of the update manifest that a release build publishes, looked up
// like supabaseURL() under "VORNELO_UPDATES_URL"; empty for a build that
// publishes none.
QString updatesManifestURL();

// The `claude` executable, worked out at every read, for the AI settings
// and the AI gateway alike: the user setting "ai.cliPath" without the blanks
// and tabs around it when it names an executable file, else the environment
// variable "CLAUDE_CLI_PATH" as it stands, else the first executable of
// claudeCLICandidates() over the search path "PATH", else the first candidate
// (the tool's own install place) whether or not it exists.
QString claudeCLIPath();

// The user setting "ai.cliPath" as a path: blanks and tabs around it removed
// (line breaks stay and make it no path).
QString trimmedCLIPathSetting(const QString& setting);

// The bundle settings file: "vornelo-bundle.ini" beside the executable,
// unless another path is set before the first read (tests).
QString bundleSettingsPath();
void setBundleSettingsPath(const QString& path);

struct Backend
{
    QString url;
    QString anonKey;
};

// The backend settings from a bundle settings file and an environment, without keeping them.
Backend readBackend(const QString& bundleSettingsPath, const QProcessEnvironment& environment);

// The backend the application runs for itself, which supabaseURL() and
// supabaseAnonKey() answer from now on in this process alone: the programs it
// starts get the environment it was started with, and look up their own.
void useOwnBackend(const Backend& backend);

// The places where `claude` is looked for, in order: the home folder's
// ".local/bin", where the tool installs itself; the absolute folders of
// `searchPath` (a list like the variable "PATH"); "/usr/local/bin" and "/usr/bin".
QStringList claudeCLICandidates(const QString& searchPath);

// The claudeCLIPath() rule over given sources.
QString findClaudeCLI(const QString& userSetting, const QString& environmentValue,
                      const QStringList& candidates);

} // namespace Config
