#pragma once

#include <QString>

// Where the local `claude` tool is, for the gateway and the settings alike:
// the user's override "ai.cliPath" (blanks and tabs around it ignored) when it
// names an executable file, else the environment variable "CLAUDE_CLI_PATH",
// else the first executable of the usual install places. The search path of
// the environment is not consulted.
namespace ClaudeCLI {

QString resolvedPath();

// The override as the settings hold it, without the blanks and tabs around it.
QString trimmedOverride(const QString& stored);

bool isExecutableFile(const QString& path);

} // namespace ClaudeCLI
