/*
 * Finds the backend, the update manifest and the `claude` tool by falling through an ordered list
 * of sources until one gives a usable text. The backend pair goes through backend(), which prefers
 * the value stored by useOwnBackend() to one read once per process, while the manifest address and
 * the tool path are looked up afresh on every call. Two mutexes guard the replaceable state, the
 * settings path and the own backend. A settings path set after the configured backend was first
 * read no longer changes that backend.
 */
#include "records/Config.h"

#include "records/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSettings>

#include <optional>

using namespace Qt::StringLiterals;

namespace Config {

namespace {

QMutex pathMutex;
QString overriddenBundleSettingsPath;

QMutex ownBackendMutex;
std::optional<Backend> ownBackendValue;

// A text value that is not empty, or an empty text for anything else.
QString usableText(const QVariant& value)
{
    // QSettings reads an ini value with an unquoted comma as a list of strings, so such a value
    // counts as absent.
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

QString lookUp(QSettings& bundle, const QProcessEnvironment& environment, const QString& key)
{
    QString value = usableText(bundle.value(u"bundle/"_s + key));
    if (value.isEmpty())
        value = environment.value(key);
    // A variable that is set but empty falls through to here just like one that is not set.
    if (value.isEmpty())
        value = usableText(bundle.value(u"builtin/"_s + key));
    return value;
}

bool isExecutableFile(const QString& path)
{
    // QFileInfo follows symbolic links, so a link to an executable counts. A folder often carries
    // the execute permission too, which is why isFile() is asked as well.
    const QFileInfo file(path);
    return file.isFile() && file.isExecutable();
}

const Backend& configuredBackend()
{
    // Initialised on the first call, which C++ makes safe across threads; later changes to the
    // file or the environment go unseen.
    static const Backend value = readBackend(bundleSettingsPath(), QProcessEnvironment::systemEnvironment());
    return value;
}

Backend backend()
{
    {
        // The lock covers only the copy of the own value and is released before the fallback,
        // whose first call reads a file and takes pathMutex.
        const QMutexLocker lock(&ownBackendMutex);
        if (ownBackendValue)
            return *ownBackendValue;
    }
    return configuredBackend();
}

} // namespace

QString supabaseURL()
{
    return backend().url;
}

QString supabaseAnonKey()
{
    return backend().anonKey;
}

QString updatesManifestURL()
{
    QSettings bundle(bundleSettingsPath(), QSettings::IniFormat);
    return lookUp(bundle, QProcessEnvironment::systemEnvironment(), u"VORNELO_UPDATES_URL"_s);
}

QString claudeCLIPath()
{
    return findClaudeCLI(trimmedCLIPathSetting(usableText(UserDefaults::open().value(u"ai.cliPath"_s))),
                         qEnvironmentVariable("CLAUDE_CLI_PATH"),
                         claudeCLICandidates(qEnvironmentVariable("PATH")));
}

QString trimmedCLIPathSetting(const QString& setting)
{
    auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype start = 0;
    qsizetype end = setting.size();
    while (start < end && isBlank(setting.at(start)))
        ++start;
    while (end > start && isBlank(setting.at(end - 1)))
        --end;
    // For " \t/a " the loops stop at start 2 and end 4, which gives "/a"; a text of blanks alone
    // gives an empty one.
    return setting.mid(start, end - start);
}

QString bundleSettingsPath()
{
    const QMutexLocker lock(&pathMutex);
    if (!overriddenBundleSettingsPath.isEmpty())
        return overriddenBundleSettingsPath;
    // applicationDirPath() needs an application object.
    if (!QCoreApplication::instance())
        return QString();
    return QDir(QCoreApplication::applicationDirPath()).filePath(u"vornelo-bundle.ini"_s);
}

void setBundleSettingsPath(const QString& path)
{
    const QMutexLocker lock(&pathMutex);
    overriddenBundleSettingsPath = path;
}

Backend readBackend(const QString& bundleSettingsPath, const QProcessEnvironment& environment)
{
    QSettings bundle(bundleSettingsPath, QSettings::IniFormat);
    return {lookUp(bundle, environment, u"SUPABASE_URL"_s),
            lookUp(bundle, environment, u"SUPABASE_ANON_KEY"_s)};
}

void useOwnBackend(const Backend& backend)
{
    const QMutexLocker lock(&ownBackendMutex);
    ownBackendValue = backend;
}

QStringList claudeCLICandidates(const QString& searchPath)
{
    QStringList candidates{QDir::homePath() + u"/.local/bin/claude"_s};
    // A relative entry would find a `claude` in whatever folder the program was started from.
    for (const QString& folder : searchPath.split(u':', Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(folder))
            candidates.append(QDir::cleanPath(folder) + u"/claude"_s);
    }
    candidates.append({u"/usr/local/bin/claude"_s, u"/usr/bin/claude"_s});
    // The first occurrence stays: with "/usr/bin" in the search path, its place there counts and
    // the fixed entry drops out.
    candidates.removeDuplicates();
    return candidates;
}

QString findClaudeCLI(const QString& userSetting, const QString& environmentValue,
                      const QStringList& candidates)
{
    if (!userSetting.isEmpty() && isExecutableFile(userSetting))
        return userSetting;
    // Not tested for being executable: a non-empty value ends the search even when no such file
    // exists.
    if (!environmentValue.isEmpty())
        return environmentValue;
    for (const QString& candidate : candidates) {
        if (isExecutableFile(candidate))
            return candidate;
    }
    // Unlike at(0), value(0) accepts an empty list and then gives an empty text.
    return candidates.value(0);
}

} // namespace Config
