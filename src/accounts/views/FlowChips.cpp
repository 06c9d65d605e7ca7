/*
 * Shows a row of capsule buttons and keeps one text as the selection. A click goes through
 * setSelected(), which sets the check of each chip by comparing texts, and then emits chosen().
 * Clicking does not itself change a chip's check, so the display follows m_selected.
 */
#include "accounts/views/FlowChips.h"

#include "ui/Painting.h"
#include "ui/PointerCursor.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

namespace {

QFont chipFont()
{
    return Theme::systemFont(12, QFont::DemiBold);
}

// One chip: its text on the primary colour when selected, else on the
// surface inside a divider outline.
class Chip : public QAbstractButton
{
public:
    Chip(const QString& text, QWidget* parent) : QAbstractButton(parent)
    {
        setText(text);
        setAccessibleName(text);
        setCheckable(true);
        // Qt does not let the checked button of an exclusive group be cleared, but a selection
        // that matches no chip has to clear them all.
        setAutoExclusive(false);
        setFocusPolicy(Qt::StrongFocus);
        pointerCursor(this);
        followAppearance(this);
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(chipFont());
        // Leaves 12 at each side and 7 above and below, rounded up: a text of 40.3 by 15.2 gives
        // 65 by 30.
        return QSize(int(std::ceil(metrics.horizontalAdvance(text()) + 24)),
                     int(std::ceil(metrics.height() + 14)));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // A radius of half the height makes the ends round.
        const QPainterPath path = Painting::continuousRoundedRect(shape, shape.height() / 2);
        const bool on = isChecked();
        painter.fillPath(path, on ? Theme::primary() : Theme::surface());
        if (!on) {
            painter.setPen(QPen(Theme::divider(), 1));
            painter.drawPath(path);
        }
        if (hasFocus()) {
            painter.setPen(QPen(Theme::primarySoft(), 2));
            // The path lies 2 inside the widget's edge, so the ring of width 2 covers 1 to 3 and
            // stays within the outline.
            painter.drawPath(
                Painting::continuousRoundedRect(shape.adjusted(1.5, 1.5, -1.5, -1.5), shape.height() / 2));
        }
        painter.setFont(chipFont());
        painter.setPen(on ? QColor(Qt::white) : Theme::textPrimary());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

    // Pressing never clears a chip: the check follows the selection only.
    void nextCheckState() override {}
};

} // namespace

FlowChips::FlowChips(QStringList items, QWidget* parent) : QWidget(parent), m_items(std::move(items))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    for (const QString& item : std::as_const(m_items)) {
        auto* chip = new Chip(item, this);
        connect(chip, &QAbstractButton::clicked, this, [this, item] {
            // Set before the signal, so that a receiver calling selected() already gets the new
            // value.
            setSelected(item);
            emit chosen(item);
        });
        row->addWidget(chip);
        m_chips.append(chip);
    }
    // The stretch takes the spare width and keeps the chips together at the start of the row.
    row->addStretch(1);
}

void FlowChips::setSelected(const QString& value)
{
    m_selected = value;
    // Chips with equal texts are checked together.
    for (QAbstractButton* chip : std::as_const(m_chips))
        chip->setChecked(chip->text() == value);
}

#include "moc_FlowChips.cpp"
