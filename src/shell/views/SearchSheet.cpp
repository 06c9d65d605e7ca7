#include "shell/views/SearchSheet.h"

#include "shell/FinderLists.h"
#include "shell/FinderSelection.h"
#include "shell/SearchListModel.h"
#include "shell/views/SearchRowDelegate.h"
#include "store/AppStore.h"
#include "text/Loc.h"
#include "ui/ButtonStyles.h"
#include "ui/ThemedText.h"

#include <QKeyEvent>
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
    m_query = makeQueryField(fieldName, this);
    m_query->setAccessibleName(fieldName);
    m_done = new QPushButton(Loc::shared().t(QStringLiteral("finder.done")), this);
    GhostButtonStyle::apply(m_done);
    m_done->setShortcut(Qt::Key_Escape);
    m_done->setFocusPolicy(Qt::TabFocus);
    QVBoxLayout* column =
        layOutUnderHeader("magnifyingglass"_sym, Theme::textMuted, m_query, m_done, QMargins(14, 14, 14, 15));

    m_results = new SearchListModel(this);
    m_list = makeResultList(8, this);
    m_list->setAccessibleName(Loc::shared().t(QStringLiteral("finder.searchResults")));
    m_list->setModel(m_results);
    m_list->setItemDelegate(new SearchRowDelegate(m_list));
    column->addWidget(m_list, 1);
    m_message = new QLabel(this);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    m_message->setContentsMargins(14, 24, 14, 14);
    applyTextStyle(m_message, Theme::systemFont(13), Theme::textMuted);
    column->addWidget(m_message, 1);

    connect(m_done, &QPushButton::clicked, this, &FinderPanel::dismiss);
    connect(m_query, &QLineEdit::textChanged, this, &SearchSheet::rebuild);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) { choose(index.row()); });
    connect(&m_store.tasks(), &TaskArea::tasksByProjectChanged, this, &SearchSheet::rebuild);
    connect(&m_store.account(), &AccountData::projectsChanged, this, &SearchSheet::rebuild);
    rebuild();
}

QString SearchSheet::message() const
{
    return m_message->isHidden() ? QString() : m_message->text();
}

void SearchSheet::rebuild()
{
    const QString query = m_query->text();
    const FinderLists::SearchHits hits = FinderLists::searchHits(m_store, query);
    m_results->setHits(
        hits, [this](const QString& projectId) { return FinderLists::taskCount(m_store, projectId); });
    m_list->setVisible(!hits.isEmpty());
    m_message->setVisible(hits.isEmpty());
    m_message->setText(Loc::shared().t(query.isEmpty() ? QStringLiteral("finder.typeToSearch")
                                                       : QStringLiteral("finder.noMatches")));
}

bool SearchSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return FinderPanel::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
        moveHighlight(key->key() == Qt::Key_Up ? -1 : 1);
        return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        choose(m_results->highlightedRow());
        return true;
    }
    return FinderPanel::eventFilter(watched, event);
}

void SearchSheet::moveHighlight(int step)
{
    m_results->moveHighlight(step);
    if (const std::optional<int> row = m_results->highlightedRow())
        m_list->scrollTo(m_results->index(*row));
}

void SearchSheet::choose(std::optional<int> row)
{
    if (!row || *row < 0 || *row >= m_results->rowCount())
        return;
    const SearchRow hit = m_results->row(*row);
    switch (hit.kind) {
    case SearchRow::Kind::heading:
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
