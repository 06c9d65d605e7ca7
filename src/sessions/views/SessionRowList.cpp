/*
 * Shows sessions as rows of fixed height that ask for a menu. The model turns a session into texts
 * by role, the delegate paints those texts, and the view fixes its own height from the row count
 * and the delegate's row height. Mouse clicks and keys both end in requestMenu(), which emits the
 * session with a screen position and leaves the menu to the receiver. The model's list is set once
 * at construction, which the fixed height depends on.
 */
#include "sessions/views/SessionRowList.h"

#include "sessions/SessionGroups.h"
#include "sessions/views/SessionViewKit.h"
#include "text/Formats.h"
#include "ui/Theme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;
using namespace SymbolLiterals;
using SessionViewKit::text;

SessionRowModel::SessionRowModel(QList<ParsedSession> sessions, QObject* parent)
    : QAbstractListModel(parent), m_sessions(std::move(sessions))
{}

// The list is flat: a valid parent is a row, and rows have no children.
int SessionRowModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_sessions.size());
}

QVariant SessionRowModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_sessions.size())
        return {};
    const ParsedSession& session = m_sessions.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return title(session);
    case Qt::ToolTipRole:
        return text(u"rowMenuHelp"_s, {{u"n"_s, QString::number(session.segments.size())}});
    case detailRole:
        return detail(session);
    case activeRole:
        return formatHM(session.activeSeconds);
    default:
        return {};
    }
}

QString SessionRowModel::title(const ParsedSession& session)
{
    if (session.firstUserMessage)
        return *session.firstUserMessage;
    return text(u"untitledSession"_s, {{u"id"_s, session.sessionId.left(8)}});
}

QString SessionRowModel::detail(const ParsedSession& session)
{
    QString shown = SessionGroups::timeRange(session.startedAt, session.endedAt, true) + u" \u00b7 "_s +
                    text(u"rowPrompts"_s, {{u"n"_s, QString::number(session.promptCount)}});
    if (session.segments.size() >= 2)
        shown += u" \u00b7 "_s + text(u"rowTasks"_s, {{u"n"_s, QString::number(session.segments.size())}});
    return shown;
}

// Lays out from the right: menu symbol, active time, then the texts in what is left. In a 400 wide
// row at the origin, the inner area runs from 12 to 388, the symbol from 372 to 388, a 40 wide
// time from 320 to 360 and the texts from 38 to 308. The inner height is 52 - 4 - 12 = 36, so the
// upper and lower lines get 18 each.
void SessionRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Cutting 2 from the top and the bottom leaves a gap of 4 between neighbouring cards.
    const QRectF area = QRectF(option.rect).adjusted(0, 2, 0, -2);
    QPainterPath shape;
    shape.addRoundedRect(area, 8, 8);
    painter->fillPath(shape, Theme::surfaceWarm());
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(Theme::primary(), 1));
        painter->drawPath(shape);
    }
    const QRectF inner = area.adjusted(12, 6, -12, -6);
    Symbols::icon("bubble.left.and.bubble.right"_sym, Theme::primary())
        .paint(painter, QRect(int(inner.left()), int(inner.center().y()) - 8, 16, 16));
    const QRectF menuArea(inner.right() - 16, inner.center().y() - 8, 16, 16);
    Symbols::icon("tray.and.arrow.down"_sym, Theme::textMuted()).paint(painter, menuArea.toRect());

    const QFont activeFont = Theme::systemFont(13, QFont::DemiBold);
    const QString active = index.data(SessionRowModel::activeRole).toString();
    // At least 40 wide, so short times share one column; a longer time takes its extra width from
    // the texts.
    const qreal activeWidth = std::max<qreal>(QFontMetricsF(activeFont).horizontalAdvance(active), 40);
    const QRectF figures(menuArea.left() - 12 - activeWidth, inner.top(), activeWidth, inner.height());
    painter->setFont(activeFont);
    painter->setPen(Theme::success());
    painter->drawText(figures.adjusted(0, 0, 0, -inner.height() / 2), Qt::AlignRight | Qt::AlignVCenter,
                      active);
    painter->setFont(Theme::systemFont(10));
    painter->setPen(Theme::textMuted());
    painter->drawText(figures.adjusted(0, inner.height() / 2, 0, 0), Qt::AlignRight | Qt::AlignVCenter,
                      text(u"rowActive"_s));

    const QRectF texts(inner.left() + 26, inner.top(), figures.left() - 12 - inner.left() - 26,
                       inner.height());
    painter->setFont(Theme::systemFont(13, QFont::Medium));
    painter->setPen(Theme::textPrimary());
    const QFontMetricsF titleMetrics(painter->font());
    painter->drawText(
        texts.adjusted(0, 0, 0, -texts.height() / 2), Qt::AlignLeft | Qt::AlignVCenter,
        titleMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, texts.width()));
    painter->setFont(Theme::systemFont(11));
    painter->setPen(Theme::textMuted());
    painter->drawText(
        texts.adjusted(0, texts.height() / 2, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(painter->font())
            .elidedText(index.data(SessionRowModel::detailRole).toString(), Qt::ElideRight, texts.width()));
    painter->restore();
}

QSize SessionRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return {option.rect.width(), rowHeight};
}

SessionRowList::SessionRowList(QList<ParsedSession> sessions, QWidget* parent)
    : QListView(parent), m_model(new SessionRowModel(std::move(sessions), this))
{
    setModel(m_model);
    setItemDelegate(new SessionRowDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::NoSelection);
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(sizeHint().height());
    setCursor(Qt::PointingHandCursor);
    connect(this, &QListView::clicked, this, &SessionRowList::requestMenu);
}

// Three rows give 3 * 52 + 2 = 158, and an empty list gives 2. The scroll bars are off, so a
// height below the rows' total would leave some of them out of view.
QSize SessionRowList::sizeHint() const
{
    return {QListView::sizeHint().width(), m_model->rowCount() * SessionRowDelegate::rowHeight + 2};
}

// These keys stop here, so the base class does not act on them; with no current row they do
// nothing, through the check in requestMenu(). Other keys, such as the arrows that move the
// current row, go to the base class.
void SessionRowList::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Menu ||
        event->key() == Qt::Key_Space) {
        requestMenu(currentIndex());
        return;
    }
    QListView::keyPressEvent(event);
}

void SessionRowList::requestMenu(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // visualRect() is in viewport coordinates, so the viewport does the mapping. In a 400 wide row
    // right() is 399, which puts the point at 375, below the menu symbol painted from 372 to 388.
    // The emitted reference points into the model's list and lasts no longer than that.
    const QRect row = visualRect(index);
    emit menuRequested(m_model->session(index.row()),
                       viewport()->mapToGlobal(QPoint(row.right() - 24, row.bottom())));
}

#include "moc_SessionRowList.cpp"
