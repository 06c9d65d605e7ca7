/*
 * Edits one Billing value through a form and shows what it comes to. The member m_billing holds
 * the truth: each control changes it through write(), which then calls refresh() to bring the
 * dependent controls and the breakdown in line, and last tells listeners. A billing set from
 * outside goes through showValues() first, since refresh() leaves most typed fields alone. The
 * discount and travel rate fields are replaced when their kind or mode changes, so pointers to
 * them must not be kept elsewhere. ExtrasToggle folds the rarer fields away and carries a mark
 * when the billing uses extras.
 */
#include "projects/views/BillingEditor.h"

#include "platform/icons/Symbols.h"
#include "projects/BillingEditing.h"
#include "projects/views/FieldLabel.h"
#include "text/Formats.h"
#include "text/Loc.h"
#include "text/TripTexts.h"
#include "ui/ButtonStyles.h"
#include "ui/MoneyField.h"
#include "ui/Painting.h"
#include "ui/PillButton.h"
#include "ui/PointerCursor.h"
#include "ui/QELSegmentedPicker.h"
#include "ui/QELTextFieldStyle.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"
#include "ui/ThemedText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace SymbolLiterals;

namespace {

constexpr int fieldWidth = 150;

QString t(const char* key)
{
    return Loc::shared().t(QString::fromLatin1(key));
}

// Travel texts come from a table of their own, which is asked with the current language code.
QString trip(const char* key)
{
    return tripText(QString::fromLatin1(key), Loc::currentCode());
}

// Plain text keeps characters such as "<" in a label from being read as markup. The label has no
// parent until the caller puts it in a layout.
QLabel* textLabel(const QString& text, const QFont& font, const ThemeColor& color)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    applyTextStyle(label, font, color);
    return label;
}

// Made without a parent; the caller has to hand the row to a widget or another layout, which then
// owns it.
QHBoxLayout* bottomRow()
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->setAlignment(Qt::AlignBottom);
    return row;
}

// The warm, outlined card behind the breakdown.
class BreakdownCard : public QWidget
{
public:
    BreakdownCard() { followAppearance(this); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the middle of the 1-pixel outline inside the widget, so that
        // its outer half is not cut off at the edge.
        const QPainterPath shape =
            Painting::continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9);
        painter.fillPath(shape, Theme::surfaceWarm());
        painter.setPen(QPen(Theme::divider(), 1));
        painter.drawPath(shape);
    }
};

} // namespace

// QAbstractButton supplies the checked state, keyboard handling and the toggled signal, but draws
// nothing, so size, focus ring and contents are all done here.
ExtrasToggle::ExtrasToggle(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setText(t("billing.extras"));
    setAccessibleName(text());
    setFocusPolicy(Qt::StrongFocus);
    pointerCursor(this);
    followAppearance(this);
}

// A repaint is enough: sizeHint() leaves room for the mark whether it is shown or not.
void ExtrasToggle::setMarked(bool marked)
{
    m_marked = marked;
    update();
}

// From left to right: padding 10, chevron 10, gap 6, icon 10, gap 6, text, gap 6, mark 6, padding
// 10, which makes 64 plus the text's width. paintEvent() steps x through the same numbers, so
// change both together.
QSize ExtrasToggle::sizeHint() const
{
    const QFontMetrics metrics(Theme::systemFont(11, QFont::Medium));
    return QSize(10 + 10 + 6 + 10 + 6 + metrics.horizontalAdvance(text()) + 6 + 6 + 10,
                 8 + std::max(metrics.height(), 10) + 8);
}

