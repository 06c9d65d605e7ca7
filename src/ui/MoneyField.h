#pragma once

#include "records/MoneyInput.h"

#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;

// The field for an optional amount. It keeps the text as the user typed it and
// writes the value only when the text reads as a number (a comma or a point as
// the decimal mark, checked thousands groups); otherwise, and for a negative
// number or an empty required field, it shows a short message below and keeps
// the last good value.
class MoneyField : public QWidget
{
    Q_OBJECT

public:
    MoneyField(const QString& placeholder, std::optional<double> value, MoneyInput::Kind kind, bool required,
               QWidget* parent = nullptr);

    std::optional<double> value() const { return m_value; }
    // A change from elsewhere: the text becomes the new value written out.
    void setValue(std::optional<double> value);

    QString text() const;
    bool isInvalid() const { return m_invalid; }
    MoneyInput::Kind kind() const { return m_kind; }
    bool isRequired() const { return m_required; }

    QLineEdit* lineEdit() const { return m_edit; }
    // The message shown under the field while it is invalid.
    QString message() const;

    // Whether any money field shown inside `container` is invalid.
    static bool anyInvalid(const QWidget* container);

    static constexpr int rowSpacing = 3;

signals:
    // The field wrote a new value from what the user typed.
    void valueChanged(std::optional<double> value);
    void invalidChanged(bool invalid);
    // Return was pressed in a valid field.
    void submitted();

private:
    void onTextChanged(const QString& text);
    bool isInvalidText(const QString& text) const;
    void setInvalid(bool invalid);
    QString formatted(std::optional<double> value) const;

    MoneyInput::Kind m_kind;
    bool m_required;
    std::optional<double> m_value;
    bool m_invalid = false;
    QLineEdit* m_edit;
    QLabel* m_message;
};
