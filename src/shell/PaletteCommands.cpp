#include "shell/PaletteCommands.h"

#include "accounts/AuthStore.h"
#include "shell/FinderLists.h"
#include "shell/FinderSelection.h"
#include "store/AppStore.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"

using namespace SymbolLiterals;

namespace {

QString text(const char* key)
{
    return Loc::shared().t(QLatin1String(key));
}

PaletteCommand windowAction(QString id, QString title, SymbolName icon, std::function<void()> run)
{
    return PaletteCommand{std::move(id), std::move(title), text("cmd.subAction"), icon, {}, {},
                          true,          std::move(run)};
}

} // namespace

namespace PaletteCommands {

QList<PaletteCommand> mainWindowCommands(AppStore& store, AuthStore& auth,
                                         std::function<void()> showFloatingWidget, const SheetOpeners& sheets)
{
    QList<PaletteCommand> commands;
    if (store.tasks().runningTask()) {
        commands.append(PaletteCommand{QStringLiteral("stop"),
                                       text("cmd.stopRunning"),
                                       text("cmd.subActive"),
                                       "stop.circle.fill"_sym,
                                       {},
                                       {},
                                       true,
                                       [&store, &auth] {
                                           if (const std::optional<TaskItem> running =
                                                   store.tasks().runningTask())
                                               store.tasks().stopTimer(*running, auth);
                                       }});
    }
    if (sheets.standup)
        commands.append(windowAction(QStringLiteral("standup"), text("menu.standup"), "sun.max.fill"_sym,
                                     sheets.standup));
    if (sheets.weeklyRecap) {
        commands.append(windowAction(QStringLiteral("recap"),
                                     weeklyRecapText(QStringLiteral("menuWeeklyRecap"), Loc::currentCode()),
                                     "calendar.badge.clock"_sym, sheets.weeklyRecap));
    }
    if (sheets.invoice)
        commands.append(windowAction(QStringLiteral("invoice"), text("menu.invoice"), "doc.text.fill"_sym,
                                     sheets.invoice));
    if (sheets.calendar)
        commands.append(
            windowAction(QStringLiteral("calendar"), text("menu.calendar"), "calendar"_sym, sheets.calendar));
    if (sheets.teams)
        commands.append(
            windowAction(QStringLiteral("teams"), text("menu.teams"), "person.3.fill"_sym, sheets.teams));
    if (sheets.settings)
        commands.append(windowAction(QStringLiteral("settings"), text("menu.settings"), "gearshape"_sym,
                                     sheets.settings));
    if (sheets.diagnostics)
        commands.append(windowAction(QStringLiteral("diag"), text("menu.diagnostics"), "stethoscope"_sym,
                                     sheets.diagnostics));
    if (showFloatingWidget) {
        commands.append(windowAction(QStringLiteral("widget"), text("cmd.showWidget"),
                                     "rectangle.on.rectangle.angled"_sym, std::move(showFloatingWidget)));
    }
    commands.append(windowAction(QStringLiteral("signout"), text("menu.signOut"),
                                 "rectangle.portrait.and.arrow.right"_sym, [&auth] { auth.signOut(); }));
    return commands;
}

void perform(const PaletteAction& action, AppStore& store, AuthStore& auth)
{
    switch (action.kind()) {
    case PaletteAction::Kind::openProject:
        FinderSelection::showProject(store.view(), action.targetId());
        return;
    case PaletteAction::Kind::openTask:
        FinderSelection::showTask(store.view(), action.projectId(), action.targetId());
        return;
    case PaletteAction::Kind::startTimer:
        if (const std::optional<TaskItem> task = FinderLists::loadedTask(store, action.targetId()))
            store.tasks().startTimer(*task, auth);
        return;
    case PaletteAction::Kind::command:
        break;
    }
    const PaletteCommand& command = *action.paletteCommand();
    if (command.enabled && command.run)
        command.run();
}

} // namespace PaletteCommands
