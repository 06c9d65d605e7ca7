#pragma once

#include "shell/PaletteAction.h"
#include "shell/views/FinderPanel.h"

class AppStore;
class AuthStore;
class PaletteListModel;

// The keyboard launcher of the main window: typing finds projects, tasks
// (to open or to start their timer) and the window's commands in one list.
// Up and Down move the highlight, from the query field or the list; Return
// runs the highlighted row (in the query field, the first row when none is
// highlighted); a click runs the clicked row; Escape closes. Running a row
// closes the palette. Its rows follow the query, the store and the language.
//
//     auto* palette = new CommandPalette(store, auth, commands, mainWindow);
//     palette->open();
class CommandPalette : public FinderPanel
{
    Q_OBJECT

public:
    CommandPalette(AppStore& store, AuthStore& auth, PaletteCommandSource commands, QWidget* parent);

    const PaletteListModel& results() const { return *m_results; }

protected:
    std::optional<int> moveHighlight(int step) override;
    std::optional<int> returnRow(bool inQueryField) const override;
    void run(int row) override;

private:
    void rebuild();

    AppStore& m_store;
    AuthStore& m_auth;
    PaletteCommandSource m_commands;
    PaletteListModel* m_results;
};
