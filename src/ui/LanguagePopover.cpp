/*
 * Lists the supported languages in a popup window and reports the one chosen. The constructor
 * builds the rows in one of two styles, and popUp() then sizes, places and shows the window and
 * gives the selected row the focus. A click on a row, or a key that leads to one, emits chosen but
 * does not close the window; that is left to whoever handles the signal. Hiding the window for
 * whatever reason emits closed, and closing it also deletes it, so an owner should drop its
 * pointer on that signal.
 */
#include "ui/LanguagePopover.h"

#include "platform/icons/Symbols.h"
#include "text/Loc.h"
#include "ui/PointerCursor.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"
#include "ui/ThemedText.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <cmath>

using namespace SymbolLiterals;

namespace {

QFont compactNameFont()
{
    return Theme::systemFont(13);
}

QFont detailedFlagFont()
{
    return Theme::systemFont(17);
}

QFont detailedNameFont()
{
    return Theme::systemFont(13, QFont::DemiBold);
}

QFont detailedCodeFont()
{
    QFont font = Theme::systemFont(9, QFont::ExtraBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    return font;
}

// Shared by both row styles: the mark sits at the right edge of the content, centred on its
// height.
void paintCheck(QPainter& painter, const QRectF& content)
{
    const qreal check = 12;
    Symbols::paint(painter, "checkmark"_sym,
                   QRectF(content.right() - check, content.center().y() - check / 2, check, check),
                   Theme::primary());
}

// One language of the popover.
class LanguageRow : public QAbstractButton
{
public:
    LanguageRow(LanguagePopover::Rows style, const Loc::Language& language, bool selected, QWidget* parent)
        : QAbstractButton(parent), m_style(style), m_language(language), m_selected(selected)
    {
        setText(language.label);
        setAccessibleName(language.label);
        setFocusPolicy(Qt::StrongFocus);
        if (style == LanguagePopover::Rows::Compact)
            setFixedWidth(LanguagePopover::compactRowWidth);
        pointerCursor(this);
    }

    const QString& code() const { return m_language.code; }
    bool isSelectedRow() const { return m_selected; }
    void setSelectedRow(bool selected)
    {
        m_selected = selected;
        update();
    }

    QSize sizeHint() const override
    {
        // The flag of a compact row is drawn in the widget's own font and the name in another, so
        // the taller of the two decides. The added 18 is the inset of 9 above and below in
        // paintCompact().
        if (m_style == LanguagePopover::Rows::Compact) {
            const qreal line =
                std::max(QFontMetricsF(font()).height(), QFontMetricsF(compactNameFont()).height());
            return QSize(LanguagePopover::compactRowWidth, int(std::ceil(line + 18)));
        }
        // Name and code are stacked with 1 between them, as paintDetailed() draws them. With
        // heights of 16 and 11 and a flag 20 high, the stack is 28 and the row 18 + 28 = 46.
        const qreal text =
            QFontMetricsF(detailedNameFont()).height() + 1 + QFontMetricsF(detailedCodeFont()).height();
        const qreal height = 2 * 9 + std::max(text, QFontMetricsF(detailedFlagFont()).height());
        return QSize(LanguagePopover::detailedWidth, int(std::ceil(height)));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_style == LanguagePopover::Rows::Compact)
            paintCompact(painter);
        else
            paintDetailed(painter);
    }

private:
    void paintCompact(QPainter& painter) const
    {
        // The selected tint wins over the focus tint, so a focused selected row looks the same as
        // an unfocused one.
        if (m_selected)
            painter.fillRect(rect(), Theme::primary.withOpacity(0.1));
        else if (hasFocus())
            painter.fillRect(rect(), Theme::primary.withOpacity(0.05));
        const QRectF content = QRectF(rect()).adjusted(14, 9, -14, -9);
        const QString flag = Loc::flag(code());
        painter.setFont(font());
        painter.setPen(Theme::textPrimary());
        const qreal flagWidth = QFontMetricsF(font()).horizontalAdvance(flag);
        painter.drawText(QRectF(content.left(), content.top(), flagWidth + 1, content.height()),
                         Qt::AlignVCenter, flag);
        painter.setFont(compactNameFont());
        painter.drawText(
            QRectF(content.left() + flagWidth + 8, content.top(), content.width(), content.height()),
            Qt::AlignLeft | Qt::AlignVCenter, m_language.label);
        if (m_selected)
            paintCheck(painter, content);
    }

    void paintDetailed(QPainter& painter) const
    {
        if (m_selected)
            painter.fillRect(rect(), Theme::highlight());
        else if (hasFocus())
            painter.fillRect(rect(), Theme::highlight.withOpacity(0.5));
        const QRectF content = QRectF(rect()).adjusted(12, 9, -12, -9);
        const QString flag = Loc::flag(code());
        painter.setFont(detailedFlagFont());
        const qreal flagWidth = QFontMetricsF(detailedFlagFont()).horizontalAdvance(flag);
        painter.setPen(Theme::textPrimary());
        painter.drawText(QRectF(content.left(), content.top(), flagWidth, content.height()), Qt::AlignVCenter,
                         flag);

        const qreal textLeft = content.left() + flagWidth + 10;
        const QFontMetricsF names(detailedNameFont());
        const QFontMetricsF codes(detailedCodeFont());
        // Centres the stack of name and code. In a row 46 high with fonts 16 and 11 high, it
        // starts at 23 - 14 = 9 and the code at 9 + 16 + 1 = 26. The ascents are added below
        // because drawText() with a point takes the baseline, not the top.
        const qreal textTop = content.center().y() - (names.height() + 1 + codes.height()) / 2;
        painter.setFont(detailedNameFont());
        painter.drawText(QPointF(textLeft, textTop + names.ascent()), m_language.label);
        painter.setFont(detailedCodeFont());
        painter.setPen(Theme::textMuted());
        painter.drawText(QPointF(textLeft, textTop + names.height() + 1 + codes.ascent()), code().toUpper());
        if (m_selected)
            paintCheck(painter, content);
    }

    LanguagePopover::Rows m_style;
    Loc::Language m_language;
    bool m_selected;
};

// A hairline between two rows.
class RowDivider : public QWidget
{
public:
    RowDivider() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::divider());
    }
};

} // namespace

