#pragma once

#include "design/BrandDesign.h"

#include <QString>
#include <QStringList>

#include <optional>

// The fixed rules that read an issuer's identity from the text of an old
// invoice: the first and last usable lines, and one pattern per register,
// tax, bank and contact field.
namespace InvoiceTextRules {

// The patterns, each with one capturing group whose content is the value.
namespace Patterns {
QString kvk();
QString btw();
QString iban();
QString email();
QString phone();
QString website();
QString bankName();
} // namespace Patterns

// The first match's first group trimmed of horizontal white space, or none:
// also when the pattern does not compile or has no group.
std::optional<QString> firstMatch(const QString& text, const QString& pattern);

// The text's lines (split at every line-break character), each trimmed of
// horizontal white space, that are at least 2 characters long, in order.
QStringList usableLines(const QString& text);

// Fills the empty identity fields of `design` from `text`: the company from
// the first usable line, the footer from the last one longer than 3
// characters, then kvk, btw, iban, email, phone, website and bank name from
// their patterns. A field that holds text is never changed.
void fillIdentity(BrandDesign& design, const QString& text);

} // namespace InvoiceTextRules
