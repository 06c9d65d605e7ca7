/*
 * Appends the pages of each source document to an empty one and writes the result to memory. An
 * exception at any step ends in nullopt, so no partly joined PDF is returned.
 */
#include "invoices/print/PdfJoin.h"

#include "invoices/print/PdfBytes.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>

#include <exception>
#include <memory>
#include <vector>

namespace PdfJoin {

std::optional<QByteArray> join(const QList<QByteArray>& documents)
{
    try {
        QPDF joined;
        joined.emptyPDF();
        QPDFPageDocumentHelper joinedPages(joined);
        // The pages are copied when the joined document is written: their documents live until then.
        std::vector<std::unique_ptr<QPDF>> sources;
        for (const QByteArray& document : documents) {
            auto source = std::make_unique<QPDF>();
            source->setSuppressWarnings(true);
            // qpdf reads this memory in place, without a copy, so the caller's list must stay
            // unchanged until the write below.
            source->processMemoryFile("part", document.constData(), size_t(document.size()));
            for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*source).getAllPages())
                joinedPages.addPage(page, false);
            sources.push_back(std::move(source));
        }
        return PdfBytes::written(joined);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace PdfJoin
