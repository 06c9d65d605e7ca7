/*
 * Shows projects with their amounts as a flat list whose project lines unfold into task lines. The
 * model keeps the figures, the set of open project ids and a list of lines derived from both; a
 * change to either ends in rebuild inside a model reset. The delegate asks the model for ready
 * texts and colours by role and places them at fixed offsets, with one fixed height per kind of
 * line. The view turns clicks and keys into toggles, and after a reset it sums the line heights
 * and takes that as its own height.
 */
#include "earnings/views/BreakdownList.h"

#include "platform/icons/Symbols.h"
#include "text/Formats.h"
#include "ui/Painting.h"
#include "ui/PersonColor.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

using namespace SymbolLiterals;

namespace {

using Kind = BreakdownModel::Kind;

// sizeHint hands these out per kind and BreakdownList::fitHeight adds them up: an open project
// with two tasks takes 40 + 2 * 26 + 9 = 101.
constexpr int projectHeight = 40;
constexpr int taskHeight = 26;
constexpr int dividerHeight = 9;

// The tags compared here are the literal strings taskStatusTag returns, so a tag changed there has
// to change here too; OPEN has no test of its own and takes the last colour.
QColor tagTint(const QString& tag)
{
    if (tag == QLatin1String("VAST"))
        return Theme::textMuted();
    if (tag == QLatin1String("GEFACTUREERD"))
        return Theme::success();
    if (tag == QLatin1String("DEELS"))
        return Theme::primaryDeep();
    return Theme::primary();
}

// The capsule hugs its text: 10 wider than the letters and 4 higher than the font. Of the area,
// the left edge and the vertical centre count; its width does not limit the capsule.
void drawBadge(QPainter* painter, const QRectF& area, const QString& text, const QColor& tint)
{
    QFont font = Theme::systemFont(8, QFont::Black);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    const QFontMetricsF metrics(font);
    const QRectF capsule(area.left(), area.center().y() - (metrics.height() + 4) / 2,
                         metrics.horizontalAdvance(text) + 10, metrics.height() + 4);
    QColor ground = tint;
    ground.setAlphaF(0.12f);
    painter->setPen(Qt::NoPen);
    painter->setBrush(ground);
    painter->drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter->setPen(tint);
    painter->setFont(font);
    painter->drawText(capsule, Qt::AlignCenter, text);
}

} // namespace

// The tests run in order and the first match wins, so a fixed price gives VAST whatever has been
// billed. An unbilled rest of up to 0.01 counts as nothing: billed 100 with 0.005 left is
// GEFACTUREERD, billed 100 with 20 left is DEELS, and billed 0 falls through to OPEN.
QString taskStatusTag(const EarningsFigures::TaskEarn& task)
{
    if (task.isFixedPrice)
        return QStringLiteral("VAST");
    if (task.billed > 0 && task.unbilled <= 0.01)
        return QStringLiteral("GEFACTUREERD");
    if (task.billed > 0 && task.unbilled > 0.01)
        return QStringLiteral("DEELS");
    return QStringLiteral("OPEN");
}

BreakdownModel::BreakdownModel(QObject* parent) : QAbstractListModel(parent) {}

// Open projects are remembered by id, not by row, so they stay open when new rows arrive. The rows
// are replaced and the lines rebuilt within one reset, since the old lines point into the old
// rows.
void BreakdownModel::setRows(const QList<EarningsFigures::ProjectEarn>& rows, const QString& currency)
{
    beginResetModel();
    m_rows = rows;
    m_currency = currency;
    rebuild();
    endResetModel();
}

void BreakdownModel::toggle(const QModelIndex& index)
{
    if (!index.isValid() || m_lines[index.row()].kind != Kind::project)
        return;
    const QString id = m_lines[index.row()].project->id;
    beginResetModel();
    // remove tells whether the id was in the set: if it was, the project is now closed, otherwise
    // it is opened here.
    if (!m_expanded.remove(id))
        m_expanded.insert(id);
    rebuild();
    endResetModel();
}

void BreakdownModel::collapseAll()
{
    // With no project open the lines would come out the same, so the reset, and the loss of the
    // view's current line with it, is spared.
    if (m_expanded.isEmpty())
        return;
    beginResetModel();
    m_expanded.clear();
    rebuild();
    endResetModel();
}