LanguagePopover::LanguagePopover(Rows rows, const QString& selection, QWidget* owner, const QString& header)
    : QFrame(owner, Qt::Popup), m_owner(owner)
{
    // Each popover serves one opening: close() deletes it, and the next opening needs a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    setAccessibleName(header);
    const bool compact = rows == Rows::Compact;
    auto* column = new QVBoxLayout(this);
    if (compact) {
        column->setContentsMargins(0, 0, 0, 8);
        column->setSpacing(2);
    } else {
        setFixedWidth(detailedWidth);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
    }
    if (compact && !header.isEmpty()) {
        auto* title = new QLabel(header);
        applyTextStyle(title, Theme::systemFont(11, QFont::DemiBold), Theme::textMuted);
        title->setAlignment(Qt::AlignCenter);
        title->setContentsMargins(0, 12, 0, 6);
        column->addWidget(title);
    }
    for (const Loc::Language& language : Loc::supported()) {
        // m_rows is still empty at the first language, so lines come only between rows and none
        // stands above the first.
        if (!compact && !m_rows.isEmpty())
            column->addWidget(new RowDivider);
        auto* row = new LanguageRow(rows, language, language.code == selection, this);
        // The click comes long after the loop has ended, so the handler keeps its own copy of the
        // code.
        const QString code = language.code;
        connect(row, &QAbstractButton::clicked, this, [this, code] { emit chosen(code); });
        // Compact rows have a fixed width and are centred; an empty alignment lets detailed rows
        // fill the column.
        column->addWidget(row, 0, compact ? Qt::AlignHCenter : Qt::Alignment());
        // Only LanguageRow objects go into this list, which the static casts in setSelection() and
        // popUp() rely on.
        m_rows.append(row);
    }
    followAppearance(this);
}

void LanguagePopover::setSelection(const QString& code)
{
    // Visits each row, so the old mark is cleared in the same pass; a code without a row leaves
    // none marked.
    for (QAbstractButton* row : m_rows) {
        auto* language = static_cast<LanguageRow*>(row);
        language->setSelectedRow(language->code() == code);
    }
}

void LanguagePopover::popUp(int gap)
{
    // The width has to be settled first, since both the centring and the screen limit use it.
    adjustSize();
    // Under an owner 300 wide, a popover 240 wide starts 30 in from the owner's left edge; under a
    // narrower owner the offset turns negative and it sticks out on both sides.
    QPoint below = m_owner->mapToGlobal(QPoint((m_owner->width() - width()) / 2, m_owner->height() + gap));
    if (const QScreen* shownOn = m_owner->screen()) {
        const QRect area = shownOn->availableGeometry();
        // On a screen from 0 to 1919, a popover 240 wide starts at 1679 at the latest. The inner
        // max keeps the upper limit from falling below the lower one when the popover is wider
        // than the screen, which std::clamp does not allow.
        below.setX(std::clamp(below.x(), area.left(), std::max(area.left(), area.right() - width())));
    }
    move(below);
    show();
    for (QAbstractButton* row : m_rows) {
        if (static_cast<LanguageRow*>(row)->isSelectedRow())
            row->setFocus();
    }
}

void LanguagePopover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::surface());
    painter.setPen(QPen(Theme::divider(), 1));
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void LanguagePopover::keyPressEvent(QKeyEvent* event)
{
    // Is -1 when no row has the focus. Down then goes to row 0, and so does Up through max(0, -2).
    // At the ends the index stays put: with nine rows, Down on row 8 gives min(8, 9) = 8.
    const int focused = int(m_rows.indexOf(qobject_cast<QAbstractButton*>(focusWidget())));
    switch (event->key()) {
    case Qt::Key_Escape:
        close();
        break;
    case Qt::Key_Down:
        m_rows.at(std::min(int(m_rows.size()) - 1, focused + 1))->setFocus(Qt::TabFocusReason);
        break;
    case Qt::Key_Up:
        m_rows.at(std::max(0, focused - 1))->setFocus(Qt::BacktabFocusReason);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (focused >= 0)
            m_rows.at(focused)->click();
        break;
    default:
        // Other keys are left to the base class, and the return skips accept() so that its
        // decision on the event stands.
        QFrame::keyPressEvent(event);
        return;
    }
    event->accept();
}

void LanguagePopover::mousePressEvent(QMouseEvent* event)
{
    // A click on the owner closes the popover and must not open it again.
    const QPoint onOwner = m_owner->mapFromGlobal(event->globalPosition().toPoint());
    // With this attribute Qt does not send the closing press on to the widget underneath, where it
    // would reach the owner's own press handler.
    if (m_owner->rect().contains(onOwner))
        setAttribute(Qt::WA_NoMouseReplay);
    // The base class closes a popup that is pressed outside its bounds, so the attribute has to be
    // set before this call.
    QFrame::mousePressEvent(event);
}

void LanguagePopover::hideEvent(QHideEvent* event)
{
    // Runs for Escape, a press outside and a close() by the owner alike, while the object still
    // exists, so handlers of closed can still use it.
    QFrame::hideEvent(event);
    emit closed();
}

#include "moc_LanguagePopover.cpp"
