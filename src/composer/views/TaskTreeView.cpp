/*
 * Draws the task tree and turns mouse and key input into calls on ComposerState. TaskTreeGeometry
 * holds the row heights and the places of box, fold area and switch; painting and hit testing both
 * use it, so what is drawn and what reacts stay together. Mouse and keys both end in activate,
 * which picks the state call by row kind and part. The view never edits the model: a change shows
 * after the model has been rebuilt from the state.
 */
#include "composer/views/TaskTreeView.h"

#include "composer/ComposerState.h"
#include "composer/views/TaskTreeModel.h"
#include "platform/icons/Symbols.h"
#include "text/Loc.h"
#include "ui/Painting.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

using namespace SymbolLiterals;

namespace {

// Child rows start their box or icon here. Adding toggleIndent gives 50, the same left edge as the
// title text, so a switch lines up under its title.
constexpr int indent = 28;
constexpr int toggleIndent = 22;
constexpr int lineHeight = 40;
constexpr int groupHeight = 36;
constexpr int toggleHeight = 20;

QFont monospaced(qreal size, QFont::Weight weight = QFont::Normal)
{
    // Size and weight come from the system font; only the family is replaced.
    QFont font = Theme::systemFont(size, weight);
    font.setFamilies({QStringLiteral("monospace")});
    return font;
}

QFont badgeFont()
{
    QFont font = Theme::systemFont(8, QFont::Black);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    return font;
}

// The knob is 4 smaller than the track's height. In a track 26 wide and 14 high it measures 10 and
// starts 2 from the left when off, or 26 - 10 - 2 = 14 when on.
void paintSwitch(QPainter& painter, const QRectF& track, bool on, bool enabled)
{
    const QPainterPath shape = Painting::continuousRoundedRect(track, track.height() / 2);
    painter.setOpacity(enabled ? 1.0 : 0.45);
    painter.fillPath(shape, on ? Theme::primary() : Theme::surfaceRecessed());
    painter.setPen(QPen(Theme::divider(), 1));
    if (!on)
        painter.drawPath(shape);
    const qreal knob = track.height() - 4;
    const QRectF knobRect(on ? track.right() - knob - 2 : track.left() + 2, track.top() + 2, knob, knob);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(knobRect);
    // Opacity stays on the painter, so without this the label of a disabled switch would be faded
    // too.
    painter.setOpacity(1.0);
}

} // namespace

namespace TaskTreeGeometry {

// The one source of row heights: sizeHint lays the rows out with it and contentHeight adds it up.
// Should they differ, the tree's fixed height would no longer fit its rows.
int height(const TaskTreeRow& row)
{
    if (row.kind == TaskTreeRow::Kind::group)
        return groupHeight;
    return lineHeight + (row.hasToggle ? toggleHeight : 0);
}

// Centres the box within the line: (36 - 16) / 2 = 10 from the top for a group, (40 - 14) / 2 = 13
// for a task. Pool and travel rows get a null rectangle, on which paint draws an icon instead.
QRect checkBox(const TaskTreeRow& row, const QRect& line)
{
    if (row.kind == TaskTreeRow::Kind::group)
        return QRect(line.left() + 10, line.top() + (groupHeight - 16) / 2, 16, 16);
    if (row.kind == TaskTreeRow::Kind::task)
        return QRect(line.left() + indent, line.top() + (lineHeight - 14) / 2, 14, 14);
    return {};
}

QRect foldArea(const TaskTreeRow& row, const QRect& line)
{
    if (row.kind != TaskTreeRow::Kind::group)
        return {};
    // Starts at the chevron, clear of the check box, whose click margin ends at 10 + 16 + 4 = 30.
    // It reaches half the row's width further, so the start of the name folds as well.
    return QRect(line.left() + 34, line.top(), line.width() / 2, groupHeight);
}

QRect toggle(const TaskTreeRow& row, const QRect& line)
{
    if (!row.hasToggle)
        return {};
    // Lies below the 40 high line, in the extra 20 that height adds for a switch. The width of 160
    // takes in the label, so a click on the text works too.
    return QRect(line.left() + indent + toggleIndent, line.top() + lineHeight, 160, toggleHeight);
}

} // namespace TaskTreeGeometry

QSize TaskTreeDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The cast is unchecked: the view must sit directly on a TaskTreeModel, with no proxy model
    // between.
    const auto* model = static_cast<const TaskTreeModel*>(index.model());
    return QSize(option.rect.width(), TaskTreeGeometry::height(model->row(index.row())));
}

void TaskTreeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    const auto* model = static_cast<const TaskTreeModel*>(index.model());
    const TaskTreeRow& row = model->row(index.row());
    const QRect line = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    if (row.kind == TaskTreeRow::Kind::group) {
        const QPainterPath shape =
            Painting::continuousRoundedRect(QRectF(line).adjusted(0.5, 2.5, -0.5, -0.5), 10);
        painter->fillPath(shape, Theme::surfaceWarm());
        painter->setPen(QPen(Theme::divider(), 1));
        painter->drawPath(shape);
    }
    // The only mark of the current row, which key presses act on, since selection is turned off.
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(Theme::primary.withOpacity(0.6), 1, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(line).adjusted(1.5, 2.5, -1.5, -1.5), 8, 8);
    }

    int textLeft = line.left() + indent + 22;
    const QRect box = TaskTreeGeometry::checkBox(row, line);
    if (!box.isNull()) {
        const SymbolName symbol = row.check == TaskTreeRow::Check::all    ? "checkmark.square.fill"_sym
                                  : row.check == TaskTreeRow::Check::some ? "minus.square.fill"_sym
                                                                          : "square"_sym;
        Symbols::paint(*painter, symbol, box,
                       row.check == TaskTreeRow::Check::none ? Theme::textFaint() : Theme::primary());
    } else {
        const QRect icon(line.left() + indent, line.top() + (lineHeight - 14) / 2, 14, 14);
        Symbols::paint(*painter, row.kind == TaskTreeRow::Kind::pool ? "tag"_sym : "car"_sym,
                       icon.adjusted(1, 1, -1, -1), Theme::textFaint());
    }

    // Measured in the font the amount is drawn with below, because the space left for the title
    // depends on it. In a row from 0 to 399, an amount 96 wide gives a width of 100 and a left
    // edge of 291.
    const int amountWidth = QFontMetrics(monospaced(11)).horizontalAdvance(row.amount) + 4;
    const QRect amountRect(line.right() - amountWidth - 8, line.top(), amountWidth,
                           row.kind == TaskTreeRow::Kind::group ? groupHeight : lineHeight);
    if (row.kind == TaskTreeRow::Kind::group) {
        const QRect chevron(line.left() + 34, line.top() + (groupHeight - 9) / 2, 9, 9);
        Symbols::paint(*painter, row.collapsed ? "chevron.right"_sym : "chevron.down"_sym, chevron,
                       Theme::textMuted());
        painter->setFont(Theme::systemFont(13, QFont::Black));
        painter->setPen(Theme::textPrimary());
        // Starts at 50 and ends 6 before the amount: with the amount at 291 the width is 235, and
        // longer names are elided.
        const QRect name(line.left() + 50, line.top(), amountRect.left() - line.left() - 56, groupHeight);
        painter->drawText(name, Qt::AlignVCenter | Qt::AlignLeft,
                          painter->fontMetrics().elidedText(row.title, Qt::ElideRight, name.width()));
        painter->setFont(monospaced(11));
        painter->setPen(Theme::textMuted());
        painter->drawText(amountRect, Qt::AlignVCenter | Qt::AlignRight, row.amount);
        // This early return needs its own restore to match the save at the top.
        painter->restore();
        return;
    }

    textLeft = line.left() + indent + 22;
    const int textWidth = amountRect.left() - textLeft - 4;
    painter->setFont(Theme::systemFont(12, QFont::DemiBold));
    painter->setPen(Theme::textPrimary());
    const QFontMetrics titleMetrics = painter->fontMetrics();
    const QString title = titleMetrics.elidedText(row.title, Qt::ElideRight, textWidth);
    const QRect titleRect(textLeft, line.top() + 5, textWidth, 16);
    painter->drawText(titleRect, Qt::AlignVCenter | Qt::AlignLeft, title);
    if (row.followUp) {
        const QString badge = Loc::shared().t(QStringLiteral("inv.followUp"));
        painter->setFont(badgeFont());
        const QFontMetricsF metrics(badgeFont());
        // titleMetrics was taken before the font changed, so it still measures the elided title in
        // the title's font and sets the pill 6 behind it.
        const QRectF pill(textLeft + titleMetrics.horizontalAdvance(title) + 6, titleRect.top() + 2,
                          metrics.horizontalAdvance(badge) + 10, metrics.height() + 2);
        painter->fillPath(Painting::continuousRoundedRect(pill, 4), Theme::highlight());
        painter->setPen(Theme::primaryDeep());
        painter->drawText(pill, Qt::AlignCenter, badge);
    }
    painter->setFont(Theme::systemFont(10));
    painter->setPen(Theme::textMuted());
    const QRect detailRect(textLeft, line.top() + 21, textWidth, 14);
    painter->drawText(detailRect, Qt::AlignVCenter | Qt::AlignLeft,
                      painter->fontMetrics().elidedText(row.detail, Qt::ElideRight, textWidth));
    painter->setFont(monospaced(11));
    painter->setPen(row.active ? Theme::textPrimary() : Theme::textFaint());
    painter->drawText(amountRect, Qt::AlignVCenter | Qt::AlignRight, row.amount);

    const QRect switchArea = TaskTreeGeometry::toggle(row, line);
    if (!switchArea.isNull()) {
        // The offset of 3 centres a track of 14 in the 20 high area; the label starts at 32,
        // leaving 6 after the track.
        const QRectF track(switchArea.left(), switchArea.top() + 3, 26, 14);
        paintSwitch(*painter, track, row.toggleOn, row.toggleEnabled);
        painter->setFont(Theme::systemFont(10, QFont::Medium));
        painter->setPen(Theme::textMuted());
        painter->drawText(
            QRect(switchArea.left() + 32, switchArea.top(), switchArea.width() - 32, toggleHeight),
            Qt::AlignVCenter | Qt::AlignLeft, row.toggleLabel);
    }
    painter->restore();
}

