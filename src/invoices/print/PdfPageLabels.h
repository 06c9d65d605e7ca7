#pragma once

#include <QByteArray>
#include <QColor>
#include <QRectF>
#include <QString>

#include <optional>

// Numbers the pages of a printed PDF, from its own page count: each page gets
// "<word> 02 / 13" written over it in Helvetica Bold, right-aligned. The
// first page's label goes where the document kept its box, the others at the
// top right of their page. Positions and sizes are in CSS pixels of a page
// 794 pixels wide (a PDF point is 4/3 of a pixel).
namespace PdfPageLabels {

struct Look
{
    QString word;
    // The first page's label box, and its colour.
    QRectF firstBox;
    QColor firstColor;
    // The top right corner of the other pages' labels: `laterTop` from the
    // page's top, `laterRight` from its right edge.
    double laterTop = 12;
    double laterRight = 36;
    QColor laterColor;
    double fontSize = 8.5;
    double letterSpacing = 0;
};

// The label of `page` (from 1) of `pages`: the numbers of two digits at least.
QString text(const QString& word, int page, int pages);

// `pdf` with every page labelled; none when it cannot be read or written.
// Letters beyond printable ASCII are written as "?".
std::optional<QByteArray> stamp(const QByteArray& pdf, const Look& look);

} // namespace PdfPageLabels
