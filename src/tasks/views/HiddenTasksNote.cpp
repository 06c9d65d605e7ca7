/*
 * Shows a card with a sentence made from a count and the store's current task filter, and a button
 * that sets the filter back to all; showing the list again is left to the listeners of that
 * filter.
 */
#include "tasks/views/HiddenTasksNote.h"

#include "store/AppStore.h"
#include "tasks/TaskListTexts.h"
#include "tasks/views/ViewKit.h"
#include "text/Loc.h"
#include "ui/Card.h"
#include "ui/SymbolView.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace SymbolLiterals;

HiddenTasksNote::HiddenTasksNote(AppStore& store, QWidget* parent) : QWidget(parent), m_store(store)
{
    auto* content = new QWidget;
    auto* row = ViewKit::row(10, content);
    row->addWidget(new SymbolView("line.3.horizontal.decrease.circle"_sym, 16, Theme::textMuted, content));
    m_sentence = ViewKit::label(QString(), 13, QFont::Normal, Theme::textMuted, content);
    row->addWidget(m_sentence);
    row->addStretch(1);
    m_showAll = ViewKit::ghostButton(Loc::shared().t(QStringLiteral("ctx.showAll")), content);
    m_showAll->setAccessibleName(m_showAll->text());
    connect(m_showAll, &QPushButton::clicked, this,
            [this] { m_store.view().setTaskFilter(ViewState::TaskFilter::all); });
    row->addWidget(m_showAll);
    ViewKit::column(0, this)->addWidget(new Card(content, false, this));
}

void HiddenTasksNote::setHiddenCount(int count)
{
    // The filter's label is read at the time of the call, so a change of filter needs a new call;
    // ProjectColumn::showListArea makes one each time it picks this note.
    m_sentence->setText(hiddenTasksSentence(count, ViewState::label(m_store.view().taskFilter())));
}

QString HiddenTasksNote::sentence() const
{
    return m_sentence->text();
}

#include "moc_HiddenTasksNote.cpp"
