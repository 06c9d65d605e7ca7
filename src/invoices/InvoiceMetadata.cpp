/*
 * Turns an invoice's VAT figures into table rows, labels and a short rate token, and looks up the
 * optional footer text. `vatRows()` and `vatRateToken()` agree on the split: two or more
 * `vatGroups` mean mixed rates, and otherwise the single `vatRate` counts.
 */
#include "invoices/InvoiceMetadata.h"

#include "pricing/NumberTexts.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"

using namespace Qt::StringLiterals;

QList<InvoiceMetadata::VatRow> InvoiceMetadata::vatRows() const
{
    QList<VatRow> rows;
    // A lone group is not read here: its row then comes from `vatRate` and `vatAmount`.
    if (vatGroups.size() >= 2) {
        for (const Earnings::VatGroup& group : vatGroups)
            rows.append(VatRow{group.percent, group.base, group.amount});
        return rows;
    }
    // An amount without a `vatRate` still gets a row, which `vatLabel()` writes as plain "BTW".
    if (vatAmount > 0)
        rows.append(VatRow{vatRate, std::nullopt, vatAmount});
    return rows;
}

QString InvoiceMetadata::vatRateToken() const
{
    if (vatGroups.size() >= 2) {
        QStringList percents;
        for (const Earnings::VatGroup& group : vatGroups)
            percents.append(Earnings::formatPercent(group.percent));
        return percents.join(u"% / "_s);
    }
    return vatRate ? Earnings::formatPercent(*vatRate) : QString();
}

QString InvoiceMetadata::vatLabel(const VatRow& row, const std::function<QString(double)>& money)
{
    if (!row.percent)
        return u"BTW"_s;
    QString label = u"BTW · "_s + Earnings::formatPercent(*row.percent) + u'%';
    if (row.base)
        label += u" over "_s + money(*row.base);
    return label;
}

std::optional<QString> InvoiceMetadata::vorneloFooterText(const std::optional<InvoiceStyle>& style)
{
    if (!style || !style->vornelo_footer.value_or(false))
        return std::nullopt;
    return invoiceArchiveText(u"invoiceFooter"_s, Loc::currentCode());
}
