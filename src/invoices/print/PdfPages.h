#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

// The pages of a PDF drawn as pictures `width` pixels wide (the height
// follows each page's shape) over white, at most `maxPages` of them. Empty
// when the bytes are no readable PDF or the width is not positive.
namespace PdfPages {

QList<QImage> draw(const QByteArray& pdf, int width, int maxPages);

} // namespace PdfPages
