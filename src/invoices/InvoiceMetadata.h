#pragma once

#include "pricing/Vat.h"
#include "records/InvoiceTemplate.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The invoice's header data that every renderer reads besides the lines:
// number, dates, client, notes, VAT figures and the sender's name.
struct InvoiceMetadata
{
    // One VAT row as printed: a percent (absent when the rate is unknown), the
    // base it applies to (absent on a single-rate invoice) and the VAT.
    struct VatRow
    {
        std::optional<double> percent;
        std::optional<double> base;
        double amount = 0;

        bool operator==(const VatRow&) const = default;
    };

    QString number;
    QDateTime issued;
    std::optional<QDateTime> due;
    std::optional<QString> clientName;
    std::optional<QString> clientEmail;
    std::optional<QString> clientAddress; // lines separated by line feeds
    std::optional<QString> notes;
    std::optional<double> vatRate; // percent: 21 for 21 %
    double vatAmount = 0;
    QList<Earnings::VatGroup> vatGroups; // two or more for a mixed-rate invoice
    std::optional<QString> senderName;

    // One row per group on a mixed-rate invoice; otherwise one row of the
    // VAT amount when it is above 0, else none.
    QList<VatRow> vatRows() const;

    // The rate in one short text: "21", or "21% / 9" for two groups; empty
    // without a rate.
    QString vatRateToken() const;

    // "BTW", or "BTW · 21%" with " over " and the base written by `money`.
    static QString vatLabel(const VatRow& row, const std::function<QString(double)>& money);

    // The made-with footer text in the interface language when the style
    // asks for it; none otherwise.
    static std::optional<QString> vorneloFooterText(const std::optional<InvoiceStyle>& style);

    bool operator==(const InvoiceMetadata&) const = default;
};
