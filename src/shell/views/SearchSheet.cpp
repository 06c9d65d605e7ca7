/*
 * Runs the query text through FinderLists and shows either the hits or a one-line message in the
 * same place. Typing and changes to tasks or projects in the store lead to the same full rebuild,
 * so the rows have a single source. The highlight lives in the list model; the overrides of
 * FinderPanel move it, report it and act on the chosen row.
 */
#include "shell/views/SearchSheet.h"

#include "shell/FinderLists.h"
#include "shell/FinderSelection.h"
#include "shell/SearchListModel.h"
#include "shell/views/SearchRowDelegate.h"
#include "store/AppStore.h"
#include "text/Loc.h"
#include "ui/ButtonStyles.h"
#include "ui/ThemedText.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

using namespace SymbolLiterals;

SearchSheet::SearchSheet(AppStore& store, QWidget* parent)
    : FinderPanel(Kind::search, Theme::surface, Theme::background, parent), m_store(store)
{
    setAccessibleName(Loc::shared().t(QStringLiteral("finder.search")));
    const QString fieldName = Loc::shared().t(QStringLiteral("finder.searchField"));
    QLineEdit* query = makeQueryField(fieldName, this);
    query->setAccessibleName(fieldName);
    m_done = new QPushButton(Loc::shared().t(QStringLiteral("finder.done")), this);
    GhostButtonStyle::apply(m_done);
    m_done->setShortcut(Qt::Key_Escape);
    // Reachable with Tab but not focused by a click.
    m_done->setFocusPolicy(Qt::TabFocus);
    QVBoxLayout* column =
        layOutUnderHeader("magnifyingglass"_sym, Theme::textMuted, query, m_done, QMargins(14, 14, 14, 15));

    m_results = new SearchListModel(this);
    QListView* list = makeResultList(8, m_results);
    list->setAccessibleName(Loc::shared().t(QStringLiteral("finder.searchResults")));
    list->setItemDelegate(new SearchRowDelegate(list));
    column->addWidget(list, 1);
    m_message = new QLabel(this);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    m_message->setContentsMargins(14, 24, 14, 14);
    applyTextStyle(m_message, Theme::systemFont(13), Theme::textMuted);
    column->addWidget(m_message, 1);

    connect(m_done, &QPushButton::clicked, this, &FinderPanel::dismiss);
    connect(query, &QLineEdit::textChanged, this, &SearchSheet::rebuild);
    connect(&m_store.tasks(), &TaskArea::tasksByProjectChanged, this, &SearchSheet::rebuild);
    connect(&m_store.account(), &AccountData::projectsChanged, this, &SearchSheet::rebuild);
    // The first call shows the prompt for an empty query before anything is typed.
    rebuild();
}

QString SearchSheet::message() const
{
    // Asks isHidden rather than isVisible, because a child of a sheet that is not open yet counts
    // as not visible even when its message applies.
    return m_message->isHidden() ? QString() : m_message->text();
}

void SearchSheet::rebuild()
{
    const QString query = queryField()->text();
    const FinderLists::SearchHits hits = FinderLists::searchHits(m_store, query);
    m_results->setHits(
        hits, [this](const QString& projectId) { return FinderLists::taskCount(m_store, projectId); });
    // List and message are switched by opposite conditions, so one of them holds the column's
    // space at a time.
    resultList()->setVisible(!hits.isEmpty());
    m_message->setVisible(hits.isEmpty());
    // The text is set even while hidden; message() hides it from callers then.
    m_message->setText(Loc::shared().t(query.isEmpty() ? QStringLiteral("finder.typeToSearch")
                                                       : QStringLiteral("finder.noMatches")));
}

std::optional<int> SearchSheet::moveHighlight(int step)
{
    m_results->moveHighlight(step);
    return m_results->highlightedRow();
}

std::optional<int> SearchSheet::returnRow(bool) const
{
    // The highlighted hit is returned wherever the focus is, so the argument goes unused.
    return m_results->highlightedRow();
}

void SearchSheet::run(int row)
{
    // A copy, so the ids stay valid if the model's rows are replaced while the selection is being
    // shown.
    const SearchRow hit = m_results->row(row);
    switch (hit.kind) {
    case SearchRow::Kind::heading:
        // A heading is no choice, so the sheet stays open.
        return;
    case SearchRow::Kind::project:
        FinderSelection::showProject(m_store.view(), hit.projectId);
        break;
    case SearchRow::Kind::task:
        FinderSelection::showTask(m_store.view(), hit.projectId, hit.taskId);
        break;
    }
    dismiss();
}

#include "moc_SearchSheet.cpp"
