/*
 * Shows transcript lines in a list that grows with its content up to a limit. New lines enter
 * through the model's `setLines`, whose reset makes the list work out its height again and scroll
 * to the end. The delegate measures each row in `sizeHint` and draws it in `paint`; the two share
 * `textBox` and the spacing constants and must stay in agreement, or text is cut off or gaps
 * appear.
 */
#include "brief/views/TranscriptList.h"

#include "ui/Painting.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QPainter>
#include <QScrollBar>

namespace {

constexpr int badgeSlot = 68;
constexpr int gap = 8;
constexpr int rowSpacing = 8;

// The text starts 68 + 8 = 76 from the row's left and ends 4 before its right, so a row 600 wide
// leaves 520 for text.
QRect textBox(const QRect& row)
{
    return row.adjusted(badgeSlot + gap, 0, -4, 0);
}

} // namespace

// Replaces all rows at once. The swap has to sit between the two reset calls, so that views drop
// their old indexes and `modelReset` reaches the list.
void TranscriptModel::setLines(QList<MeetingRecorder::Line> lines)
{
    beginResetModel();
    m_lines = std::move(lines);
    endResetModel();
}

int TranscriptModel::rowCount(const QModelIndex& parent) const
{
    // A row has no children, so a valid parent gives 0.
    return parent.isValid() ? 0 : int(m_lines.size());
}

QVariant TranscriptModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    const MeetingRecorder::Line& line = m_lines.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return line.text;
    case Qt::AccessibleTextRole:
        return line.name + QStringLiteral(": ") + line.text;
    case nameRole:
        return line.name;
    case isYouRole:
        return line.isYou;
    case timeRole:
        // A line without a valid time gives an empty string, which the delegate takes as "no time
        // line" both when measuring and when drawing.
        return line.at.isValid() ? line.at.toLocalTime().toString(QStringLiteral("HH:mm:ss")) : QString();
    default:
        return {};
    }
}

void TranscriptDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Takes off the spacing that `sizeHint` added, which leaves the gap below the row.
    const QRect row = option.rect.adjusted(0, 0, 0, -rowSpacing);

    const QString name = index.data(TranscriptModel::nameRole).toString().toUpper();
    painter->setFont(Theme::systemFont(9, QFont::Bold));
    const QFontMetrics badgeMetrics = painter->fontMetrics();
    // The 14 is the badge's padding, 7 on each side. Eliding the name to 68 - 14 = 54 keeps the
    // badge within its slot.
    const QString shown = badgeMetrics.elidedText(name, Qt::ElideRight, badgeSlot - 14);
    const int badgeWidth = badgeMetrics.horizontalAdvance(shown) + 14;
    const QRectF badge(row.left(), row.top(), badgeWidth, badgeMetrics.height() + 4);
    const ThemeColor& tint =
        index.data(TranscriptModel::isYouRole).toBool() ? Theme::primary : Theme::success;
    painter->fillPath(Painting::continuousRoundedRect(badge, 4), tint());
    painter->setPen(Qt::white);
    painter->drawText(badge.adjusted(7, 2, -7, -2), Qt::AlignLeft | Qt::AlignVCenter, shown);

    const QRect box = textBox(row);
    painter->setFont(Theme::systemFont(12));
    painter->setPen(Theme::textPrimary());
    // Receives the rectangle the wrapped text really took, so the time can go 2 below its last
    // line.
    QRect used;
    painter->drawText(box, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, index.data().toString(), &used);
    const QString time = index.data(TranscriptModel::timeRole).toString();
    if (!time.isEmpty()) {
        painter->setFont(Theme::systemFont(9));
        painter->setPen(Theme::textFaint());
        painter->drawText(QRect(box.left(), used.bottom() + 2, box.width(), 14), Qt::AlignLeft | Qt::AlignTop,
                          time);
    }
    painter->restore();
}

QSize TranscriptDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // A width not known yet counts as 600, and a narrow one is raised to 120. The height of 10000
    // below only gives the text room to wrap.
    const int width = qMax(120, option.rect.width() > 0 ? option.rect.width() : 600);
    const QRect box = textBox(QRect(0, 0, width, 10000));
    const QFontMetrics text(Theme::systemFont(12));
    int height = text.boundingRect(box, Qt::TextWordWrap | Qt::AlignLeft, index.data().toString()).height();
    if (!index.data(TranscriptModel::timeRole).toString().isEmpty())
        height += 2 + QFontMetrics(Theme::systemFont(9)).height();
    // A row is never lower than its badge. If the text took 15 and the time's font 11, the height
    // would be 15 + 2 + 11 = 28, and 36 with the spacing.
    return QSize(width,
                 qMax(height, QFontMetrics(Theme::systemFont(9, QFont::Bold)).height() + 4) + rowSpacing);
}

TranscriptList::TranscriptList(QWidget* parent) : QListView(parent)
{
    setModel(&m_model);
    // The view does not take ownership of a delegate, so the list is made its parent.
    setItemDelegate(new TranscriptDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lays the rows out again when the width changes, since wrapping changes their heights.
    setResizeMode(QListView::Adjust);
    setWordWrap(true);
    setUniformItemSizes(false);
    setMaximumHeight(240);
    setAccessibleName(QStringLiteral("Transcript"));
    viewport()->setAutoFillBackground(false);
    followAppearance(this, [this] {
        QPalette colours = palette();
        colours.setColor(QPalette::Base, Qt::transparent);
        setPalette(colours);
    });
    // Connected after `setModel`, so the view has handled the reset itself before this scrolls.
    // `updateGeometry` makes the parent layout ask for `sizeHint` again.
    connect(&m_model, &QAbstractItemModel::modelReset, this, [this] {
        updateGeometry();
        scrollToBottom();
    });
}

QSize TranscriptList::sizeHint() const
{
    int height = 0;
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, viewport()->width(), 0);
    // Stops adding once the limit is reached. Three rows of 36 give 108 + 4 = 112; with ten such
    // rows the loop ends after the seventh, at 252, and the result is 240.
    for (int row = 0; row < m_model.rowCount() && height < 240; ++row)
        height += itemDelegate()->sizeHint(option, m_model.index(row)).height();
    return QSize(QListView::sizeHint().width(), qMin(240, height + 4));
}

#include "moc_TranscriptList.cpp"
