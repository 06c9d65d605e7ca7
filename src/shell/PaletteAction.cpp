#include "shell/PaletteAction.h"

#include "text/Loc.h"
#include "text/TextFill.h"

using namespace SymbolLiterals;

namespace {

QString filled(const char* key, const QString& value)
{
    return TextFill::printfStyle(Loc::shared().t(QLatin1String(key)), {value});
}

} // namespace

PaletteAction::PaletteAction(Kind kind, QString targetId, QString name, QString projectId,
                             QString projectName)
    : m_kind(kind)
    , m_targetId(std::move(targetId))
    , m_name(std::move(name))
    , m_projectId(std::move(projectId))
    , m_projectName(std::move(projectName))
{}

PaletteAction PaletteAction::openProject(const QString& projectId, const QString& name)
{
    return PaletteAction(Kind::openProject, projectId, name, QString(), QString());
}

PaletteAction PaletteAction::openTask(const QString& taskId, const QString& title, const QString& projectId,
                                      const QString& projectName)
{
    return PaletteAction(Kind::openTask, taskId, title, projectId, projectName);
}

PaletteAction PaletteAction::startTimer(const QString& taskId, const QString& title,
                                        const QString& projectName)
{
    return PaletteAction(Kind::startTimer, taskId, title, QString(), projectName);
}

PaletteAction PaletteAction::command(const PaletteCommand& command)
{
    PaletteAction action(Kind::command, QString(), command.title, QString(), QString());
    action.m_command = command;
    return action;
}

QString PaletteAction::id() const
{
    switch (m_kind) {
    case Kind::openProject:
        return QStringLiteral("p:") + m_targetId;
    case Kind::openTask:
        return QStringLiteral("t:") + m_targetId;
    case Kind::startTimer:
        return QStringLiteral("s:") + m_targetId;
    case Kind::command:
        break;
    }
    return m_command->id;
}

QString PaletteAction::label() const
{
    if (m_kind == Kind::startTimer)
        return filled("cmd.startTimer", m_name);
    return m_name;
}

QString PaletteAction::subtitle() const
{
    switch (m_kind) {
    case Kind::openProject:
        return Loc::shared().t(QStringLiteral("cmd.subProject"));
    case Kind::openTask:
        return filled("cmd.subTask", m_projectName);
    case Kind::startTimer:
        return filled("cmd.subStartIn", m_projectName);
    case Kind::command:
        break;
    }
    return m_command->subtitle;
}

SymbolName PaletteAction::icon() const
{
    switch (m_kind) {
    case Kind::openProject:
        return "rectangle.stack.fill"_sym;
    case Kind::openTask:
        return "doc.text"_sym;
    case Kind::startTimer:
        return "play.circle.fill"_sym;
    case Kind::command:
        break;
    }
    return m_command->icon;
}

QString PaletteAction::shortcut() const
{
    return m_command ? m_command->shortcut : QString();
}

bool PaletteAction::enabled() const
{
    return !m_command || m_command->enabled;
}