TaskTreeView::TaskTreeView(ComposerState& state, TaskTreeModel& model, QWidget* parent)
    : QListView(parent), m_state(state), m_model(model)
{
    setModel(&model);
    setItemDelegate(new TaskTreeDelegate(this));
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // What is selected lives in ComposerState and is drawn as check boxes. The view keeps just a
    // current index, for the keyboard.
    setSelectionMode(QAbstractItemView::NoSelection);
    setSpacing(0);
    setMouseTracking(true);
    followAppearance(this, [this] {
        QPalette colours = palette();
        colours.setColor(QPalette::Base, Theme::surface());
        setPalette(colours);
        viewport()->update();
    });
}

int TaskTreeView::contentHeight() const
{
    int total = 0;
    for (int row = 0; row < m_model.rowCount(); ++row)
        total += TaskTreeGeometry::height(m_model.row(row));
    return total;
}

void TaskTreeView::activate(int row, Part part)
{
    if (row < 0 || row >= m_model.rowCount())
        return;
    // A copy, not a reference: it stays valid even if a state call below leads to a rebuild that
    // replaces the model's rows.
    const TaskTreeRow line = m_model.row(row);
    switch (part) {
    case Part::check:
        if (line.kind == TaskTreeRow::Kind::group)
            m_state.toggleGroup(line.groupTaskIds);
        else if (line.kind == TaskTreeRow::Kind::task)
            m_state.toggleTask(line.key);
        break;
    case Part::fold:
        if (line.kind == TaskTreeRow::Kind::group)
            m_state.toggleCollapsed(line.projectId);
        break;
    case Part::toggle:
        // Key B and Space get here without any hit test, so rows with no switch or a disabled one
        // must be turned away.
        if (!line.hasToggle || !line.toggleEnabled)
            break;
        // Travel is switched by project, rebilling by unit key. Both pass the opposite of the
        // state last drawn.
        if (line.kind == TaskTreeRow::Kind::travel)
            m_state.setChargeTravel(line.projectId, !line.toggleOn);
        else
            m_state.setRebill(line.unitKey, !line.toggleOn);
        break;
    }
}

void TaskTreeView::mouseReleaseEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid() || event->button() != Qt::LeftButton) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    // Set before activate, while the index is surely valid, so that the keyboard carries on from
    // the clicked row.
    setCurrentIndex(index);
    const TaskTreeRow& line = m_model.row(index.row());
    const QRect rect = visualRect(index);
    const QPoint at = event->position().toPoint();
    // The margin of 4 makes a 14 wide box clickable over 22. The areas are tried in turn, and a
    // click outside them only moves the current row.
    if (TaskTreeGeometry::checkBox(line, rect).adjusted(-4, -4, 4, 4).contains(at))
        activate(index.row(), Part::check);
    else if (TaskTreeGeometry::foldArea(line, rect).contains(at))
        activate(index.row(), Part::fold);
    else if (TaskTreeGeometry::toggle(line, rect).contains(at))
        activate(index.row(), Part::toggle);
}

void TaskTreeView::keyPressEvent(QKeyEvent* event)
{
    const int row = currentIndex().row();
    if (row < 0 || row >= m_model.rowCount()) {
        QListView::keyPressEvent(event);
        return;
    }
    const TaskTreeRow& line = m_model.row(row);
    const bool checkable = line.kind == TaskTreeRow::Kind::group || line.kind == TaskTreeRow::Kind::task;
    switch (event->key()) {
    case Qt::Key_Space:
        // Space ticks groups and tasks and flips the switch of pool and travel rows. A task that
        // also has a switch needs B for it.
        activate(row, checkable ? Part::check : Part::toggle);
        break;
    case Qt::Key_Left:
        // Left only folds and Right only unfolds, so repeating a key does not flip the group back.
        // On other rows both keys are consumed without effect.
        if (line.kind == TaskTreeRow::Kind::group && !line.collapsed)
            activate(row, Part::fold);
        break;
    case Qt::Key_Right:
        if (line.kind == TaskTreeRow::Kind::group && line.collapsed)
            activate(row, Part::fold);
        break;
    case Qt::Key_B:
        activate(row, Part::toggle);
        break;
    default:
        QListView::keyPressEvent(event);
        // Returns rather than breaks, so the current index set by the base class, for example with
        // Up or Down, is not overwritten below.
        return;
    }
    // A rebuild during activate resets the model and drops the current index, so it is set again
    // by number. If row 5 was current and 4 rows remain, it becomes row 3; with no rows left the
    // index is invalid and nothing is current.
    setCurrentIndex(m_model.index(std::min(row, m_model.rowCount() - 1)));
}

#include "moc_TaskTreeView.cpp"
