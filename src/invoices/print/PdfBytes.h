#pragma once

#include <QByteArray>

class QPDF;

// The bytes of a document libqpdf holds, written whole; throws what libqpdf throws.
namespace PdfBytes {

QByteArray written(QPDF& document);

} // namespace PdfBytes
