#pragma once

#include "invoices/InvoiceMetadata.h"
#include "records/InvoiceTemplate.h"
#include "store/InvoiceDraft.h"

#include <QByteArray>
#include <QColor>
#include <QString>

#include <optional>

class QPainter;

// The invoice drawn natively on A4 pages of 595 x 842 points, for when the
// HTML route gives no usable PDF. The first page carries the header, the
// parties and the first lines; lines that do not fit go on further pages
// under a repeated table heading, and the totals follow the last line. Every
// page ends with the footer band, whose made-with text links to the product's
// web site. Texts are fixed, mostly Dutch.
class InvoicePage
{
public:
    static constexpr int width = 595;
    static constexpr int height = 842;

    InvoiceDraft draft;
    std::optional<InvoiceStyle> style;
    QString currency = QStringLiteral("EUR");
    std::optional<InvoiceMetadata> metadata;

    // The PDF of every page; empty when it could not be written.
    QByteArray pdf() const;

    // The colour of "#" and six hexadecimal digits (blanks around it allowed).
    static std::optional<QColor> colourFromHex(const QString& text);

private:
    class Drawing;
};
