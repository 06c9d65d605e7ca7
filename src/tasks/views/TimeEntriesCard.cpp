/*
 * Shows a task's time entries as painted rows, takes minutes typed by hand and edits one entry at
 * a time in a popover. showTask stores the task and gives its id to the model; a reset of the
 * model then sets the list's height and runs the card's refresh, which hands rate and currency to
 * the row delegate. The list changes no data itself: it emits edit and delete requests, and the
 * card passes them on to the store. The coroutines that wait for the store copy what they need
 * before the wait and afterwards check that the card still exists before touching its widgets.
 */
#include "tasks/views/TimeEntriesCard.h"

#include "accounts/AuthStore.h"
#include "platform/icons/Symbols.h"
#include "records/Clock.h"
#include "records/IsoDate.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "store/SameAccount.h"
#include "tasks/EntryTexts.h"
#include "tasks/TaskFigures.h"
#include "tasks/TimeEntryListModel.h"
#include "tasks/views/ViewKit.h"
#include "text/Formats.h"
#include "text/Loc.h"
#include "text/TaskScreenTexts.h"
#include "timer/views/TimeEntryEditor.h"
#include "ui/Painting.h"
#include "ui/QELTextFieldStyle.h"
#include "ui/RowList.h"
#include "ui/Theme.h"

#include <QBoxLayout>
#include <QContextMenuEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

using namespace SymbolLiterals;

namespace {

QString timeEntriesCardUiText(const char* key)
{
    return taskScreenText(QString::fromLatin1(key), Loc::currentCode());
}

// The strip left unpainted at the bottom of a row, which separates it from the next: of the 50
// pixels of rowHeight, 44 are filled.
constexpr int rowGap = 6;

} // namespace

TimeEntryRowDelegate::TimeEntryRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void TimeEntryRowDelegate::setPricing(double hourlyRate, const QString& currency)
{
    // Only stores the values. The view does not hear of the change, so the caller has to repaint
    // it, as TimeEntriesCard::refresh does.
    m_rate = hourlyRate;
    m_currency = currency;
}

QRect TimeEntryRowDelegate::menuRect(const QRect& rowRect)
{
    // Painting and hit testing both use this rectangle, so the target cannot drift from the drawn
    // ellipsis. It is centred in the filled part, not in the whole row: (50 - 6 - 22) / 2 puts it
    // 11 pixels below the row's top.
    return QRect(rowRect.right() - 8 - 22, rowRect.top() + (rowHeight - rowGap - 22) / 2, 22, 22);
}

QSize TimeEntryRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // The height has to stay the same for all rows, because the list turns on uniform item sizes
    // and fitHeight multiplies rowHeight by the row count.
    return QSize(option.rect.width(), rowHeight);
}

void TimeEntryRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    const TimeEntry entry = index.data(TimeEntryListModel::EntryRole).value<TimeEntry>();
    // Read once, so the day text and the time range of a row are worked out from the same moment.
    const QDateTime now = Clock::now();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Leaves rowGap free below the filled shape; the later vertical positions are taken from this
    // rectangle and not from option.rect.
    const QRectF row(option.rect.left(), option.rect.top(), option.rect.width(), rowHeight - rowGap);
    painter->fillPath(Painting::continuousRoundedRect(row, 6), Theme::surfaceWarm());
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(Theme::primarySoft(), 1.5));
        painter->drawPath(Painting::continuousRoundedRect(row.adjusted(1, 1, -1, -1), 6));
    }
    const qreal middle = row.center().y();
    Symbols::paint(*painter, "clock"_sym, QRectF(row.left() + 8, middle - 7, 14, 14), Theme::textMuted());

    const QFont dayFont = Theme::systemFont(12, QFont::Medium);
    const QFont rangeFont = Theme::systemFont(11);
    // Centres the two text lines as one block with 2 pixels between them. With line heights of 15
    // and 13 the block is 30 high, so it starts 15 above the middle.
    const qreal top = middle - (QFontMetricsF(dayFont).height() + 2 + QFontMetricsF(rangeFont).height()) / 2;
    // Inset 8, clock 14 and gap 10: the text starts 32 pixels from the row's left edge.
    const qreal textLeft = row.left() + 8 + 14 + 10;
    const QRectF menu = menuRect(option.rect);
    const qreal right = menu.left() - 10;
    painter->setFont(dayFont);
    painter->setPen(Theme::textPrimary());
    painter->drawText(QRectF(textLeft, top, right - textLeft, QFontMetricsF(dayFont).height()),
                      Qt::AlignLeft | Qt::AlignVCenter, entryDayText(entry, now, Loc::currentCode()));
    painter->setFont(Theme::systemFont(12, QFont::DemiBold));
    // Shares its rectangle with the day text, which is aligned left while the duration is aligned
    // right. The second line pairs the times and the money in the same way.
    painter->drawText(QRectF(textLeft, top, right - textLeft, QFontMetricsF(dayFont).height()),
                      Qt::AlignRight | Qt::AlignVCenter, formatHM(entry.duration_seconds));
    const qreal second = top + QFontMetricsF(dayFont).height() + 2;
    painter->setFont(rangeFont);
    painter->setPen(Theme::textMuted());
    painter->drawText(QRectF(textLeft, second, right - textLeft, QFontMetricsF(rangeFont).height()),
                      Qt::AlignLeft | Qt::AlignVCenter, entryRangeText(entry, now));
    painter->setPen(Theme::success());
    painter->drawText(QRectF(textLeft, second, right - textLeft, QFontMetricsF(rangeFont).height()),
                      Qt::AlignRight | Qt::AlignVCenter, entryMoneyText(entry, m_rate, m_currency));
    // Taking 4 pixels off each side of the 22-pixel target leaves a symbol of 14, the size of the
    // clock.
    Symbols::paint(*painter, "ellipsis"_sym, QRectF(menu).adjusted(4, 4, -4, -4), Theme::textMuted());
    painter->restore();
}

TimeEntryListView::TimeEntryListView(TimeEntryListModel* model, QWidget* parent) : QListView(parent)
{
    setModel(model);
    setAccessibleName(timeEntriesCardUiText("timeEntries"));
    setUpRowList(this);
    setUniformItemSizes(true);
    // The view is made as tall as its rows, so it has nothing to scroll by itself.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The height follows resets only; a model that announced single inserted or removed rows would
    // need a further connection. The direct call below covers rows the model already holds.
    connect(model, &QAbstractItemModel::modelReset, this, &TimeEntryListView::fitHeight);
    fitHeight();
}

void TimeEntryListView::fitHeight()
{
    // Three entries give 150 pixels and none gives 0.
    setFixedHeight(model()->rowCount() * TimeEntryRowDelegate::rowHeight);
}

void TimeEntryListView::mouseReleaseEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // The ellipsis is tested before the row, and the return keeps that same click from also asking
    // for an edit.
    if (event->button() == Qt::LeftButton && index.isValid() &&
        TimeEntryRowDelegate::menuRect(visualRect(index)).contains(event->position().toPoint())) {
        openMenu(index, event->position().toPoint());
        return;
    }
    QListView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && index.isValid())
        emit editRequested(index.data(TimeEntryListModel::EntryRole).value<TimeEntry>());
}

void TimeEntryListView::keyPressEvent(QKeyEvent* event)
{
    const bool opens =
        event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    // Without a valid current row these keys go on to QListView, as do the others, such as the
    // arrows that move the current row.
    if (opens && currentIndex().isValid()) {
        emit editRequested(currentIndex().data(TimeEntryListModel::EntryRole).value<TimeEntry>());
        return;
    }
    QListView::keyPressEvent(event);
}

void TimeEntryListView::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu key refers to the current row wherever the pointer is, so the menu opens at that
    // row's centre; a secondary click uses the row under the pointer. With no row there is no
    // menu.
    const bool keyboard = event->reason() == QContextMenuEvent::Keyboard;
    const QModelIndex index = keyboard ? currentIndex() : indexAt(event->pos());
    if (index.isValid())
        openMenu(index, keyboard ? visualRect(index).center() : event->pos());
}

void TimeEntryListView::openMenu(const QModelIndex& index, const QPoint& at)
{
    // exec runs its own event loop, during which the model may reset and make the index invalid.
    // The actions therefore hold a copy of the entry.
    const TimeEntry entry = index.data(TimeEntryListModel::EntryRole).value<TimeEntry>();
    QMenu menu(this);
    menu.setAccessibleName(timeEntriesCardUiText("timeEntryCommands"));
    const Loc& loc = Loc::shared();
    menu.addAction(loc.t(QStringLiteral("ctx.edit")), [this, entry] { emit editRequested(entry); });
    menu.addAction(Symbols::icon("trash"_sym, Theme::danger()), loc.t(QStringLiteral("common.delete")),
                   [this, entry] { emit deleteRequested(entry); });
    // The callers pass a point in viewport coordinates, so it is mapped from the viewport and not
    // from the view's frame.
    menu.exec(viewport()->mapToGlobal(at));
}

