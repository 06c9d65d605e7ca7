#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What the reading process found in a picked PDF invoice: the start of its
// text, the colours of its first page and that page as a picture. It is read
// once per pick, in a process of its own (PdfReader), and used for the
// identity rules, the pane's view of the invoice, the AI designer's picture
// and the save.
struct PdfReading
{
    // The text of the pages in order, joined by line feeds, as far as the
    // AI extraction reads it (`textBudget` characters; lines end in "\n").
    QString text;
    int pageCount = 0;
    std::optional<QString> accentHex;
    std::optional<QString> paperHex;
    std::optional<QString> bannerHex;
    std::optional<QString> inkHex;
    bool headerDark = false;
    // Page 1 on white, `pictureLongSide` pixels on its longer side, as PNG;
    // empty when it could not be drawn.
    QByteArray firstPagePng;

    // As much text as the AI brand extraction reads.
    static constexpr qsizetype textBudget = 5000;
    // The picture the AI designer is given.
    static constexpr int pictureLongSide = 1500;

    bool operator==(const PdfReading&) const = default;
};

// Why a PDF gave no reading.
enum class PdfProblem {
    tooLarge,   // over the storage bucket's 50 MB
    notPDF,     // the bytes are no PDF
    locked,     // the PDF asks for a password
    damaged,    // the PDF does not open, or has no page
    unreadable, // the reading ran out of time or memory, or stopped
    cancelled,  // another PDF was chosen, or the pane went
};

// The reading as the reading process writes it (one JSON object), and back.
namespace PdfReadingWire {

QByteArray encode(const PdfReading& reading);
QByteArray encode(PdfProblem problem);

struct Decoded
{
    std::optional<PdfReading> reading;
    std::optional<PdfProblem> problem;
};
// Anything else than what encode() writes is `unreadable`.
Decoded decode(const QByteArray& bytes);

} // namespace PdfReadingWire
