#pragma once

#include "design/BrandDesign.h"
#include "design/PdfReading.h"

#include <QString>
#include <QStringList>

#include <optional>

// The fixed rules that read an issuer's identity from the text of an old
// invoice: the first and last usable lines, and one pattern per register,
// tax, bank and contact field.
namespace InvoiceTextRules {

// How much of an invoice's text the rules read: as much as the AI
// extraction is given (PdfReading::textBudget), which holds the sender's
// block and the first page.
inline constexpr qsizetype textBudget = PdfReading::textBudget;

// The patterns, each with one capturing group whose content is the value
// (postcodeLine has none: it finds a line with a Dutch postcode and town).
// None retries from every position of a run, so a search takes time in
// proportion to the text.
namespace Patterns {
QString kvk();
QString btw();            // after a BTW or VAT label
QString dutchVatNumber(); // NL, nine digits, B, two digits, anywhere
QString iban();
QString email();
QString labelledPhone(); // after Tel, Telefoon, Phone, Mobiel, GSM or T
QString phone();         // a Dutch number: 0 and nine digits, or +31 / 0031 and nine
QString website();
QString standaloneWebsite(); // not the host of an e-mail address
QString bankName();
QString postcodeLine();
} // namespace Patterns

// The first match's first group trimmed of horizontal white space, or none:
// also when the pattern does not compile or has no group.
std::optional<QString> firstMatch(const QString& text, const QString& pattern);

// The text's lines (split at every line-break character), each trimmed of
// horizontal white space, that are at least 2 characters long, in order.
QStringList usableLines(const QString& text);

// Fills the empty identity fields of `design` from the first `textBudget`
// characters of `text`: the company from the first usable line that is not
// the invoice's own heading ("Factuur", "Factuurnummer: ..."), the footer
// from the last one longer than 3 characters that holds no amount or page
// number, the address from the first line with a Dutch postcode (and the
// street line before it), then kvk, btw, iban, email, phone (a labelled one
// first; never digits of an account number), website (one that is not an
// e-mail host first) and bank name from their patterns. A field that holds
// text is never changed.
void fillIdentity(BrandDesign& design, const QString& text);

} // namespace InvoiceTextRules
