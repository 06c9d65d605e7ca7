/*
 * Finds the tool's path afresh on each call by passing the cleaned stored override, the
 * environment variable and the candidate list to the configuration lookup.
 */
#include "ai/ClaudeCLI.h"

#include "records/Config.h"
#include "records/UserDefaults.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace ClaudeCLI {

QString resolvedPath()
{
    const QVariant stored = UserDefaults::open().value(u"ai.cliPath"_s);
    // A stored value that is not a string counts as no override, rather than being converted into
    // a path.
    const QString override =
        stored.typeId() == QMetaType::QString ? trimmedOverride(stored.toString()) : QString();
    return Config::findClaudeCLI(override, qEnvironmentVariable("CLAUDE_CLI_PATH"),
                                 Config::claudeCLICandidates());
}

QString trimmedOverride(const QString& stored)
{
    auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype start = 0;
    qsizetype end = stored.size();
    while (start < end && isBlank(stored.at(start)))
        ++start;
    while (end > start && isBlank(stored.at(end - 1)))
        --end;
    // For a tab, a blank, "/opt/claude" and a blank, start is 2 and end 13, giving 11 characters;
    // all blanks give an empty string.
    return stored.mid(start, end - start);
}

bool isExecutableFile(const QString& path)
{
    const QFileInfo file(path);
    return !path.isEmpty() && file.isFile() && file.isExecutable();
}

} // namespace ClaudeCLI
