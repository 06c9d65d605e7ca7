/*
 * Holds the options and the selected value, and sends each change of the selection through
 * write(). That stores the value, lets the subclass react through selectionUpdated() and then
 * emits selectionChanged(). A user's choice comes through choose(), which adds activated() at the
 * end; setSelection() doesn't.
 */
#include "QELChoiceControl.h"

#include "Accessibility.h"

#include <QFocusEvent>
#include <QFontMetricsF>

#include <algorithm>

QELChoiceControl::QELChoiceControl(QWidget* parent) : QWidget(parent) {}

void QELChoiceControl::setOptions(const QList<Option>& options)
{
    // Taken before the options are replaced, so it is a position in the old list. The selected
    // value stays even if no new option matches it, and selectionChanged() is not emitted.
    const int previous = currentIndex();
    m_options = options;
    updateGeometry();
    selectionUpdated(previous, false);
}

void QELChoiceControl::setSelection(const QVariant& value)
{
    write(value, false);
}

int QELChoiceControl::indexOf(const QVariant& value) const
{
    for (int i = 0; i < m_options.size(); ++i) {
        if (m_options.at(i).second == value) {
            return i;
        }
    }
    return -1;
}

qreal QELChoiceControl::widestLabel(const QFont& font) const
{
    const QFontMetricsF metrics(font);
    qreal widest = 0;
    for (const auto& option : m_options) {
        widest = std::max(widest, metrics.horizontalAdvance(option.first));
    }
    return widest;
}

int QELChoiceControl::currentIndex() const
{
    return indexOf(m_selection);
}

QString QELChoiceControl::currentLabel() const
{
    const int index = currentIndex();
    return index < 0 ? QString() : m_options.at(index).first;
}

void QELChoiceControl::chooseOption(int index)
{
    if (index >= 0 && index < m_options.size())
        choose(m_options.at(index).second);
}

void QELChoiceControl::choose(const QVariant& value, bool animated)
{
    // Written first, so that a receiver of activated() already finds the new selection.
    write(value, animated);
    emit activated(value);
}

void QELChoiceControl::selectionUpdated(int, bool)
{
    update();
}

void QELChoiceControl::write(const QVariant& value, bool animated)
{
    const bool changed = !(value == m_selection);
    // The old position and label have to be read before m_selection is overwritten.
    const int previous = currentIndex();
    const QString shown = currentLabel();
    m_selection = value;
    if (changed) {
        Accessibility::valueShown(this, shown, currentLabel());
        selectionUpdated(previous, animated);
        emit selectionChanged(m_selection);
    }
}

void QELChoiceControl::focusInEvent(QFocusEvent* event)
{
    // Focus gained by a click shows no ring. The flag needs no reset on focus loss, because
    // showsFocusRing() also asks for hasFocus().
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
                      event->reason() == Qt::ShortcutFocusReason;
    QWidget::focusInEvent(event);
    update();
}

void QELChoiceControl::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

#include "moc_QELChoiceControl.cpp"
