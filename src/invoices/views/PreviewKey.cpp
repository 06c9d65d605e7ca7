#include "invoices/views/PreviewKey.h"

#include "invoices/InvoiceLayout.h"
#include "invoices/InvoiceText.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace {

QString number(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// The day, as the invoice prints it: a clock that moves on within the day changes nothing shown.
QString date(const std::optional<QDateTime>& value)
{
    return InvoiceText::formatDate(value, u"yyyy-MM-dd"_s).value_or(QString());
}

} // namespace

QString previewKey(const InvoiceRenderInputs& inputs)
{
    const std::optional<InvoiceStyle>& style = inputs.style;
    const auto field = [&style](std::optional<QString> InvoiceStyle::*member) {
        return style ? (*style.*member).value_or(QString()) : QString();
    };
    const InvoiceMetadata& metadata = inputs.metadata;
    const QStringList parts = {
        InvoiceLayouts::rawName(inputs.layout),
        inputs.brand.palette.accent,
        inputs.brand.palette.ink,
        inputs.brand.palette.paper,
        inputs.brand.palette.bannerBg.value_or(QString()),
        inputs.brand.fonts.display.value_or(QString()),
        inputs.brand.fonts.body.value_or(QString()),
        field(&InvoiceStyle::company),
        field(&InvoiceStyle::kvk),
        field(&InvoiceStyle::btw),
        field(&InvoiceStyle::iban),
        field(&InvoiceStyle::email),
        field(&InvoiceStyle::website),
        field(&InvoiceStyle::footer),
        style && style->vornelo_footer.value_or(false) ? u"made"_s : QString(),
        metadata.senderName.value_or(QString()),
        metadata.number,
        number(metadata.vatAmount),
        QString::number(inputs.draft.lines.size()),
        number(inputs.draft.totalAmount()),
        inputs.customHTML ? QString::number(qHash(*inputs.customHTML)) : u"0"_s,
        // What the invoice says about its client, dates and notes.
        metadata.clientName.value_or(QString()),
        metadata.clientEmail.value_or(QString()),
        metadata.clientAddress.value_or(QString()),
        date(metadata.issued),
        date(metadata.due),
        date(inputs.draft.from),
        date(inputs.draft.to),
        metadata.notes ? u"notes:"_s + *metadata.notes : QString(),
    };
    return parts.join(u'|');
}
