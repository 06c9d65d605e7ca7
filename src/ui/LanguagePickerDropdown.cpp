#include "LanguagePickerDropdown.h"

#include "Painting.h"
#include "PointerCursor.h"
#include "Theme.h"
#include "ThemeFollower.h"
#include "platform/icons/Symbols.h"
#include "text/Loc.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

using namespace SymbolLiterals;

namespace {

constexpr qreal flagSize = 17;
constexpr auto emDash = u"\u2014";

QFont flagFont()
{
    return Theme::systemFont(flagSize);
}

QFont nameFont()
{
    return Theme::systemFont(13, QFont::DemiBold);
}

QFont codeFont()
{
    QFont font = Theme::systemFont(9, QFont::ExtraBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    return font;
}

// One language of the popover: flag, own name over the code, and a check mark
// on the selected row.
class LanguageRow : public QAbstractButton
{
public:
    LanguageRow(const Loc::Language& language, bool selected, QWidget* parent)
        : QAbstractButton(parent), m_language(language), m_selected(selected)
    {
        setText(language.label);
        setFocusPolicy(Qt::StrongFocus);
        pointerCursor(this);
    }

    QString code() const { return m_language.code; }
    bool isSelectedRow() const { return m_selected; }
    void setSelectedRow(bool selected)
    {
        m_selected = selected;
        update();
    }

    QSize sizeHint() const override
    {
        const qreal textHeight = QFontMetricsF(nameFont()).height() + 1 + QFontMetricsF(codeFont()).height();
        const qreal height = 2 * 9 + std::max(textHeight, QFontMetricsF(flagFont()).height());
        return QSize(int(LanguagePickerDropdown::popoverWidth), int(std::ceil(height)));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_selected) {
            painter.fillRect(rect(), Theme::highlight());
        } else if (hasFocus()) {
            painter.fillRect(rect(), Theme::highlight.withOpacity(0.5));
        }
        const QRectF content = QRectF(rect()).adjusted(12, 9, -12, -9);
        painter.setFont(flagFont());
        const qreal flagWidth = QFontMetricsF(flagFont()).horizontalAdvance(Loc::flag(code()));
        painter.setPen(Theme::textPrimary());
        painter.drawText(QRectF(content.left(), content.top(), flagWidth, content.height()), Qt::AlignVCenter,
                         Loc::flag(code()));

        const qreal textLeft = content.left() + flagWidth + 10;
        const QFontMetricsF names(nameFont());
        const QFontMetricsF codes(codeFont());
        const qreal textTop = content.center().y() - (names.height() + 1 + codes.height()) / 2;
        painter.setFont(nameFont());
        painter.drawText(QPointF(textLeft, textTop + names.ascent()), m_language.label);
        painter.setFont(codeFont());
        painter.setPen(Theme::textMuted());
        painter.drawText(QPointF(textLeft, textTop + names.height() + 1 + codes.ascent()), code().toUpper());

        if (m_selected) {
            const qreal check = 12;
            Symbols::paint(painter, "checkmark"_sym,
                           QRectF(content.right() - check, content.center().y() - check / 2, check, check),
                           Theme::primary());
        }
    }

private:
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

// The popover

LanguagePopover::LanguagePopover(const QString& selection, QWidget* owner)
    : QFrame(owner, Qt::Popup), m_owner(owner)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(int(LanguagePickerDropdown::popoverWidth));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const Loc::Language& language : Loc::supported()) {
        auto* row = new LanguageRow(language, language.code == selection, this);
        const QString code = language.code;
        connect(row, &QAbstractButton::clicked, this, [this, code] { emit chosen(code); });
        column->addWidget(row);
        m_rows.append(row);
        if (code != u"th") {
            column->addWidget(new RowDivider);
        }
    }
}

void LanguagePopover::setSelection(const QString& code)
{
    for (QAbstractButton* row : m_rows) {
        auto* language = static_cast<LanguageRow*>(row);
        language->setSelectedRow(language->code() == code);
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
        if (focused >= 0) {
            m_rows.at(focused)->click();
        }
        break;
    default:
        QFrame::keyPressEvent(event);
        return;
    }
    event->accept();
}

void LanguagePopover::mousePressEvent(QMouseEvent* event)
{
    // A click on the picker's own button closes the popover and must not open it again.
    const QPoint onOwner = m_owner->mapFromGlobal(event->globalPosition().toPoint());
    if (m_owner->rect().contains(onOwner)) {
        setAttribute(Qt::WA_NoMouseReplay);
    }
    QFrame::mousePressEvent(event);
}

void LanguagePopover::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    emit closed();
}

// The picker

LanguagePickerDropdown::LanguagePickerDropdown(QWidget* parent)
    : QWidget(parent), m_chevron(new QVariantAnimation(this))
{
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    pointerCursor(this);
    followAppearance(this);
    m_chevron->setDuration(chevronMilliseconds);
    m_chevron->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_chevron, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_chevronAngle = value.toReal();
        update();
    });
}

