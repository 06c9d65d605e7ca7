#pragma once

class AppStore;
class AuthStore;
class MainView;
class MainWindowActions;
class SessionFlow;
class QWidget;

// The sheets and panels the signed-in main view opens: the command palette,
// the search sheet, the new-project and project editor sheets, the project
// export and the AI project brief, from the window's commands, the sidebar
// and the project column.
namespace MainViewSheets {

void connectAll(MainView& view, SessionFlow& session, MainWindowActions& actions);

// Opens the invoice window over `window`, or brings the open one forward
// (with a fresh composer when a request to invoice is pending).
void openInvoiceWindow(QWidget* window, AppStore& store, AuthStore& auth);
// Opens the invoice window over `window` on its archive of saved invoices,
// or brings the open one forward and shows its archive.
void openInvoiceArchive(QWidget* window, AppStore& store, AuthStore& auth);

} // namespace MainViewSheets
