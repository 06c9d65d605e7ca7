#pragma once

#include "invoices/InvoiceMetadata.h"

#include <QList>
#include <QString>

#include <functional>

// The VAT of an AI-made invoice template per rate: each rate with its base
// and its VAT, as an invoice must state them. A template places the rows with
// the placeholder {{vat_rows_html}}. Templates made before it existed show
// only the VAT total ({{vat_amount}}); on an invoice with several rates such
// a template gets the rows in the element after the one holding that total,
// written in the same elements, classes and styles, so they look like the
// template's own rows.
namespace TemplateVatRows {

using Money = std::function<QString(double)>;

// The placeholder's value: one <div class='vat-row'> per row, holding a
// <span class='vat-label'> ("BTW · 21% over € 100,00"), a blank and a
// <span class='vat-amt'> (the VAT), so that a design without rules for them
// still shows the two apart; empty without rows.
QString rowsHtml(const QList<InvoiceMetadata::VatRow>& rows, const Money& money);

// The template with the rows placed when it has several of them and no
// {{vat_rows_html}} of its own in its text (one in a comment, tag or script
// shows nothing); otherwise the template as it is. The rows go after the line
// of the totals (a table row, or a block such as a div or p) that holds the
// last {{vat_amount}} of a line that says little else (not a sentence that
// names the total, such as a note in the footer), else the last one; without
// one, before the line that holds {{grand}}. An element that holds more than that line (the invoice's lines,
// a table, the grand total: a wrapper of the whole sheet) is no such line:
// the rows then go right beside the placeholder. Only a placeholder in the
// page's text counts, not one in a tag, comment, script or style. A template
// that shows neither shows no VAT and stays as it is.
QString withRowsPlaced(const QString& body, const QList<InvoiceMetadata::VatRow>& rows, const Money& money);

} // namespace TemplateVatRows