TimeEntriesCard::TimeEntriesCard(InspectorContext context, QWidget* parent)
    : Card(nullptr, false, parent)
    , m_context(context)
    , m_model(new TimeEntryListModel(context.store, this))
    , m_delegate(new TimeEntryRowDelegate(this))
    , m_minutes(new QLineEdit)
    , m_log(ViewKit::ghostButton(timeEntriesCardUiText("log")))
{
    auto* content = new QWidget;
    auto* column = ViewKit::column(10, content);
    // This row has no parent yet; the field and the button added to it get theirs when
    // column->addLayout ties it to the content widget.
    auto* header = ViewKit::row(6);
    header->addWidget(ViewKit::sectionTitle(timeEntriesCardUiText("timeEntries"), content));
    header->addStretch(1);
    QELTextFieldStyle::apply(m_minutes);
    m_minutes->setPlaceholderText(timeEntriesCardUiText("addMinutes"));
    m_minutes->setAccessibleName(timeEntriesCardUiText("addMinutes"));
    m_minutes->setFixedWidth(100);
    header->addWidget(m_minutes);
    m_log->setAccessibleName(timeEntriesCardUiText("log"));
    m_log->setEnabled(false);
    header->addWidget(m_log);
    column->addLayout(header);
    m_empty =
        ViewKit::label(timeEntriesCardUiText("noTimeEntries"), 12, QFont::Normal, Theme::textMuted, content);
    m_empty->setWordWrap(true);
    column->addWidget(m_empty);
    m_list = new TimeEntryListView(m_model, content);
    m_list->setItemDelegate(m_delegate);
    column->addWidget(m_list);
    setContent(content);

    connect(m_minutes, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_log->setEnabled(minutesAccepted(text)); });
    // The text is checked again on the click, and the amount must be above zero, so accepted text
    // that gives no positive number logs nothing.
    connect(m_log, &QPushButton::clicked, this, [this] {
        const std::optional<double> minutes = typedMinutes(m_minutes->text());
        if (minutesAccepted(m_minutes->text()) && minutes && *minutes > 0)
            logMinutes(*minutes);
    });
    connect(m_list, &TimeEntryListView::editRequested, this, &TimeEntriesCard::editEntry);
    // A delete from the row's menu goes straight to the store, with no popover to close;
    // deleteFromEditor handles the one asked for in the editor.
    connect(m_list, &TimeEntryListView::deleteRequested, this,
            [this](const TimeEntry& entry) { m_context.store.entries().deleteEntry(entry, m_context.auth); });
    connect(m_model, &QAbstractItemModel::modelReset, this, &TimeEntriesCard::refresh);
    connect(&context.store.account(), &AccountData::projectsChanged, this, &TimeEntriesCard::refresh);
    connect(&context.store, &AppStore::profileChanged, this, &TimeEntriesCard::refresh);
}

void TimeEntriesCard::showTask(const TaskItem& task)
{
    // Compared before m_task is replaced. The same task shown again with new data keeps the typed
    // minutes and the open editor; another task drops both, so neither can be applied to the wrong
    // one.
    if (task.id != m_task.id) {
        m_minutes->clear();
        closeEditor();
    }
    m_task = task;
    m_model->setTaskId(task.id);
    // Called directly too, so a changed task gets its rate without depending on a model reset.
    refresh();
}

void TimeEntriesCard::refresh()
{
    // Runs on a new task, a model reset and changes of projects or profile. The note and the list
    // are never shown together, and the viewport is repainted because the view does not notice new
    // pricing in its delegate.
    m_delegate->setPricing(TaskFigures::rateForTask(m_context.store, m_task),
                           TaskFigures::currency(m_context.store));
    m_empty->setVisible(m_model->rowCount() == 0);
    m_list->setVisible(m_model->rowCount() > 0);
    m_list->viewport()->update();
}

