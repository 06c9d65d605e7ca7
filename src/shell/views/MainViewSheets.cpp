/*
 * Connects the main window's actions, and the requests of its sidebar and detail pages, to the
 * sheets and windows that answer them. Most sheets go through openOnce(), which brings an open one
 * forward instead of making a second; the invoice window has openers of its own, since it can also
 * be started afresh or switched to its archive. Requests to invoice a project take a detour: they
 * leave a context in the store, and the store's signal opens the window. Each connection made in
 * connectAll() has the main view as its context object and ends with it, while the store and the
 * auth store are captured by reference and have to outlive the view.
 */
#include "shell/views/MainViewSheets.h"

#include "ai/AIConsentStore.h"
#include "ai/AIProviderStore.h"
#include "brief/views/AddItemView.h"
#include "brief/views/ProjectBriefView.h"
#include "calendar/CalendarImporter.h"
#include "calendar/views/CalendarImportView.h"
#include "composer/views/ComposerSaving.h"
#include "composer/views/InvoiceWindow.h"
#include "invoices/archive/InvoiceArchiveView.h"
#include "meetings/views/MeetingRecorderView.h"
#include "projects/views/EditProjectSheet.h"
#include "projects/views/ExportService.h"
#include "projects/views/NewProjectSheet.h"
#include "settings/views/DiagnosticsView.h"
#include "settings/views/SettingsView.h"
#include "shell/PaletteCommands.h"
#include "shell/SessionFlow.h"
#include "shell/views/CommandPalette.h"
#include "shell/views/MainView.h"
#include "shell/views/MainWindowActions.h"
#include "shell/views/SearchSheet.h"
#include "shell/views/SidebarView.h"
#include "store/AppStore.h"
#include "summaries/views/StandupView.h"
#include "summaries/views/WeeklyRecapView.h"
#include "tasks/views/DetailView.h"
#include "teams/views/TeamActivityView.h"
#include "teams/views/TeamsView.h"

#include <QAction>

