/*
 * Shows the selected language and opens a list to change it. Changes of the open state go through
 * setOpen(), which creates a new popover for each opening. A chosen row comes back through
 * choose(), which stores the code, emits activated and then closes; a popover that closes by
 * itself comes back through popoverClosed(). Both end in setOpen(false), whose test for an
 * unchanged state stops the calls from going round in circles.
 */
#include "LanguagePickerDropdown.h"

#include "Accessibility.h"
#include "FieldFrame.h"
#include "LanguagePopover.h"
#include "PointerCursor.h"
#include "Theme.h"
#include "ThemeFollower.h"
#include "platform/icons/Symbols.h"
#include "text/Loc.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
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

} // namespace

LanguagePickerDropdown::LanguagePickerDropdown(QWidget* parent)
    : QWidget(parent), m_chevron(new QVariantAnimation(this))
{
    Accessibility::install();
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
    // The old label has to be read before the code is replaced, because currentLabel() looks up
    // m_selection.
    const QString shown = currentLabel();
    m_selection = code;
    Accessibility::valueShown(this, shown, currentLabel());
    // When the change comes from choose() the popover is still open, so its mark moves along.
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
    // Stored before close() is called: closing hides the popover, which calls popoverClosed() and
    // so this method again, and that inner call must find the state already changed.
    m_open = open;
    if (open) {
        auto* popover = new LanguagePopover(LanguagePopover::Rows::Detailed, m_selection, this);
        connect(popover, &LanguagePopover::chosen, this, &LanguagePickerDropdown::choose);
        connect(popover, &LanguagePopover::closed, this, &LanguagePickerDropdown::popoverClosed);
        m_popover = popover;
        popover->popUp(4);
    } else if (m_popover) {
        m_popover->close();
    }
    m_chevron->stop();
    // Starts from the angle reached so far, so the chevron does not jump when reversed midway:
    // closed at 90 degrees, it turns from 90 back to 0.
    m_chevron->setStartValue(m_chevronAngle);
    m_chevron->setEndValue(open ? 180.0 : 0.0);
    m_chevron->start();
    update();
    emit openChanged(m_open);
}

void LanguagePickerDropdown::choose(const QString& code)
{
    // Choosing the row already selected makes setSelection() return early, but activated is still
    // emitted and the popover still closes.
    setSelection(code);
    emit activated(code);
    setOpen(false);
}

void LanguagePickerDropdown::popoverClosed()
{
    // The popover is being hidden and still exists at this point, so the pointer is cleared by
    // hand; otherwise setOpen() would close it a second time.
    m_popover = nullptr;
    setOpen(false);
}

QSize LanguagePickerDropdown::sizeHint() const
{
    // Measures the widest of the supported names, not the current one, so the width asked for does
    // not depend on the length of the selected name. With a flag 20 wide and a widest name of 80,
    // the sum is 24 + 20 + 30 + 80 + 6 + 12 = 172, which leaves the name 91 in paintEvent().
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
    // Focus gained by a mouse click does not bring out the accent frame; focus from the keyboard
    // or an open popover does.
    const bool accent = m_open || (hasFocus() && m_keyboardFocus);
    paintFieldFrame(painter, rect(), cornerRadius, accent, Theme::surfaceWarm());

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
    // The origin moves to the centre of the box and the symbol is drawn around it, so the chevron
    // turns in place.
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
    // These keys only open. Once the popover is up, it takes the keys and closes itself.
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
    // m_keyboardFocus may stay true from here on; paintEvent() also asks hasFocus(), and the next
    // focusInEvent() sets it anew.
    QWidget::focusOutEvent(event);
    update();
}

#include "moc_LanguagePickerDropdown.cpp"