// Lines hold pointers into m_rows and its task lists, which spares copies but means that m_rows
// must not change without a rebuild. A closed project gives one line; an open one with three tasks
// gives five: itself, the tasks and a divider. Callers wrap this in a model reset because the
// number of lines changes.
void BreakdownModel::rebuild()
{
    m_lines.clear();
    for (const auto& project : m_rows) {
        m_lines.append({Kind::project, &project, nullptr});
        if (!m_expanded.contains(project.id))
            continue;
        for (const auto& task : project.tasks)
            m_lines.append({Kind::task, &project, &task});
        m_lines.append({Kind::divider, &project, nullptr});
    }
}

int BreakdownModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant BreakdownModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    const Line& line = m_lines[index.row()];
    switch (role) {
    case KindRole:
        return int(line.kind);
    case ExpandedRole:
        return m_expanded.contains(line.project->id);
    case ColorRole:
        return PersonColor::color(line.project->id);
    case StatusRole:
        return line.task ? taskStatusTag(*line.task) : QVariant();
    case Qt::DisplayRole:
        return line.kind == Kind::divider ? QString() : line.task ? line.task->title : line.project->name;
    // Besides being the tooltip, this is the text the delegate prints as the hours.
    case Qt::ToolTipRole:
        return line.kind == Kind::project ? formatHM(line.project->seconds)
               : line.task                ? formatHM(line.task->seconds)
                                          : QVariant();
    case Qt::UserRole: // the amount
        return line.kind == Kind::divider ? QString()
               : line.task                ? formatMoney(line.task->earnings, m_currency)
                                          : formatMoney(line.project->earnings, m_currency);
    // Billed first, unbilled second: the delegate reads them by position and takes an empty value
    // as the sign to draw a single amount.
    case MoneyLineRole:
        if (line.kind == Kind::project && (line.project->billed > 0 || line.project->unbilled > 0))
            return QStringList{formatMoney(line.project->billed, m_currency),
                               formatMoney(line.project->unbilled, m_currency)};
        return {};
    case Qt::ForegroundRole: // the task amount's colour: green once nothing is open
        return line.task ? QVariant(line.task->unbilled <= 0 ? Theme::success() : Theme::primaryDeep())
                         : QVariant();
    case Qt::AccessibleTextRole:
        if (line.kind == Kind::divider)
            return QString();
        return data(index, Qt::DisplayRole).toString() + QStringLiteral(", ") +
               data(index, Qt::UserRole).toString();
    default:
        return {};
    }
}

QSize BreakdownDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto kind = Kind(index.data(BreakdownModel::KindRole).toInt());
    const int height = kind == Kind::project ? projectHeight
                       : kind == Kind::task  ? taskHeight
                                             : dividerHeight;
    return {option.rect.width(), height};
}

void BreakdownDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF area = option.rect;
    const auto kind = Kind(index.data(BreakdownModel::KindRole).toInt());
    if (option.state & QStyle::State_HasFocus) {
        QColor focus = Theme::primary();
        focus.setAlphaF(0.10f);
        painter->fillPath(Painting::continuousRoundedRect(area, 6), focus);
    }
    if (kind == Kind::divider) {
        painter->setPen(QPen(Theme::divider(), 1));
        painter->drawLine(QPointF(area.left(), area.center().y()), QPointF(area.right(), area.center().y()));
        painter->restore();
        return;
    }
    const QString title = index.data(Qt::DisplayRole).toString();
    const QString hours = index.data(Qt::ToolTipRole).toString();
    const QString amount = index.data(Qt::UserRole).toString();
    qreal x = area.left();
    const qreal mid = area.center().y();

    if (kind == Kind::project) {
        const bool open = index.data(BreakdownModel::ExpandedRole).toBool();
        Symbols::paint(*painter, open ? "chevron.down"_sym : "chevron.right"_sym,
                       QRectF(x + 1, mid - 5, 10, 10), Theme::textMuted());
        x += 20;
        painter->setPen(Qt::NoPen);
        painter->setBrush(index.data(BreakdownModel::ColorRole).value<QColor>());
        painter->drawEllipse(QRectF(x, mid - 4.5, 9, 9));
        x += 17;
        const QRectF money(area.right() - 130, area.top(), 130, area.height());
        const QStringList split = index.data(BreakdownModel::MoneyLineRole).toStringList();
        painter->setFont(Theme::systemFont(13, QFont::Bold));
        painter->setPen(Theme::primaryDeep());
        const QRectF top = split.isEmpty() ? money : QRectF(money.left(), area.top() + 4, 130, 20);
        painter->drawText(top, Qt::AlignRight | Qt::AlignVCenter, amount);
        if (!split.isEmpty()) {
            painter->setFont(Theme::systemFont(9, QFont::DemiBold));
            const QFontMetricsF metrics(painter->font());
            const QString slash = QStringLiteral("/");
            // The three parts are set from right to left, each aligned to a right edge that moves
            // by the width of the last part plus 6. With an open amount 40 wide and a line ending
            // at 500, the slash ends at 454.
            qreal right = money.right();
            const QRectF line(money.left(), area.top() + 22, 130, 14);
            painter->setPen(Theme::primaryDeep());
            painter->drawText(QRectF(line.left(), line.top(), right - line.left(), line.height()),
                              Qt::AlignRight | Qt::AlignVCenter, split[1]);
            right -= metrics.horizontalAdvance(split[1]) + 6;
            painter->setPen(Theme::textFaint());
            painter->drawText(QRectF(line.left(), line.top(), right - line.left(), line.height()),
                              Qt::AlignRight | Qt::AlignVCenter, slash);
            right -= metrics.horizontalAdvance(slash) + 6;
            painter->setPen(Theme::success());
            painter->drawText(QRectF(line.left(), line.top(), right - line.left(), line.height()),
                              Qt::AlignRight | Qt::AlignVCenter, split[0]);
        }
        painter->setFont(Theme::systemFont(11));
        painter->setPen(Theme::textMuted());
        const QRectF time(money.left() - 70, area.top(), 62, area.height());
        painter->drawText(time, Qt::AlignRight | Qt::AlignVCenter, hours);
        painter->setFont(Theme::systemFont(13, QFont::DemiBold));
        painter->setPen(Theme::textPrimary());
        const QRectF name(x, area.top(), time.left() - x - 8, area.height());
        painter->drawText(name, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetricsF(painter->font()).elidedText(title, Qt::ElideRight, name.width()));
    } else {
        x += 26 + 8;
        const QString tag = index.data(BreakdownModel::StatusRole).toString();
        drawBadge(painter, QRectF(x, area.top(), 100, area.height()), tag, tagTint(tag));
        // Has to be the font drawBadge uses: the title starts after the capsule, whose width is
        // this text plus 10, and a further 8 of space.
        QFont tagFont = Theme::systemFont(8, QFont::Black);
        tagFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
        x += QFontMetricsF(tagFont).horizontalAdvance(tag) + 10 + 8;
        const QRectF money(area.right() - 110, area.top(), 110, area.height());
        painter->setFont(Theme::systemFont(12));
        painter->setPen(index.data(Qt::ForegroundRole).value<QColor>());
        painter->drawText(money, Qt::AlignRight | Qt::AlignVCenter, amount);
        painter->setFont(Theme::systemFont(10));
        painter->setPen(Theme::textFaint());
        const QRectF time(money.left() - 70, area.top(), 62, area.height());
        painter->drawText(time, Qt::AlignRight | Qt::AlignVCenter, hours);
        painter->setFont(Theme::systemFont(12));
        painter->setPen(Theme::textPrimary());
        const QRectF name(x, area.top(), time.left() - x - 8, area.height());
        painter->drawText(name, Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetricsF(painter->font()).elidedText(title, Qt::ElideRight, name.width()));
    }
    painter->restore();
}

BreakdownList::BreakdownList(QWidget* parent) : QListView(parent), m_delegate(this)
{
    setModel(&m_model);
    setItemDelegate(&m_delegate);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(false);
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(QStringLiteral("Breakdown"));
    connect(this, &QListView::clicked, this, &BreakdownList::toggle);
    connect(&m_model, &QAbstractItemModel::modelReset, this, &BreakdownList::fitHeight);
    followAppearance(this);
}

// The model reset drops the current index, so the row number is read before and set again after.
// It still names the same project, as task lines are added or taken away below it. With no current
// line the row is -1, the model ignores it and the current index stays empty.
void BreakdownList::toggle(const QModelIndex& index)
{
    const int row = index.row();
    m_model.toggle(index);
    setCurrentIndex(m_model.index(row));
}

void BreakdownList::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        toggle(currentIndex());
        return;
    }
    QListView::keyPressEvent(event);
}

void BreakdownList::mouseMoveEvent(QMouseEvent* event)
{
    const QModelIndex line = indexAt(event->position().toPoint());
    const bool project = line.isValid() && Kind(line.data(BreakdownModel::KindRole).toInt()) == Kind::project;
    viewport()->setCursor(project ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QListView::mouseMoveEvent(event);
}

// Scroll bars are off, so a height smaller than the sum would cut lines off; an empty list gets
// height 0.
void BreakdownList::fitHeight()
{
    int height = 0;
    for (int row = 0; row < m_model.rowCount(); ++row)
        height += sizeHintForRow(row);
    setFixedHeight(height);
}

#include "moc_BreakdownList.cpp"
