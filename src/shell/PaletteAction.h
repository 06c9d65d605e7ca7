#pragma once

#include "platform/icons/Symbols.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// A command the main window offers in the palette: the window decides which
// exist (their screens must be there) and what each does.
struct PaletteCommand
{
    // Names the command's row: "stop", "widget", "signout".
    QString id;
    // The row's label in the interface language; the palette finds the command by it.
    QString title;
    QString subtitle;
    SymbolName icon;
    // Further words, in the interface language, that also find the command.
    QStringList keywords;
    // The key that runs the command outside the palette, as shown ("Ctrl+,"); may be empty.
    QString shortcut;
    // A command that cannot run now is listed but not run.
    bool enabled = true;
    std::function<void()> run;
};

// The commands of the palette as they stand now; asked again whenever the
// store changes, so that a command can come and go (the stop command exists
// only while a timer runs).
using PaletteCommandSource = std::function<QList<PaletteCommand>()>;

// One row of the command palette's results: a project to open, a task to
// open, a task whose timer to start, or a command.
class PaletteAction
{
public:
    enum class Kind { openProject, openTask, startTimer, command };

    static PaletteAction openProject(const QString& projectId, const QString& name);
    static PaletteAction openTask(const QString& taskId, const QString& title, const QString& projectId,
                                  const QString& projectName);
    static PaletteAction startTimer(const QString& taskId, const QString& title, const QString& projectName);
    static PaletteAction command(const PaletteCommand& command);

    Kind kind() const { return m_kind; }
    // The row's identity: "p:", "t:" or "s:" followed by the project's or
    // task's id, else the command's id.
    QString id() const;
    // The project's id (openProject) or the task's id (openTask, startTimer).
    const QString& targetId() const { return m_targetId; }
    // The task's project (openTask).
    const QString& projectId() const { return m_projectId; }
    // In the current interface language; a command's as the window gave them.
    QString label() const;
    QString subtitle() const;
    SymbolName icon() const;
    QString shortcut() const;
    bool enabled() const;
    // The command of a command row, else none.
    const std::optional<PaletteCommand>& paletteCommand() const { return m_command; }

private:
    PaletteAction(Kind kind, QString targetId, QString name, QString projectId, QString projectName);

    Kind m_kind;
    QString m_targetId;
    QString m_name;
    QString m_projectId;
    QString m_projectName;
    std::optional<PaletteCommand> m_command;
};
