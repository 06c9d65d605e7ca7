#pragma once

#include <QString>

// Puts an AI-made invoice template on the A4 page grid: the page is exactly
// 794 x 1123 CSS pixels with a header, a main part and a footer row, and a
// template without its own header or footer element gets a plain one.
namespace TemplateGrid {

// The two grid rules added to the first style element (else in a new one
// before the body).
QString pageRule();
QString gridRule();

// The grid rules added, and the fallback header and footer where missing.
// Each goes in at a tag the browser reads as one: never in a comment, an
// attribute value or the content of a script or style element.
QString enforceHeaderFooterGrid(const QString& html);

// Whether `html` carries the grid rules.
bool hasGrid(const QString& html);

} // namespace TemplateGrid
