/*
 * Keeps an optional number and the text of a line edit in step, in both directions. Each text
 * change goes through onTextChanged(), which first judges the text and shows or hides the message,
 * and then stores and reports a value that is valid and new. setValue() goes the other way: it
 * stores first and then writes the text, so the text change it causes finds nothing to report.
 * While the text is invalid, the last good value stays.
 */
#include "MoneyField.h"

#include "QELTextFieldStyle.h"
#include "Theme.h"
#include "ThemedText.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

QString messageKey(MoneyInput::Kind kind)
{
    switch (kind) {
    case MoneyInput::Kind::rate:
        return QStringLiteral("rateInvalid");
    case MoneyInput::Kind::amount:
        return QStringLiteral("priceInvalid");
    case MoneyInput::Kind::number:
        return QStringLiteral("numberInvalid");
    }
    Q_UNREACHABLE();
}

bool sameValue(std::optional<double> a, std::optional<double> b)
{
    // Two missing values are equal, but a missing value and 0 are not. Neither value is read
    // unless both exist.
    return a.has_value() == b.has_value() && (!a || *a == *b);
}

} // namespace

MoneyField::MoneyField(const QString& placeholder, std::optional<double> value, MoneyInput::Kind kind,
                       bool required, QWidget* parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_required(required)
    , m_value(value)
    , m_edit(new QLineEdit)
    , m_message(new QLabel)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(rowSpacing);

    m_edit->setPlaceholderText(placeholder);
    QELTextFieldStyle::apply(m_edit);
    column->addWidget(m_edit);

    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setText(MoneyField::message());
    applyTextStyle(m_message, Theme::systemFont(10), Theme::danger);
    column->addWidget(m_message);

    m_edit->setText(formatted(m_value));
    // This runs before the signals are connected, so the starting text never writes the value. An
    // invalid start is announced before a caller can connect, so callers read isInvalid() once
    // themselves.
    setInvalid(isInvalidText(m_edit->text()));
    connect(m_edit, &QLineEdit::textChanged, this, &MoneyField::onTextChanged);
    connect(m_edit, &QLineEdit::returnPressed, this, [this] {
        if (!m_invalid) {
            emit submitted();
        }
    });
}

QString MoneyField::text() const
{
    return m_edit->text();
}

QString MoneyField::message() const
{
    return amountCheckText(messageKey(m_kind), Loc::currentCode());
}

QString MoneyField::formatted(std::optional<double> value) const
{
    return MoneyInput::text(value, Loc::currentCode());
}

bool MoneyField::isInvalidText(const QString& text) const
{
    const MoneyInput::Reading reading = MoneyInput::read(text);
    switch (reading.state) {
    case MoneyInput::Reading::State::empty:
        return m_required;
    case MoneyInput::Reading::State::notANumber:
        return true;
    case MoneyInput::Reading::State::number:
        // Zero is accepted; only numbers below it are invalid.
        return reading.value < 0;
    }
    Q_UNREACHABLE();
}

void MoneyField::setInvalid(bool invalid)
{
    // Set even when the state is unchanged: m_invalid starts as false, so for a valid start this
    // line is what hides the label.
    m_message->setVisible(invalid);
    if (invalid == m_invalid) {
        return;
    }
    m_invalid = invalid;
    emit invalidChanged(m_invalid);
}

void MoneyField::onTextChanged(const QString& text)
{
    setInvalid(isInvalidText(text));
    // Text that is just the stored value written out is no edit. This keeps setValue() from
    // emitting valueChanged(), even if the written form reads back as a slightly different number.
    if (m_invalid || text == formatted(m_value)) {
        return;
    }
    const MoneyInput::Reading reading = MoneyInput::read(text);
    std::optional<double> typed;
    if (reading.state == MoneyInput::Reading::State::number) {
        // A negative zero passes the check for negative numbers, because -0.0 < 0 is false, so it
        // is turned into 0.0 here.
        typed = reading.value == 0 ? 0.0 : reading.value; // no negative zero
    }
    if (sameValue(typed, m_value)) {
        return;
    }
    // The field's own write keeps the text as typed.
    m_value = typed;
    emit valueChanged(m_value);
}

void MoneyField::setValue(std::optional<double> value)
{
    if (sameValue(value, m_value)) {
        return;
    }
    // The value must be stored before the text is set, because onTextChanged() runs inside
    // setText() and compares with it.
    m_value = value;
    m_edit->setText(formatted(m_value));
}

bool MoneyField::anyInvalid(const QWidget* container)
{
    const auto fields = container->findChildren<MoneyField*>();
    // isVisibleTo() ignores whether the container itself is on screen, so the answer also holds
    // before it is shown. Fields hidden inside it don't count.
    return std::any_of(fields.cbegin(), fields.cend(), [container](const MoneyField* field) {
        return field->isInvalid() && field->isVisibleTo(container);
    });
}

#include "moc_MoneyField.cpp"
