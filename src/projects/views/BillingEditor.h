#pragma once

#include "records/Billing.h"
#include "trips/Travel.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

#include <optional>

class MoneyField;
class QELSegmentedPicker;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// The header of the billing editor's extras: a chevron that turns while the
// extras are open, the extras' title, and a dot while the billing has extras.
class ExtrasToggle : public QAbstractButton
{
    Q_OBJECT

public:
    explicit ExtrasToggle(QWidget* parent = nullptr);

    void setMarked(bool marked);
    bool isMarked() const { return m_marked; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_marked = false;
};

// Edits one billing of a project or task: the billing model with its own
// fields, the extras (call-out fee, materials, minimum charge, discount as
// an amount or a percentage, VAT rate), for projects the travel charging,
// and under it the net, VAT and gross amounts for the tracked time. Every
// control writes straight into the billing; the caller reads it back and
// decides when to save.
class BillingEditor : public QWidget
{
    Q_OBJECT

public:
    BillingEditor(Billing billing, QString currency, qint64 trackedSeconds, double legacyRate,
                  bool showTravel, QWidget* parent = nullptr);

    const Billing& billing() const { return m_billing; }
    // A change from elsewhere: every control shows the new value.
    void setBilling(const Billing& billing);
    // The VAT percent the invoice design names (none: it names none), which
    // a billing without a rate of its own is invoiced at.
    void setDesignVatPercent(std::optional<double> percent);

    bool extrasShown() const;
    // Applies a travel mode chosen in the picker while `shown` was shown.
    void setTravelMode(Travel::Mode mode, Travel::Mode shown);
    // Whether an amount field holds text that is not a valid amount.
    bool hasInvalidAmount() const;

    // The texts of the breakdown rows as shown, for the net, VAT and gross.
    QStringList breakdownTexts() const;
    // The note that the VAT follows the invoice design, as shown; empty when hidden.
    QString vatNote() const;

signals:
    void billingChanged();
    void invalidAmountChanged(bool invalid);

private:
    QWidget* buildModelFields();
    QWidget* buildExtras();
    QWidget* buildTravel();
    QWidget* buildBreakdown();
    MoneyField* moneyField(const QString& label, std::optional<double> value, int kind,
                           std::optional<double> Billing::*field, QWidget** captioned);
    void makeDiscountField();
    void makeTravelRateField(Travel::Mode mode);
    void write(const std::function<void(Billing&)>& change);
    // Shows the billing in every control that depends on it.
    void refresh();
    void showValues();
    QString suffix() const;

    Billing m_billing;
    QString m_currency;
    qint64 m_trackedSeconds;
    double m_legacyRate;
    bool m_showTravel;
    std::optional<double> m_designPercent;
    Travel::Mode m_shownTravelMode = Travel::Mode::none;

    QELSegmentedPicker* m_model = nullptr;
    QStackedWidget* m_modelFields = nullptr;
    MoneyField* m_hourlyRate = nullptr;
    MoneyField* m_fixedTotal = nullptr;
    QLineEdit* m_unit = nullptr;
    MoneyField* m_unitPrice = nullptr;
    MoneyField* m_quantity = nullptr;
    QList<QPushButton*> m_unitChips;
    MoneyField* m_dayRate = nullptr;
    MoneyField* m_dayHours = nullptr;
    ExtrasToggle* m_extrasToggle = nullptr;
    QWidget* m_extras = nullptr;
    MoneyField* m_surcharge = nullptr;
    MoneyField* m_materials = nullptr;
    MoneyField* m_minCharge = nullptr;
    QVBoxLayout* m_discountBox = nullptr;
    MoneyField* m_discount = nullptr;
    QELSegmentedPicker* m_discountUnit = nullptr;
    QELSegmentedPicker* m_vat = nullptr;
    QELSegmentedPicker* m_travelMode = nullptr;
    QWidget* m_travelRateHolder = nullptr;
    QVBoxLayout* m_travelRateBox = nullptr;
    MoneyField* m_travelRate = nullptr;
    QLabel* m_netNote = nullptr;
    QLabel* m_netValue = nullptr;
    QWidget* m_vatRow = nullptr;
    QLabel* m_vatValue = nullptr;
    QWidget* m_grossRow = nullptr;
    QLabel* m_grossValue = nullptr;
    QLabel* m_vatNote = nullptr;
};
