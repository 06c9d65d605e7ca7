#include "calendar/views/CalendarEventList.h"

#include "calendar/CalendarImportSession.h"
#include "calendar/CalendarLabel.h"
#include "calendar/views/CalendarImportView.h"
#include "platform/icons/Symbols.h"
#include "text/FeatureTexts.h"
#include "text/Formats.h"
#include "text/Loc.h"
#include "text/TextFill.h"
#include "ui/Painting.h"
#include "ui/RowList.h"
#include "ui/Theme.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

using namespace Qt::StringLiterals;
using namespace SymbolLiterals;

namespace {

constexpr int eventRowInset = 8;
constexpr int eventRowTick = 17;
constexpr int eventRowBarHeight = 34;
constexpr int eventRowPillWidth = 190;
constexpr int eventRowPillHeight = 22;

QFont eventRowTitleFont()
{
    return Theme::systemFont(13, QFont::DemiBold);
}

QFont eventRowChipFont()
{
    return Theme::systemFont(10, QFont::Medium);
}

QFont eventRowPlaceFont()
{
    return Theme::systemFont(10);
}

QFont eventRowPillFont()
{
    return Theme::systemFont(11, QFont::DemiBold);
}

// One chip: a symbol and a text in one colour; answers where the next one begins.
qreal paintEventChip(QPainter& painter, qreal left, qreal top, qreal right, SymbolName symbol,
                     const QString& text, const QColor& tint)
{
    const QFontMetricsF metrics(eventRowChipFont());
    const qreal height = metrics.height();
    if (left >= right)
        return left;
    Symbols::paint(painter, symbol, QRectF(left, top + (height - 8.5) / 2, 8.5, 8.5), tint);
    const qreal textLeft = left + 8.5 + 3;
    const QString shown = metrics.elidedText(text, Qt::ElideRight, std::max<qreal>(0, right - textLeft));
    painter.setFont(eventRowChipFont());
    painter.setPen(tint);
    painter.drawText(QRectF(textLeft, top, right - textLeft, height), Qt::AlignLeft | Qt::AlignVCenter,
                     shown);
    return textLeft + metrics.horizontalAdvance(shown) + 5;
}

} // namespace

CalendarEventModel::CalendarEventModel(CalendarImportSession& session, QObject* parent)
    : QAbstractListModel(parent), m_session(session)
{
    refresh();
}

int CalendarEventModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant CalendarEventModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const CalendarEventRow& shown = m_rows[index.row()];
    if (role == Qt::DisplayRole)
        return shown.event.title;
    if (role == Qt::AccessibleTextRole) {
        QStringList parts{shown.event.title, shown.timeRange, shown.duration};
        for (const QString& part : {shown.attendees, shown.status, shown.destination}) {
            if (!part.isEmpty())
                parts.append(part);
        }
        return parts.join(u", "_s);
    }
    return {};
}

int CalendarEventModel::rowOf(const QString& eventId) const
{
    for (int index = 0; index < m_rows.size(); ++index) {
        if (m_rows[index].event.id == eventId)
            return index;
    }
    return -1;
}

void CalendarEventModel::refresh()
{
    beginResetModel();
    m_rows.clear();
    const QString lang = Loc::currentCode();
    for (const CalendarEventDraft& event : m_session.importer().events()) {
        CalendarEventRow shown;
        shown.event = event;
        shown.timeRange = CalendarImportView::gregorian(event.start, u"Hmm"_s) + u" - "_s +
                          CalendarImportView::gregorian(event.end, u"Hmm"_s);
        shown.duration = formatHM(event.durationSeconds);
        if (event.attendeeCount >= 1)
            shown.attendees =
                TextFill::printfStyle(Loc::shared().t(u"cal.attendees"_s), {event.attendeeCount});
        shown.selected = m_session.selectedIds().contains(event.id);
        shown.logged = m_session.loggedIds().contains(event.id);
        shown.over = m_session.isOver(event);
        if (shown.logged)
            shown.status = calendarImportText(u"calLogged"_s, lang);
        else if (!shown.over)
            shown.status = calendarImportText(u"calNotOver"_s, lang);
        const std::optional<CalendarDestination> destination = m_session.destination(event.id);
        shown.destination = m_session.destinationLabel(destination);
        if (destination)
            shown.destinationKind = destination->kind;
        m_rows.append(std::move(shown));
    }
    endResetModel();
}

