#pragma once

#include <QList>
#include <QVariant>
#include <QWidget>

#include <utility>

// The model the design's choice controls share: a list of (label, value)
// options in display order and the selected value. The label shown for the
// selection is that of the first option whose value equals it; a selection
// that matches no option shows no label. Values are compared as QVariants, so
// any type with operator== works (text, numbers, Booleans, enumerations).
class QELChoiceControl : public QWidget
{
    Q_OBJECT

public:
    using Option = std::pair<QString, QVariant>;

    const QList<Option>& options() const { return m_options; }
    void setOptions(const QList<Option>& options);

    template <class T>
    void setOptions(const QList<std::pair<QString, T>>& options)
    {
        QList<Option> plain;
        for (const auto& [label, value] : options) {
            plain.append({label, QVariant::fromValue(value)});
        }
        setOptions(plain);
    }

    QVariant selection() const { return m_selection; }
    // A change from outside: shown at once, without animation.
    void setSelection(const QVariant& value);

    template <class T>
    T selectionAs() const
    {
        return m_selection.value<T>();
    }

    // The position of the first option equal to the selection, or -1.
    int currentIndex() const;
    QString currentLabel() const;

    // Chooses the option at `index` as the user does (assistive technology's
    // press); nothing for a position that does not exist.
    void chooseOption(int index);

signals:
    // The selection now holds another value, written by the user or by setSelection().
    void selectionChanged(const QVariant& value);
    // The user chose a value, possibly the one already selected.
    void activated(const QVariant& value);

protected:
    explicit QELChoiceControl(QWidget* parent = nullptr);

    int indexOf(const QVariant& value) const;
    // The width of the widest option label in `font`, 0 without options.
    qreal widestLabel(const QFont& font) const;

    // Writes the user's choice: activated() always, selectionChanged() when it differs.
    void choose(const QVariant& value, bool animated = true);

    // Called after the selection or the options changed; `animated` is true for
    // a choice of the user.
    virtual void selectionUpdated(int previousIndex, bool animated);

    // Whether the control has focus that came from the keyboard, and so shows it.
    bool showsFocusRing() const { return hasFocus() && m_keyboardFocus; }
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void write(const QVariant& value, bool animated);

    QList<Option> m_options;
    QVariant m_selection;
    bool m_keyboardFocus = false;
};