QCoro::Task<void> TimeEntriesCard::logMinutes(double minutes)
{
    // The card may be destroyed during the wait, so the store, the sign-in and the task are taken
    // out of the members first, and m_minutes is touched only while self is set.
    const QPointer<TimeEntriesCard> self(this);
    AppStore& store = m_context.store;
    AuthStore& auth = m_context.auth;
    const TaskItem task = m_task;
    const Alive alive(&store, &auth);
    const SameAccount account(auth);
    co_await store.entries().logManualMinutes(task, minutes, auth);
    if (self)
        m_minutes->clear();
    // Does not depend on the card: the entries are fetched again even if it has gone, provided
    // both guards still hold.
    if (alive && account)
        co_await store.entries().fetchEntries(task.id, auth);
}

TimeEntryEditor* TimeEntriesCard::entryEditor() const
{
    // Becomes null by itself once the popover has deleted the editor.
    return m_editor;
}

void TimeEntriesCard::editEntry(const TimeEntry& entry)
{
    // Keeps at most one editor open, since m_popover and m_editor can follow only one.
    closeEditor();
    const QDateTime now = Clock::now();
    auto* popover = new QFrame(this, Qt::Popup);
    // Closing deletes the frame and the editor inside it, which clears both QPointers; a click
    // outside closes a Qt::Popup as well.
    popover->setAttribute(Qt::WA_DeleteOnClose);
    popover->setAccessibleName(timeEntriesCardUiText("editTimeEntry"));
    auto* layout = new QVBoxLayout(popover);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* editor =
        new TimeEntryEditor(isoDate(entry.started_at).value_or(now), isoDate(entry.ended_at).value_or(now),
                            TaskFigures::rateForTask(m_context.store, m_task),
                            TaskFigures::currency(m_context.store), true, popover);
    layout->addWidget(editor);
    // Save and delete leave the popover open until the store has answered; only Cancel is tied
    // directly to close. The entry is captured by value, so it outlasts the reference passed in.
    connect(editor, &TimeEntryEditor::saveRequested, this,
            [this, entry](const QDateTime& start, const QDateTime& end) { saveEntry(entry, start, end); });
    connect(editor, &TimeEntryEditor::cancelRequested, popover, &QWidget::close);
    connect(editor, &TimeEntryEditor::deleteRequested, this, [this, entry] { deleteFromEditor(entry); });
    m_popover = popover;
    m_editor = editor;

    // Beside the card's leading edge, kept on the card's screen.
    popover->adjustSize();
    const QPoint cardTopLeft = mapToGlobal(QPoint(0, 0));
    QPoint at(cardTopLeft.x() - popover->width() - 8, cardTopLeft.y());
    if (const QScreen* screen = this->screen()) {
        const QRect area = screen->availableGeometry();
        // The inner max keeps the upper bound from falling below the lower, which std::clamp
        // requires, when the popover is wider than the screen. With an area from 0 to 1439, a
        // width of 300 and the card at 200, x is 200 - 300 - 8 = -108 and becomes 0.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - popover->width())));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - popover->height())));
    }
    popover->move(at);
    popover->show();
    editor->setFocus();
}

void TimeEntriesCard::closeEditor()
{
    if (m_popover)
        m_popover->close();
}

// The parameters are values because references could dangle once the coroutine is suspended.
QCoro::Task<void> TimeEntriesCard::saveEntry(TimeEntry entry, QDateTime startedAt, QDateTime endedAt)
{
    const QPointer<TimeEntriesCard> self(this);
    // Remembers the popover this save came from. If the user closes it and opens another during
    // the wait, the new one stays open.
    const QPointer<QFrame> popover = m_popover;
    AppStore& store = m_context.store;
    AuthStore& auth = m_context.auth;
    co_await store.entries().updateEntry(entry, startedAt, endedAt, auth);
    if (self && popover)
        popover->close();
}

QCoro::Task<void> TimeEntriesCard::deleteFromEditor(TimeEntry entry)
{
    const QPointer<TimeEntriesCard> self(this);
    // As in saveEntry, only the popover that asked for the delete is closed, and only if it still
    // exists.
    const QPointer<QFrame> popover = m_popover;
    AppStore& store = m_context.store;
    AuthStore& auth = m_context.auth;
    co_await store.entries().deleteEntry(entry, auth);
    if (self && popover)
        popover->close();
}

#include "moc_TimeEntriesCard.cpp"