int CalendarEventDelegate::heightOf(const CalendarEventRow& row)
{
    qreal content =
        QFontMetricsF(eventRowTitleFont()).height() + 3 + QFontMetricsF(eventRowChipFont()).height();
    if (row.event.location)
        content += 3 + QFontMetricsF(eventRowPlaceFont()).height();
    return 2 * eventRowInset + int(std::ceil(std::max<qreal>(content, eventRowBarHeight)));
}

QRect CalendarEventDelegate::tickRect(const QRect& row)
{
    return QRect(row.left() + 4, row.top() + eventRowInset, eventRowTick, eventRowTick);
}

QRect CalendarEventDelegate::destinationRect(const QRect& row)
{
    return QRect(row.right() - 4 - eventRowPillWidth, row.top() + eventRowInset, eventRowPillWidth,
                 eventRowPillHeight);
}

QSize CalendarEventDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const CalendarEventModel*>(index.model());
    return QSize(option.rect.width(), model ? heightOf(model->row(index.row())) : 0);
}

void CalendarEventDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const
{
    const auto* model = qobject_cast<const CalendarEventModel*>(index.model());
    if (!model)
        return;
    const CalendarEventRow& shown = model->row(index.row());
    const QRect row = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (index.row() > 0)
        painter->fillRect(QRectF(row.left(), row.top(), row.width(), 1), Theme::divider.withOpacity(0.6));
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(Theme::primarySoft(), 1.5));
        painter->drawPath(Painting::continuousRoundedRect(QRectF(row).adjusted(1, 2, -1, -1), 6));
    }
    painter->setOpacity(shown.selected || shown.logged ? 1.0 : 0.62);

    SymbolName mark = "circle"_sym;
    QColor markColor = Theme::textFaint();
    if (shown.logged) {
        mark = "checkmark.seal.fill"_sym;
        markColor = Theme::success();
    } else if (shown.over && shown.selected) {
        mark = "checkmark.circle.fill"_sym;
        markColor = Theme::primary();
    }
    Symbols::paint(*painter, mark, tickRect(row), markColor);

    const QRectF bar(tickRect(row).right() + 10, row.top() + eventRowInset, 3, eventRowBarHeight);
    QColor barColor = Theme::primary();
    if (shown.event.calendarColorHex) {
        if (const std::optional<QString> normalized = IcsReader::normalizedHex(*shown.event.calendarColorHex))
            barColor = QColor(*normalized);
    }
    painter->fillPath(Painting::continuousRoundedRect(bar, 2), barColor);

    const QRect pill = destinationRect(row);
    const qreal left = bar.right() + 10;
    const qreal right = pill.left() - 6;
    qreal top = row.top() + eventRowInset;
    const QFontMetricsF titleMetrics(eventRowTitleFont());
    painter->setFont(eventRowTitleFont());
    painter->setPen(Theme::textPrimary());
    painter->drawText(QRectF(left, top, right - left, titleMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      titleMetrics.elidedText(shown.event.title, Qt::ElideRight, right - left));
    top += titleMetrics.height() + 3;

    qreal chip = paintEventChip(*painter, left, top, right, "clock"_sym, shown.timeRange, Theme::textMuted());
    chip = paintEventChip(*painter, chip, top, right, "stopwatch"_sym, shown.duration, Theme::success());
    if (!shown.attendees.isEmpty())
        chip = paintEventChip(*painter, chip, top, right, "person.2.fill"_sym, shown.attendees,
                              Theme::textMuted());
    if (shown.logged)
        paintEventChip(*painter, chip, top, right, "checkmark"_sym, shown.status, Theme::success());
    else if (!shown.status.isEmpty())
        paintEventChip(*painter, chip, top, right, "clock"_sym, shown.status, Theme::textMuted());
    top += QFontMetricsF(eventRowChipFont()).height();

    if (shown.event.location) {
        top += 3;
        const QFontMetricsF placeMetrics(eventRowPlaceFont());
        Symbols::paint(*painter, "mappin"_sym, QRectF(left, top + (placeMetrics.height() - 10) / 2, 10, 10),
                       Theme::textMuted());
        painter->setFont(eventRowPlaceFont());
        painter->setPen(Theme::textMuted());
        const qreal textLeft = left + 13;
        painter->drawText(QRectF(textLeft, top, right - textLeft, placeMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          placeMetrics.elidedText(*shown.event.location, Qt::ElideRight, right - textLeft));
    }

    // The destination pill, faint while the event is logged.
    if (shown.logged)
        painter->setOpacity(0.4);
    const QRectF pillBox = QRectF(pill).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath pillPath = Painting::continuousRoundedRect(pillBox, 11);
    painter->fillPath(pillPath, Theme::surfaceRecessed());
    painter->setPen(QPen(Theme::divider(), 1));
    painter->drawPath(pillPath);
    SymbolName icon = "circle"_sym;
    if (shown.destinationKind)
        icon = *shown.destinationKind == CalendarDestination::Kind::newTask ? "plus.circle.fill"_sym
                                                                            : "list.bullet.rectangle"_sym;
    Symbols::paint(*painter, icon, QRectF(pill.left() + 9, pill.center().y() - 5, 10, 10), Theme::primary());
    Symbols::paint(*painter, "chevron.down"_sym, QRectF(pill.right() - 17, pill.center().y() - 4, 8, 8),
                   Theme::textMuted());
    const QFontMetricsF pillMetrics(eventRowPillFont());
    const QRectF pillText(pill.left() + 23, pill.top(), pill.width() - 23 - 21, pill.height());
    painter->setFont(eventRowPillFont());
    painter->setPen(Theme::textPrimary());
    painter->drawText(pillText, Qt::AlignLeft | Qt::AlignVCenter,
                      pillMetrics.elidedText(shown.destination, Qt::ElideRight, pillText.width()));
    painter->restore();
}

CalendarEventListView::CalendarEventListView(CalendarEventModel* model, QWidget* parent)
    : QListView(parent), m_model(model)
{
    setModel(model);
    setItemDelegate(new CalendarEventDelegate(this));
    setUpRowList(this);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    connect(model, &QAbstractItemModel::modelReset, this, &CalendarEventListView::fitHeight);
    fitHeight();
}

void CalendarEventListView::fitHeight()
{
    int height = 0;
    for (int index = 0; index < m_model->rowCount(); ++index)
        height += CalendarEventDelegate::heightOf(m_model->row(index));
    setFixedHeight(height);
}

void CalendarEventListView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !index.isValid())
        return;
    const CalendarEventRow& shown = m_model->row(index.row());
    const QRect row = visualRect(index);
    if (CalendarEventDelegate::tickRect(row).contains(at) && shown.tickable())
        emit toggleRequested(shown.event.id);
    else if (CalendarEventDelegate::destinationRect(row).contains(at) && !shown.logged)
        askDestination(index);
}

void CalendarEventListView::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex index = currentIndex();
    if (index.isValid() && event->key() == Qt::Key_Space) {
        const CalendarEventRow& shown = m_model->row(index.row());
        if (shown.tickable())
            emit toggleRequested(shown.event.id);
        return;
    }
    if (index.isValid() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        if (!m_model->row(index.row()).logged)
            askDestination(index);
        return;
    }
    QListView::keyPressEvent(event);
}

void CalendarEventListView::contextMenuEvent(QContextMenuEvent* event)
{
    const QModelIndex index =
        event->reason() == QContextMenuEvent::Keyboard ? currentIndex() : indexAt(event->pos());
    if (index.isValid() && !m_model->row(index.row()).logged)
        askDestination(index);
}

void CalendarEventListView::askDestination(const QModelIndex& index)
{
    const QRect pill = CalendarEventDelegate::destinationRect(visualRect(index));
    emit destinationRequested(m_model->row(index.row()).event.id, viewport()->mapToGlobal(pill.bottomLeft()));
}

#include "moc_CalendarEventList.cpp"