namespace MainViewSheets {

namespace {

// One sheet of a kind at a time: a second request brings the open one forward.
template <typename Sheet, typename Make>
void openOnce(QWidget* window, Make make)
{
    // Only direct children are searched, so a sheet is found again only if make() gave it this
    // same window as its parent.
    for (Sheet* open : window->findChildren<Sheet*>(QString(), Qt::FindDirectChildrenOnly)) {
        // A closed sheet is deleted a little later, from the event loop, and until then is still
        // among the children. Without this check a request in that moment would raise a sheet that
        // is about to go.
        if (open->isVisible()) {
            open->raise();
            open->activateWindow();
            return;
        }
    }
    // make() runs here, before openOnce() returns, so the callers' lambdas may capture their
    // locals by reference.
    Sheet* sheet = make();
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

void openNewProject(QWidget* window, AppStore& store, AuthStore& auth)
{
    openOnce<NewProjectSheet>(window, [&] { return new NewProjectSheet(store, auth, window); });
}

void openEditProject(QWidget* window, const Project& project, AppStore& store, AuthStore& auth)
{
    openOnce<EditProjectSheet>(window, [&] { return new EditProjectSheet(project, store, auth, window); });
}

} // namespace

namespace {

// Gives null when no invoice window is visible; one that was closed and still awaits its deletion
// does not count.
InvoiceWindow* shownInvoiceWindow(QWidget* window)
{
    for (InvoiceWindow* open : window->findChildren<InvoiceWindow*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (open->isVisible())
            return open;
    }
    return nullptr;
}

// Builds the window with its handlers and archive page but does not show it, so that a caller can
// choose the mode first. The save and export handlers are given the window itself, which is why
// they are set after it is made.
InvoiceWindow* newInvoiceWindow(QWidget* window, AppStore& store, AuthStore& auth)
{
    auto* invoices = new InvoiceWindow(store, auth, window);
    invoices->setAttribute(Qt::WA_DeleteOnClose);
    invoices->setSaveHandler(ComposerSaving::saveHandler(store, auth, invoices));
    invoices->setExportHandler(ComposerSaving::exportHandler(invoices));
    invoices->setArchivePage(new InvoiceArchiveView(store, auth));
    return invoices;
}

} // namespace

void openInvoiceWindow(QWidget* window, AppStore& store, AuthStore& auth)
{
    if (InvoiceWindow* open = shownInvoiceWindow(window)) {
        // An open window starts afresh only when a request to invoice is waiting. Asking for the
        // window without one just brings it forward.
        if (store.view().pendingInvoiceContext())
            open->startFresh();
        open->raise();
        open->activateWindow();
        return;
    }
    // The waiting context, if there is one, is not passed on here; it stays in the store for the
    // composer.
    newInvoiceWindow(window, store, auth)->show();
}

void openInvoiceArchive(QWidget* window, AppStore& store, AuthStore& auth)
{
    InvoiceWindow* invoices = shownInvoiceWindow(window);
    if (!invoices)
        invoices = newInvoiceWindow(window, store, auth);
    // Set before show(), so that a new window appears on the archive at once; a window that was
    // already open is switched over to it.
    invoices->setMode(InvoiceWindow::Mode::archive);
    invoices->show();
    invoices->raise();
    invoices->activateWindow();
}

// Meant to run once for a view, as a second call would connect every request twice. The sidebar
// and the detail view must exist by then, because their signals are connected here.
void connectAll(MainView& view, SessionFlow& session, MainWindowActions& actions)
{
    AppStore& store = session.store();
    AuthStore& auth = session.auth();
    // Sheets belong to the window the view is in when they open.
    const auto window = [&view] { return view.window(); };
    // The actions are fetched as pointers so that the palette's lambdas can copy them instead of
    // referring to this function's locals, which are gone when the palette opens.
    QAction* showFloatingTimer = actions.showFloatingTimer();

    QAction* calendarImport = actions.calendarImport();
    QAction* settings = actions.settings();
    QAction* diagnostics = actions.diagnostics();
    QAction* teams = actions.teams();

    QAction* standup = actions.standup();
    QAction* weeklyRecap = actions.weeklyRecap();
    QAction* invoice = actions.invoice();

    QObject::connect(actions.commandPalette(), &QAction::triggered, &view,
                     [window, &store, &auth, showFloatingTimer, calendarImport, standup, weeklyRecap, invoice,
                      teams, settings, diagnostics] {
                         // The palette receives a function that builds the commands rather than a
                         // finished list. It may be called after the triggering slot has returned,
                         // so it copies the action pointers and refers only to the two stores.
                         const PaletteCommandSource commands = [&store, &auth, showFloatingTimer,
                                                                calendarImport, standup, weeklyRecap, invoice,
                                                                teams, settings, diagnostics] {
                             // Each opener triggers the action instead of opening the sheet
                             // itself, so a palette command takes the same way as the menu.
                             // Choosing the standup, for example, triggers its action, whose
                             // connection below calls openOnce<StandupView>().
                             PaletteCommands::SheetOpeners sheets;
                             sheets.calendar = [calendarImport] { calendarImport->trigger(); };
                             sheets.standup = [standup] { standup->trigger(); };
                             sheets.weeklyRecap = [weeklyRecap] { weeklyRecap->trigger(); };
                             sheets.invoice = [invoice] { invoice->trigger(); };
                             sheets.teams = [teams] { teams->trigger(); };
                             sheets.settings = [settings] { settings->trigger(); };
                             sheets.diagnostics = [diagnostics] { diagnostics->trigger(); };
                             return PaletteCommands::mainWindowCommands(
                                 store, auth, [showFloatingTimer] { showFloatingTimer->trigger(); }, sheets);
                         };
                         (new CommandPalette(store, auth, commands, window()))->open();
                     });
    QObject::connect(actions.search(), &QAction::triggered, &view,
                     [window, &store] { (new SearchSheet(store, window()))->open(); });

    // The action and the sidebar share one handler, so both find the same open sheet. The window
    // is asked for at each request, not when the connection is made.
    const auto newProject = [window, &store, &auth] { openNewProject(window(), store, auth); };
    QObject::connect(actions.newProject(), &QAction::triggered, &view, newProject);
    QObject::connect(view.sidebar(), &SidebarView::newProjectRequested, &view, newProject);
    // Every request to invoice (the sidebar, the task board's menus and bulk bar) leaves a pending
    // context in the store; the invoice window's composer takes it.
    QObject::connect(view.sidebar(), &SidebarView::invoiceProjectRequested, &view,
                     [&store](const QString& projectId) {
                         // No window is opened from here; that is left to the
                         // pendingInvoiceContextChanged connection below.
                         store.billing().openInvoiceComposerForProjectIds({projectId});
                     });
    QObject::connect(invoice, &QAction::triggered, &view,
                     [window, &store, &auth] { openInvoiceWindow(window(), store, auth); });
    QObject::connect(&store.view(), &ViewState::pendingInvoiceContextChanged, &view, [window, &store, &auth] {
        // The signal tells of any change, including the context being emptied. Without the check,
        // taking the context out of the store would call for the window again.
        if (store.view().pendingInvoiceContext())
            openInvoiceWindow(window(), store, auth);
    });
    // An invoice window left open while another session began shows that session's data.
    QObject::connect(&session, &SessionFlow::started, &view, [window] {
        // Unlike shownInvoiceWindow(), this does not ask whether a window is visible, so a hidden
        // one is told of the new session too.
        for (InvoiceWindow* open :
             window()->findChildren<InvoiceWindow*>(QString(), Qt::FindDirectChildrenOnly))
            open->startSession();
    });

    const auto capture = [window, &store, &auth] {
        openOnce<AddItemView>(window(), [&] { return new AddItemView(store, auth, window()); });
    };
    QObject::connect(actions.newByVoice(), &QAction::triggered, &view, capture);
    QObject::connect(view.sidebar(), &SidebarView::captureRequested, &view, capture);
    QObject::connect(view.detailView(), &DetailView::captureRequested, &view, capture);
    // Offered only after the signal has its receiver, so a request from the detail view is
    // answered from the start. The calendar import and the teams below keep the same order.
    view.detailView()->setCaptureOffered(true);

    QObject::connect(actions.recordMeeting(), &QAction::triggered, &view, [window, &store, &auth] {
        openOnce<MeetingRecorderView>(window(),
                                      [&] { return new MeetingRecorderView(store, auth, window()); });
    });

    // openSheet() is a function of the view's own, so this request does not go through openOnce().
    const auto brief = [window, &store, &auth] { ProjectBriefView::openSheet(store, auth, window()); };
    QObject::connect(actions.projectBrief(), &QAction::triggered, &view, brief);
    QObject::connect(view.detailView(), &DetailView::projectBriefRequested, &view, brief);

    const auto calendar = [window, &store, &auth] {
        // The importer is made inside the lambda, so none is created when an open sheet is merely
        // brought forward.
        openOnce<CalendarImportView>(
            window(), [&] { return new CalendarImportView(store, auth, new CalendarImporter, window()); });
    };
    QObject::connect(calendarImport, &QAction::triggered, &view, calendar);
    QObject::connect(view.detailView(), &DetailView::calendarImportRequested, &view, calendar);
    view.detailView()->setCalendarImportOffered(true);
    // The standup, the weekly recap and the settings are all given the same shared consent store,
    // so they work from one state of consent.
    QObject::connect(standup, &QAction::triggered, &view, [window, &store, &auth] {
        openOnce<StandupView>(
            window(), [&] { return new StandupView(store, auth, AIConsentStore::shared(), window()); });
    });
    QObject::connect(weeklyRecap, &QAction::triggered, &view, [window, &store, &auth] {
        openOnce<WeeklyRecapView>(
            window(), [&] { return new WeeklyRecapView(store, auth, AIConsentStore::shared(), window()); });
    });
    QObject::connect(settings, &QAction::triggered, &view, [window, &store, &auth] {
        openOnce<SettingsView>(window(), [&] {
            return new SettingsView(store, auth, AIProviderStore::shared(), AIConsentStore::shared(),
                                    window());
        });
    });
    QObject::connect(diagnostics, &QAction::triggered, &view, [window, &store, &auth] {
        openOnce<DiagnosticsView>(window(), [&] { return new DiagnosticsView(store, auth, window()); });
    });

    const auto openTeams = [window, &store, &auth] {
        openOnce<TeamsView>(window(), [&] { return new TeamsView(store, auth, window()); });
    };
    QObject::connect(teams, &QAction::triggered, &view, openTeams);
    QObject::connect(view.detailView(), &DetailView::teamsRequested, &view, openTeams);
    view.detailView()->setTeamsOffered(true);
    QObject::connect(actions.teamActivity(), &QAction::triggered, &view, [window, &store, &auth] {
        openOnce<TeamActivityView>(window(), [&] { return new TeamActivityView(store, auth, window()); });
    });

    QObject::connect(view.sidebar(), &SidebarView::editProjectRequested, &view,
                     [window, &store, &auth](const QString& projectId) {
                         // The sidebar sends only an id, so the project is looked up in the
                         // account's list. If it is no longer there, nothing opens.
                         for (const Project& project : store.account().projects()) {
                             if (project.id == projectId) {
                                 openEditProject(window(), project, store, auth);
                                 return;
                             }
                         }
                     });
    // The detail view sends the whole project, so no lookup is needed here.
    QObject::connect(
        view.detailView(), &DetailView::editProjectRequested, &view,
        [window, &store, &auth](const Project& project) { openEditProject(window(), project, store, auth); });
    QObject::connect(view.detailView(), &DetailView::exportCsvRequested, &view,
                     [window, &store, &auth](const Project& project) {
                         // Runs to its end on its own; it checks the store is still there.
                         ExportService::writeCSV(project, store, auth, window());
                     });
    QObject::connect(view.detailView(), &DetailView::exportJsonRequested, &view,
                     [window, &store, &auth](const Project& project) {
                         // What is exported is the project that came with the request; the current
                         // selection is not consulted.
                         ExportService::writeJSON(project, store, auth, window());
                     });
}

} // namespace MainViewSheets
