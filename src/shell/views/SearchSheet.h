#pragma once

#include "shell/views/FinderPanel.h"

class AppStore;
class QLabel;
class QPushButton;
class SearchListModel;

// The main window's search panel: the projects whose name and the tasks
// whose title hold the typed text, in two groups; choosing one shows it in
// the main window (a task opens in the inspector) and closes the sheet.
// Up and Down move the highlight over the hits from the query field or the
// list, Return chooses the highlighted hit, a click chooses the clicked one;
// "Done" or Escape closes. Its rows follow the query and the store.
//
//     auto* search = new SearchSheet(store, mainWindow);
//     search->open();
class SearchSheet : public FinderPanel
{
    Q_OBJECT

public:
    SearchSheet(AppStore& store, QWidget* parent);

    const SearchListModel& results() const { return *m_results; }
    // "Type to search." or "No matches." while nothing is found, else empty.
    QString message() const;

protected:
    std::optional<int> moveHighlight(int step) override;
    std::optional<int> returnRow(bool inQueryField) const override;
    void run(int row) override;

private:
    void rebuild();

    AppStore& m_store;
    QPushButton* m_done;
    QLabel* m_message;
    SearchListModel* m_results;
};
