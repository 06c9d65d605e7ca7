#pragma once

#include "design/BrandDesign.h"
#include "records/InvoiceTemplate.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class QPdfDocument;

// Why an old invoice gave nothing, or (noText) what it lacked.
class BrandReadError
{
public:
    enum class Kind {
        templateLimit, // the user already holds the most templates allowed
        notPDF,        // the bytes are no PDF
        locked,        // the PDF asks for a password
        damaged,       // the PDF does not open, or has no page
        noText,        // the PDF opened but holds no text: nothing could be read from it
    };

    explicit BrandReadError(Kind kind) : m_kind(kind) {}

    Kind kind() const { return m_kind; }
    // The message the upload pane shows, in Dutch like the pane.
    QString description() const;

    bool operator==(const BrandReadError&) const = default;

private:
    Kind m_kind;
};

// What the upload route reads from an old invoice before the AI steps.
struct InvoiceBrandReading
{
    // The opened PDF, for the pane's view of it; none when it did not open
    // (then `problem` says why and `design` is the design handed in).
    std::shared_ptr<QPdfDocument> document;
    // The text of all pages, joined by line feeds.
    QString text;
    // The design handed in with its empty identity fields filled, and the
    // measured accent, palette, header and layout put in.
    BrandDesign design;
    std::optional<BrandReadError> problem;
};

// The local, rule-based reading of an old PDF invoice: the template limit,
// opening the PDF, its text, the identity rules (InvoiceTextRules), the
// colours of the first page (PageColours), the header style and the layout.
// Synchronous; never throws.
namespace InvoiceBrandReader {

InvoiceBrandReading read(const QByteArray& bytes, const BrandDesign& current,
                         const QList<InvoiceTemplate>& templates);

// The PDF opened from bytes, or why it did not open.
struct Opened
{
    std::shared_ptr<QPdfDocument> document;
    std::optional<BrandReadError> problem;
};
Opened open(const QByteArray& bytes);

// The text of every page that has one, joined by line feeds; lines end in
// a line feed, not in CR LF.
QString allText(QPdfDocument& document);

} // namespace InvoiceBrandReader
