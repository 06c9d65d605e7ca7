#pragma once

#include "design/PdfReading.h"

#include <QByteArray>
#include <QImage>

#include <optional>

class QPdfDocument;

// The reading of a PDF invoice in the process that does it: the PDF opened,
// its pages' text up to the reading's budget (the text of a page is loaded
// only while the budget lasts), the first page drawn small for the colour
// measurements and large for the AI designer.
namespace PdfFileReading {

struct Result
{
    std::optional<PdfReading> reading;
    std::optional<PdfProblem> problem;
};

Result read(const QByteArray& bytes);

// Page 0 drawn with its longer side `longSide` pixels long, over white;
// a null image without a page.
QImage firstPage(QPdfDocument& document, int longSide);

} // namespace PdfFileReading