void ExtrasToggle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = rect();
    painter.fillPath(Painting::continuousRoundedRect(shape, 8), Theme::surfaceRecessed());
    if (hasFocus()) {
        // Inset by half the pen's width, so that the ring lies fully inside the widget.
        painter.setPen(QPen(Theme::primary(), 1.5));
        painter.drawPath(Painting::continuousRoundedRect(shape.adjusted(0.75, 0.75, -0.75, -0.75), 8));
    }
    const QColor muted = Theme::textMuted();
    const qreal ratio = devicePixelRatioF();
    const qreal middle = shape.height() / 2;
    qreal x = 10;

    // Turns the chevron around its own centre, at x 15, so that it points down while the extras
    // are open. The restore() afterwards keeps the rotation from reaching the rest of the drawing.
    painter.save();
    painter.translate(x + 5, middle);
    if (isChecked())
        painter.rotate(90);
    painter.drawPixmap(QPointF(-5, -5), Symbols::pixmap("chevron.right"_sym, 10, muted, ratio));
    painter.restore();
    x += 10 + 6;
    painter.drawPixmap(QPointF(x, middle - 5),
                       Symbols::pixmap("plus.forwardslash.minus"_sym, 10, muted, ratio));
    x += 10 + 6;
    const QFont font = Theme::systemFont(11, QFont::Medium);
    painter.setFont(font);
    painter.setPen(muted);
    const qreal width = QFontMetricsF(font).horizontalAdvance(text());
    // The extra pixel gives room for fractional text widths.
    painter.drawText(QRectF(x, 0, width + 1, shape.height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    x += width + 6;
    if (m_marked) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::primary());
        painter.drawEllipse(QRectF(x, middle - 3, 6, 6));
    }
}