void LanguagePickerDropdown::setSelection(const QString& code)
{
    if (code == m_selection) {
        return;
    }
    m_selection = code;
    if (m_popover) {
        m_popover->setSelection(code);
    }
    update();
    emit selectionChanged(m_selection);
}

QString LanguagePickerDropdown::currentLabel() const
{
    for (const Loc::Language& language : Loc::supported()) {
        if (language.code == m_selection) {
            return language.label;
        }
    }
    return QString::fromUtf16(emDash);
}

QWidget* LanguagePickerDropdown::popover() const
{
    return m_popover;
}

QList<QAbstractButton*> LanguagePickerDropdown::rows() const
{
    return m_popover ? m_popover->rows() : QList<QAbstractButton*>();
}

void LanguagePickerDropdown::setOpen(bool open)
{
    if (open == m_open) {
        return;
    }
    m_open = open;
    if (open) {
        auto* popover = new LanguagePopover(m_selection, this);
        connect(popover, &LanguagePopover::chosen, this, &LanguagePickerDropdown::choose);
        connect(popover, &LanguagePopover::closed, this, &LanguagePickerDropdown::popoverClosed);
        m_popover = popover;
        popover->adjustSize();
        const QPoint below = mapToGlobal(QPoint((width() - popover->width()) / 2, height() + 4));
        popover->move(below);
        popover->show();
        for (QAbstractButton* row : popover->rows()) {
            if (static_cast<LanguageRow*>(row)->isSelectedRow()) {
                row->setFocus();
            }
        }
    } else if (m_popover) {
        m_popover->close();
    }
    m_chevron->stop();
    m_chevron->setStartValue(m_chevronAngle);
    m_chevron->setEndValue(open ? 180.0 : 0.0);
    m_chevron->start();
    update();
    emit openChanged(m_open);
}

void LanguagePickerDropdown::choose(const QString& code)
{
    setSelection(code);
    emit activated(code);
    setOpen(false);
}

void LanguagePickerDropdown::popoverClosed()
{
    m_popover = nullptr;
    setOpen(false);
}

QSize LanguagePickerDropdown::sizeHint() const
{
    qreal widest = 0;
    const QFontMetricsF names(nameFont());
    for (const Loc::Language& language : Loc::supported()) {
        widest = std::max(widest, names.horizontalAdvance(language.label));
    }
    const qreal width = 2 * horizontalInset +
                        QFontMetricsF(flagFont()).horizontalAdvance(Loc::flag(m_selection)) + 3 * spacing +
                        widest + spacerMinimum + 12;
    const qreal height = 2 * verticalInset + std::max(QFontMetricsF(flagFont()).height(), names.height());
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

QSize LanguagePickerDropdown::minimumSizeHint() const
{
    return QSize(120, sizeHint().height());
}

void LanguagePickerDropdown::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool accent = m_open || (hasFocus() && m_keyboardFocus);
    const qreal lineWidth = accent ? 1.5 : 1.0;
    const QRectF shape =
        QRectF(rect()).adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
    const QPainterPath path = Painting::continuousRoundedRect(shape, cornerRadius);
    painter.fillPath(path, Theme::surfaceWarm());
    painter.setPen(QPen(accent ? Theme::primary() : Theme::divider(), lineWidth));
    painter.drawPath(path);

    const QRectF content =
        QRectF(rect()).adjusted(horizontalInset, verticalInset, -horizontalInset, -verticalInset);
    painter.setFont(flagFont());
    painter.setPen(Theme::textPrimary());
    const QString flag = Loc::flag(m_selection);
    const qreal flagWidth = QFontMetricsF(flagFont()).horizontalAdvance(flag);
    painter.drawText(QRectF(content.left(), content.top(), flagWidth, content.height()), Qt::AlignVCenter,
                     flag);

    const qreal chevron = 11;
    const QRectF chevronBox(content.right() - chevron, content.center().y() - chevron / 2, chevron, chevron);
    painter.save();
    painter.translate(chevronBox.center());
    painter.rotate(m_chevronAngle);
    Symbols::paint(painter, "chevron.down"_sym, QRectF(-chevron / 2, -chevron / 2, chevron, chevron),
                   Theme::primary());
    painter.restore();

    const qreal labelLeft = content.left() + flagWidth + spacing;
    const QRectF labelBox(labelLeft, content.top(), chevronBox.left() - spacerMinimum - spacing - labelLeft,
                          content.height());
    painter.setFont(nameFont());
    painter.setPen(Theme::textPrimary());
    painter.drawText(labelBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     painter.fontMetrics().elidedText(currentLabel(), Qt::ElideRight, int(labelBox.width())));
}

void LanguagePickerDropdown::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        setOpen(!m_open);
    }
}

void LanguagePickerDropdown::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
        setOpen(true);
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void LanguagePickerDropdown::focusInEvent(QFocusEvent* event)
{
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
                      event->reason() == Qt::ShortcutFocusReason;
    QWidget::focusInEvent(event);
    update();
}

void LanguagePickerDropdown::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}
