#pragma once

#include <QCoro/QCoroTask>
#include <QString>

// The command-line render mode: prints the invoice HTML file at `inputPath`
// to a PDF at `outputPath` without any window. Writes
// "render-invoice bytes=<size of the PDF made>" to standard error, and a
// reason there when no PDF came out (nothing is written then) or it could
// not be written. Answers the exit code: 0 when the PDF was written, else 1. An input that cannot be read or
// is not UTF-8 is rendered as an empty document.
QCoro::Task<int> renderInvoiceFile(QString inputPath, QString outputPath);

// The application's render process: reads requests from standard input, one
// a line, "<html path>\t<pdf path>\t<page width>" (the width may be left
// out), prints each like renderInvoiceFile, draws the PDF's pages that many
// pixels wide as PNG files beside it when the width is positive
// (InvoiceRenderProcess::pageFile), and answers with a line
// "done <exit code> <pages drawn>" on standard output, in order. The PDF and
// the pictures are made readable by this user alone. The web engine is
// started at once, so the first request finds it ready. First removes the
// print folders that render processes ended before their print left behind
// (PrintFolder::clearLeftovers). Ends the event loop when standard input ends.
void serveRenderRequests();
