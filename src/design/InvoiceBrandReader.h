#pragma once

#include "design/BrandDesign.h"
#include "design/PdfReading.h"
#include "records/InvoiceTemplate.h"

#include <QList>
#include <QString>

#include <optional>

// Why an old invoice gave nothing, or (noText) what it lacked.
class BrandReadError
{
public:
    enum class Kind {
        templateLimit, // the user already holds the most templates allowed
        tooLarge,      // larger than the storage bucket takes (50 MB)
        notPDF,        // the bytes are no PDF
        locked,        // the PDF asks for a password
        damaged,       // the PDF does not open, or has no page
        unreadable,    // reading it took too long or too much memory
        noText,        // the PDF opened but holds no text: nothing could be read from it
    };

    explicit BrandReadError(Kind kind) : m_kind(kind) {}
    // Of a reading that failed; none for a cancelled one.
    static std::optional<BrandReadError> of(PdfProblem problem);

    Kind kind() const { return m_kind; }
    // The message the upload pane shows, in Dutch like the pane.
    QString description() const;

    bool operator==(const BrandReadError&) const = default;

private:
    Kind m_kind;
};

// The local, rule-based part of reading an old PDF invoice, over what the
// reading process found (PdfReader): the template limit, the identity rules
// (InvoiceTextRules) over the text, the measured colours, the header style
// and the layout.
namespace InvoiceBrandReader {

// The template limit, checked before the PDF is read; none below it.
std::optional<BrandReadError> refusal(const QList<InvoiceTemplate>& templates);

// `current` with its empty identity fields filled from the reading's text,
// and the measured accent, palette, header and layout put in.
BrandDesign apply(const PdfReading& reading, BrandDesign current);

} // namespace InvoiceBrandReader
