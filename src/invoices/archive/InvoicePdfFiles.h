#pragma once

#include <QByteArray>
#include <QString>

class QFileDialog;
class QWidget;

// Where an invoice's PDF goes on this computer, and how it is written.
namespace InvoicePdfFiles {

// "factuur-" + the number + ".pdf", "draft" in place of an empty number. The
// number is made safe for a file name first: a path separator or a control
// character becomes "-", a run of dots one dot, and dots at its end go.
QString fileName(const QString& number);

// The path with ".pdf" appended unless its extension already is pdf (any case).
QString withPdfExtension(const QString& path);

// The user's Downloads folder, else the Desktop, else "Downloads" in the home folder.
QString downloadsFolder();

// Writes the bytes through a temporary file that replaces `path` only once
// everything is written; false when that failed.
bool write(const QString& path, const QByteArray& bytes);

// Offers the PDF of the invoice with this number in a save panel over
// `parent`, proposing its file name in the Downloads folder, and writes it
// where the user chooses; a write that fails is reported in a warning
// ("pdfNotWritten") over `parent`. The panel closes itself; its `finished`
// signal tells when.
QFileDialog* offerToSave(QWidget* parent, const QString& title, const QString& number, const QByteArray& pdf);

} // namespace InvoicePdfFiles