// Builds the parts from top to bottom and then fills them. The tracked seconds and the legacy rate
// are only inputs for the breakdown; the form does not edit them.
BillingEditor::BillingEditor(Billing billing, QString currency, qint64 trackedSeconds, double legacyRate,
                             bool showTravel, QWidget* parent)
    : QWidget(parent)
    , m_billing(std::move(billing))
    , m_currency(std::move(currency))
    , m_trackedSeconds(trackedSeconds)
    , m_legacyRate(legacyRate)
    , m_showTravel(showTravel)
{
    setAccessibleName(t("billing.title"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto* header = new QHBoxLayout;
    header->addWidget(
        textLabel(t("billing.title").toUpper(), Theme::systemFont(11, QFont::DemiBold), Theme::textMuted));
    header->addStretch(1);
    column->addLayout(header);

    m_model = new QELSegmentedPicker;
    m_model->setAccessibleName(t("billing.title"));
    m_model->setOptions(QList<std::pair<QString, int>>{{t("billing.model.hour"), int(BillingModel::hourly)},
                                                       {t("billing.model.fixed"), int(BillingModel::fixed)},
                                                       {t("billing.model.unit"), int(BillingModel::perUnit)},
                                                       {t("billing.model.day"), int(BillingModel::daily)}});
    connect(m_model, &QELChoiceControl::activated, this, [this](const QVariant& value) {
        // Only the model changes. Amounts entered for another model stay in the billing, so
        // switching back finds them again.
        write([&](Billing& b) { b.model = BillingModel(value.toInt()); });
    });
    column->addWidget(m_model);
    column->addWidget(buildModelFields());

    m_extrasToggle = new ExtrasToggle;
    column->addWidget(m_extrasToggle);
    m_extras = buildExtras();
    // The extras start folded even when the billing has some; the mark on the toggle then tells
    // that they are there.
    m_extras->setVisible(false);
    column->addWidget(m_extras);
    connect(m_extrasToggle, &QAbstractButton::toggled, m_extras, &QWidget::setVisible);

    // Without travel none of its controls exist, which is why refresh() tests the same flag before
    // it uses them.
    if (m_showTravel)
        column->addWidget(buildTravel());
    column->addWidget(buildBreakdown());
    column->addStretch(1);

    // Both calls reach into fields from all the parts above, so they must come after the last
    // build call.
    showValues();
    refresh();
}

QString BillingEditor::suffix() const
{
    return u" ("_s + m_currency + u')';
}

// Makes an amount field tied to one member of Billing, given as a pointer to member, so one
// handler serves all such fields. An empty optional from the field is stored as it is and leaves
// that member unset. The field is returned for later updates, while `captioned` receives the
// widget with its label, which is the one to put in a layout.
MoneyField* BillingEditor::moneyField(const QString& label, std::optional<double> value, int kind,
                                      std::optional<double> Billing::*field, QWidget** captioned)
{
    auto* money = new MoneyField(u"0"_s, value, MoneyInput::Kind(kind), false);
    money->setMaximumWidth(fieldWidth);
    money->lineEdit()->setAccessibleName(label);
    connect(money, &MoneyField::valueChanged, this,
            [this, field](std::optional<double> typed) { write([&](Billing& b) { b.*field = typed; }); });
    // Reports the state of the whole editor instead of this field's, because another field may
    // still be invalid when this one becomes valid.
    connect(money, &MoneyField::invalidChanged, this,
            [this] { emit invalidAmountChanged(hasInvalidAmount()); });
    *captioned = qelFieldLabel(label, money);
    (*captioned)->setMaximumWidth(fieldWidth);
    return money;
}

// Makes one page per billing model. refresh() uses the model's number as the page index, so the
// pages must be added in the order of those numbers: hourly, fixed, per unit, daily.
QWidget* BillingEditor::buildModelFields()
{
    m_modelFields = new QStackedWidget;
    const int rate = int(MoneyInput::Kind::rate);
    const int amount = int(MoneyInput::Kind::amount);
    const int number = int(MoneyInput::Kind::number);
    QWidget* captioned = nullptr;

    // Hourly
    auto* hourly = new QWidget;
    auto* hourlyRow = bottomRow();
    hourly->setLayout(hourlyRow);
    m_hourlyRate = moneyField(t("billing.hourlyRate") + suffix(), {}, rate, &Billing::unit_price, &captioned);
    hourlyRow->addWidget(captioned);
    hourlyRow->addStretch(1);
    m_modelFields->addWidget(hourly);

    // Fixed
    auto* fixed = new QWidget;
    auto* fixedRow = bottomRow();
    fixed->setLayout(fixedRow);
    m_fixedTotal = moneyField(t("billing.fixedTotal") + suffix(), {}, amount, &Billing::amount, &captioned);
    fixedRow->addWidget(captioned);
    fixedRow->addStretch(1);
    m_modelFields->addWidget(fixed);

    // Per unit
    auto* perUnit = new QWidget;
    auto* perUnitColumn = new QVBoxLayout(perUnit);
    perUnitColumn->setContentsMargins(0, 0, 0, 0);
    perUnitColumn->setSpacing(8);
    auto* unitRow = bottomRow();
    m_unit = new QLineEdit;
    m_unit->setPlaceholderText(u"m2"_s);
    m_unit->setMaximumWidth(110);
    QELTextFieldStyle::apply(m_unit);
    // textEdited is sent for the user's typing only. With textChanged, the setText() calls in
    // showValues() and refresh() would come back here as edits.
    connect(m_unit, &QLineEdit::textEdited, this,
            [this](const QString& text) { write([&](Billing& b) { b.unit_label = text; }); });
    QWidget* unitField = qelFieldLabel(t("billing.unit"), m_unit);
    unitField->setMaximumWidth(110);
    unitRow->addWidget(unitField);
    // Bound to the same member as the hourly rate: 45 typed there is also the price per unit after
    // a switch of model.
    m_unitPrice =
        moneyField(t("billing.pricePerUnit") + suffix(), {}, amount, &Billing::unit_price, &captioned);
    unitRow->addWidget(captioned);
    m_quantity = moneyField(t("billing.quantity"), {}, number, &Billing::unit_quantity, &captioned);
    unitRow->addWidget(captioned);
    unitRow->addStretch(1);
    perUnitColumn->addLayout(unitRow);

    auto* chips = new QWidget;
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(6);
    for (const BillingEditing::UnitPreset& preset : BillingEditing::unitPresets()) {
        // The chip's text must stay equal to the code that it stores, since refresh() compares
        // that text with the unit label to decide which chip is checked.
        auto* chip = new PillButton(preset.code);
        chip->setToolTip(preset.hint);
        chip->setAccessibleName(preset.code);
        chip->setAccessibleDescription(preset.hint);
        // A copy for the handler, which runs long after the loop's reference has gone.
        const QString code = preset.code;
        // The unit's text field is not set here; refresh(), called by write(), copies the new
        // label into it.
        connect(chip, &QPushButton::clicked, this,
                [this, code] { write([&](Billing& b) { b.unit_label = code; }); });
        chipRow->addWidget(chip);
        m_unitChips.append(chip);
    }
    // The scroll area lets the row of chips be wider than the form without forcing the form to
    // grow. Its bars are hidden, and its height is fixed to that of the chips.
    auto* strip = new QScrollArea;
    strip->setWidget(chips);
    strip->setWidgetResizable(true);
    strip->setFrameShape(QFrame::NoFrame);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Read only after the loop has added the chips, as an empty row would give too small a height.
    strip->setFixedHeight(chips->sizeHint().height());
    strip->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
    perUnitColumn->addWidget(strip);
    m_modelFields->addWidget(perUnit);

    // Daily
    auto* daily = new QWidget;
    auto* dailyColumn = new QVBoxLayout(daily);
    dailyColumn->setContentsMargins(0, 0, 0, 0);
    dailyColumn->setSpacing(6);
    auto* dayRow = bottomRow();
    m_dayRate = moneyField(t("billing.dayRate") + suffix(), {}, rate, &Billing::day_rate, &captioned);
    dayRow->addWidget(captioned);
    m_dayHours = moneyField(t("billing.hoursPerDay"), {}, number, &Billing::day_hours, &captioned);
    dayRow->addWidget(captioned);
    dayRow->addStretch(1);
    dailyColumn->addLayout(dayRow);
    auto* dayNote = textLabel(t("billing.dayNote"), Theme::systemFont(10), Theme::textMuted);
    dayNote->setWordWrap(true);
    dailyColumn->addWidget(dayNote);
    m_modelFields->addWidget(daily);
    return m_modelFields;
}

QWidget* BillingEditor::buildExtras()
{
    auto* extras = new QWidget;
    auto* column = new QVBoxLayout(extras);
    column->setContentsMargins(0, 4, 0, 0);
    column->setSpacing(10);
    const int amount = int(MoneyInput::Kind::amount);
    QWidget* captioned = nullptr;

    auto* first = bottomRow();
    m_surcharge = moneyField(t("billing.surcharge") + suffix(), {}, amount, &Billing::surcharge, &captioned);
    first->addWidget(captioned);
    m_materials = moneyField(t("billing.materials") + suffix(), {}, amount, &Billing::materials, &captioned);
    first->addWidget(captioned);
    first->addStretch(1);
    column->addLayout(first);

    auto* second = bottomRow();
    m_minCharge = moneyField(t("billing.minCharge") + suffix(), {}, amount, &Billing::min_charge, &captioned);
    second->addWidget(captioned);
    auto* discountGroup = new QWidget;
    auto* discountColumn = new QVBoxLayout(discountGroup);
    discountColumn->setContentsMargins(0, 0, 0, 0);
    discountColumn->setSpacing(4);
    discountColumn->addWidget(fieldCaption(t("billing.discount")));
    auto* discountRow = new QHBoxLayout;
    discountRow->setSpacing(6);
    discountRow->setAlignment(Qt::AlignTop);
    // A place of its own for the discount field, so that makeDiscountField() can swap the field
    // without moving the unit picker beside it.
    m_discountBox = new QVBoxLayout;
    m_discountBox->setContentsMargins(0, 0, 0, 0);
    discountRow->addLayout(m_discountBox);
    m_discountUnit = new QELSegmentedPicker;
    m_discountUnit->setFixedWidth(96);
    m_discountUnit->setAccessibleName(t("billing.discount"));
    // The options carry the value of discount_is_pct itself: false for an amount in the currency,
    // true for a percentage.
    m_discountUnit->setOptions(QList<std::pair<QString, bool>>{{m_currency, false}, {u"%"_s, true}});
    connect(m_discountUnit, &QELChoiceControl::activated, this, [this](const QVariant& value) {
        write([&](Billing& b) { b.discount_is_pct = value.toBool(); });
    });
    discountRow->addWidget(m_discountUnit, 0, Qt::AlignTop);
    discountColumn->addLayout(discountRow);
    second->addWidget(discountGroup);
    second->addStretch(1);
    column->addLayout(second);

    auto* vatGroup = new QVBoxLayout;
    vatGroup->setSpacing(4);
    vatGroup->addWidget(fieldCaption(t("billing.vat")));
    m_vat = new QELSegmentedPicker;
    m_vat->setAccessibleName(t("billing.vat"));
    // Without a rate of its own the billing is taxed as the invoice's design
    // says; "No VAT" is stored as a rate of 0, so that it holds under a design
    // that names a rate too. The choice always shows which of them applies.
    m_vat->setOptions(QList<QELChoiceControl::Option>{{t("billing.vatDesign"), QVariant()},
                                                      {t("billing.vatNone"), 0.0},
                                                      {u"9%"_s, 0.09},
                                                      {u"21%"_s, 0.21}});
    connect(m_vat, &QELChoiceControl::activated, this, [this](const QVariant& value) {
        write([&](Billing& b) {
            // "As the design says" carries an invalid QVariant and clears the rate, while "No VAT"
            // carries a valid 0.0 and stores it. Testing the number instead of isValid() would
            // make the two the same. Rates are fractions, so 21% is stored as 0.21.
            b.vat_rate = value.isValid() ? std::optional(value.toDouble()) : std::nullopt;
        });
    });
    auto* vatRow = new QHBoxLayout;
    vatRow->addWidget(m_vat);
    vatRow->addStretch(1);
    vatGroup->addLayout(vatRow);
    column->addLayout(vatGroup);
    // Comes after the box has been placed in the group's layout. The field gets its parent from
    // there, and without one its show() would open a separate window.
    makeDiscountField();
    return extras;
}

// Gives the discount a field of the kind that fits its unit: a plain number for a percentage, an
// amount otherwise, which includes a billing where the unit is not set. The number itself is kept,
// so a discount of 10 in the currency becomes 10% when the unit is switched.
void BillingEditor::makeDiscountField()
{
    const bool percent = m_billing.discount_is_pct == true;
    // refresh() calls this after every edit. Keeping a field of the right kind leaves the cursor
    // and the typed text alone.
    if (m_discount && (m_discount->kind() == MoneyInput::Kind::number) == percent)
        return;
    // On the first call there is nothing to delete, which is fine for a null pointer. Typing a
    // discount does not change its unit, so the refresh() that follows the typing does not delete
    // the field while its signal is being handled.
    delete m_discount;
    m_discount = new MoneyField(u"0"_s, m_billing.discount,
                                percent ? MoneyInput::Kind::number : MoneyInput::Kind::amount, false);
    m_discount->setFixedWidth(80);
    m_discount->lineEdit()->setAccessibleName(t("billing.discount"));
    connect(m_discount, &MoneyField::valueChanged, this,
            [this](std::optional<double> typed) { write([&](Billing& b) { b.discount = typed; }); });
    connect(m_discount, &MoneyField::invalidChanged, this,
            [this] { emit invalidAmountChanged(hasInvalidAmount()); });
    m_discountBox->addWidget(m_discount);
    // Makes a field that was swapped in visible at once when the form is already on screen.
    m_discount->show();
}

QWidget* BillingEditor::buildTravel()
{
    auto* travel = new QWidget;
    auto* column = new QVBoxLayout(travel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(
        textLabel(trip("travelCosts").toUpper(), Theme::systemFont(10, QFont::Medium), Theme::textMuted));
    m_travelMode = new QELSegmentedPicker;
    m_travelMode->setAccessibleName(trip("travelCosts"));
    m_travelMode->setOptions(
        QList<std::pair<QString, int>>{{trip("travelNone"), int(Travel::Mode::none)},
                                       {trip("travelPerKm"), int(Travel::Mode::perKm)},
                                       {trip("travelPerTrip"), int(Travel::Mode::perTrip)}});
    connect(m_travelMode, &QELChoiceControl::activated, this, [this](const QVariant& value) {
        // The second argument is the mode the billing has before the change; it is worked out
        // before write() alters anything.
        setTravelMode(Travel::Mode(value.toInt()), Travel::of(m_billing).mode);
    });
    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(m_travelMode);
    modeRow->addStretch(1);
    column->addLayout(modeRow);
    // Holds the rate field for the current mode. It is hidden as a whole without travel costs, so
    // that it leaves no gap in the column.
    m_travelRateHolder = new QWidget;
    m_travelRateBox = new QVBoxLayout(m_travelRateHolder);
    m_travelRateBox->setContentsMargins(0, 0, 0, 0);
    m_travelRateHolder->setVisible(false);
    column->addWidget(m_travelRateHolder);
    auto* hint = textLabel(trip("travelHint"), Theme::systemFont(10), Theme::textMuted);
    hint->setWordWrap(true);
    column->addWidget(hint);
    return travel;
}

// Rebuilds the rate field for `mode`, because its caption depends on the mode. With no travel
// costs the holder is left empty and hidden.
void BillingEditor::makeTravelRateField(Travel::Mode mode)
{
    // A layout does not own the widgets of its items, so each widget is deleted before the item
    // that refers to it.
    while (QLayoutItem* item = m_travelRateBox->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Cleared before the early return below, because showValues() and refresh() test this pointer
    // to learn whether a field exists.
    m_travelRate = nullptr;
    // Remembered for "none" as well; otherwise refresh() would see a difference and rebuild after
    // every edit.
    m_shownTravelMode = mode;
    m_travelRateHolder->setVisible(mode != Travel::Mode::none);
    if (mode == Travel::Mode::none)
        return;
    const bool perKm = mode == Travel::Mode::perKm;
    m_travelRate = new MoneyField(perKm ? u"0,23"_s : u"0"_s, BillingEditing::travelRate(m_billing),
                                  MoneyInput::Kind::rate, false);
    m_travelRate->setMaximumWidth(fieldWidth);
    connect(m_travelRate, &MoneyField::valueChanged, this, [this](std::optional<double> typed) {
        write([&](Billing& b) { BillingEditing::setTravelRate(b, typed); });
    });
    connect(m_travelRate, &MoneyField::invalidChanged, this,
            [this] { emit invalidAmountChanged(hasInvalidAmount()); });
    // With EUR as the currency the caption ends in "(EUR/km)" per kilometre and in "(EUR)" per
    // trip.
    const QString caption = trip("travelRate") + u" ("_s + m_currency + (perKm ? u"/km"_s : QString()) + u')';
    m_travelRate->lineEdit()->setAccessibleName(caption);
    QWidget* captioned = qelFieldLabel(caption, m_travelRate);
    captioned->setMaximumWidth(fieldWidth);
    m_travelRateBox->addWidget(captioned);
    captioned->show();
}

// Lays out the result card with empty values; refresh() fills them in and decides which lines
// show.
QWidget* BillingEditor::buildBreakdown()
{
    auto* card = new BreakdownCard;
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(4);
    m_netNote = textLabel(t("billing.netNote"), Theme::systemFont(10), Theme::textMuted);
    m_netNote->setWordWrap(true);
    column->addWidget(m_netNote);

    // Adds one line of caption and value to the card. `value` receives the label to be filled
    // later, and the line itself is returned so that it can be hidden as a whole, which the net
    // line never needs.
    auto row = [&](const QString& label, bool bold, const ThemeColor& tint, QLabel** value) {
        auto* line = new QWidget;
        auto* layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(textLabel(label, Theme::systemFont(11, bold ? QFont::DemiBold : QFont::Normal),
                                    Theme::textMuted));
        layout->addStretch(1);
        *value =
            textLabel(QString(), bold ? Theme::systemFont(13, QFont::Bold) : Theme::systemFont(11), tint);
        (*value)->setAccessibleName(label);
        layout->addWidget(*value);
        column->addWidget(line);
        return line;
    };
    row(t("billing.net"), true, Theme::textPrimary, &m_netValue);
    m_vatRow = row(t("billing.vatAmount"), false, Theme::textMuted, &m_vatValue);
    m_grossRow = row(t("billing.gross"), true, Theme::success, &m_grossValue);
    m_vatNote = textLabel(QString(), Theme::systemFont(10), Theme::textMuted);
    m_vatNote->setWordWrap(true);
    column->addWidget(m_vatNote);
    return card;
}

// The way for every control to change the billing. The order matters: refresh() must see the
// change, and listeners must find the breakdown already up to date when billingChanged arrives. A
// change made to m_billing directly would leave both behind.
void BillingEditor::write(const std::function<void(Billing&)>& change)
{
    change(m_billing);
    refresh();
    emit billingChanged();
}

// Affects the note and the breakdown but not the billing, so billingChanged is not sent from here.
void BillingEditor::setDesignVatPercent(std::optional<double> percent)
{
    m_designPercent = percent;
    refresh();
}

// Replaces the whole billing. showValues() is needed besides refresh(), which would leave fields
// such as materials or the day rate at their old values.
void BillingEditor::setBilling(const Billing& billing)
{
    m_billing = billing;
    showValues();
    refresh();
}

// Copies the billing into the typed fields, on building the form and after setBilling(). It is not
// part of refresh(), which runs while the user is typing.
void BillingEditor::showValues()
{
    m_hourlyRate->setValue(m_billing.unit_price);
    m_unitPrice->setValue(m_billing.unit_price);
    m_fixedTotal->setValue(m_billing.amount);
    m_quantity->setValue(m_billing.unit_quantity);
    m_unit->setText(m_billing.unit_label.value_or(QString()));
    m_dayRate->setValue(m_billing.day_rate);
    // A billing without hours per day shows 8 instead of an empty field.
    m_dayHours->setValue(m_billing.day_hours ? m_billing.day_hours : std::optional(8.0));
    m_surcharge->setValue(m_billing.surcharge);
    m_materials->setValue(m_billing.materials);
    m_minCharge->setValue(m_billing.min_charge);
    // The new billing may use the other discount unit, so the right field must exist before its
    // value is set.
    makeDiscountField();
    m_discount->setValue(m_billing.discount);
    // There is no such field without travel costs. If the new billing has another travel mode, the
    // refresh() that follows builds the field anew.
    if (m_travelRate)
        m_travelRate->setValue(BillingEditing::travelRate(m_billing));
}

// Brings everything that depends on the billing in line with it: selections, pages, notes and
// figures. It runs after each keystroke, so it leaves typed fields alone except where another
// control can change the same value.
void BillingEditor::refresh()
{
    m_model->setSelection(int(m_billing.model));
    m_modelFields->setCurrentIndex(int(m_billing.model));
    // The stack takes the height of the shown model's fields only.
    for (int page = 0; page < m_modelFields->count(); ++page) {
        // A stack is as tall as its tallest page, but pages with an ignored vertical policy do not
        // count towards that height.
        const QSizePolicy::Policy vertical =
            page == m_modelFields->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        m_modelFields->widget(page)->setSizePolicy(QSizePolicy::Preferred, vertical);
    }
    m_modelFields->adjustSize();
    // The two models that share the unit price show each other's typing.
    if (m_billing.model == BillingModel::hourly)
        m_unitPrice->setValue(m_billing.unit_price);
    else
        m_hourlyRate->setValue(m_billing.unit_price);
    // Setting the text moves the cursor to the end, so it is done only when the label came from
    // elsewhere, such as a chip. A missing label counts as empty text.
    if (m_unit->text() != m_billing.unit_label.value_or(QString()))
        m_unit->setText(m_billing.unit_label.value_or(QString()));
    // Only an exact match checks a chip; a billing without a unit label checks none.
    for (QPushButton* chip : m_unitChips)
        chip->setChecked(m_billing.unit_label == chip->text());

    m_extrasToggle->setMarked(m_billing.hasExtras());
    makeDiscountField();
    m_discountUnit->setSelection(m_billing.discount_is_pct == true);
    // The invalid QVariant stands for a missing rate, the same way as the option for the design's
    // rate carries it.
    m_vat->setSelection(m_billing.vat_rate ? QVariant(*m_billing.vat_rate) : QVariant());
    const std::optional<QString> designNote = BillingEditing::vatChoiceNote(m_billing, m_designPercent);
    m_vatNote->setText(designNote.value_or(QString()));
    m_vatNote->setVisible(designNote.has_value());
    m_vat->setAccessibleDescription(designNote.value_or(QString()));

    if (m_showTravel) {
        const Travel::Mode shown = Travel::of(m_billing).mode;
        m_travelMode->setSelection(int(shown));
        // The rate field is kept as long as the mode stays the same, so typing in it is not
        // interrupted by a rebuild. The second test covers a mode with a rate whose field is
        // missing.
        if (shown != m_shownTravelMode || (shown != Travel::Mode::none && !m_travelRate))
            makeTravelRateField(shown);
    }

    const BillingEditing::Breakdown figures =
        BillingEditing::breakdown(m_billing, m_trackedSeconds, m_legacyRate, m_designPercent);
    m_netNote->setVisible(BillingEditing::showsNetNote(m_billing, m_trackedSeconds));
    m_netValue->setText(formatMoney(figures.net, m_currency));
    // The VAT and gross lines come and go together; with no VAT only the net amount is left.
    m_vatRow->setVisible(figures.vat > 0);
    m_grossRow->setVisible(figures.vat > 0);
    m_vatValue->setText(formatMoney(figures.vat, m_currency));
    m_grossValue->setText(formatMoney(figures.gross, m_currency));
}

bool BillingEditor::extrasShown() const
{
    return m_extrasToggle->isChecked();
}

void BillingEditor::setTravelMode(Travel::Mode mode, Travel::Mode shown)
{
    write([&](Billing& b) { BillingEditing::setTravelMode(b, mode, shown); });
}

bool BillingEditor::hasInvalidAmount() const
{
    return MoneyField::anyInvalid(this);
}

// The texts as the card shows them, net first. isHidden() tells whether refresh() hid the line
// itself, whereas isVisible() would also be false while the whole form is not on screen yet.
QStringList BillingEditor::breakdownTexts() const
{
    QStringList texts{m_netValue->text()};
    if (!m_vatRow->isHidden())
        texts << m_vatValue->text() << m_grossValue->text();
    return texts;
}

// Empty when no note applies. It asks isHidden() for the same reason as breakdownTexts(), so it
// also works before the form is shown.
QString BillingEditor::vatNote() const
{
    return m_vatNote->isHidden() ? QString() : m_vatNote->text();
}

#include "moc_BillingEditor.cpp"
