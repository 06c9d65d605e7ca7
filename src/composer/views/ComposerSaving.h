#pragma once

#include "composer/ComposerSnapshot.h"
#include "store/InvoiceSaveRequest.h"

class AppStore;
class AuthStore;
class QWidget;

// Connects the composer's buttons to what they do: the two save buttons to
// the store's invoice save, "Download PDF only" to a PDF written where the
// user chooses.
namespace ComposerSaving {

// The save request of the composer's values.
InvoiceSaveRequest request(const ComposerSnapshot& snapshot, InvoiceStatus status);

// Saves through a saver owned by `owner`, rendering the PDF with the number
// the invoice is saved under; the outcome's notice tells when the stored PDF
// is the plain page because the invoice's design could not be printed.
ComposerSaveHandler saveHandler(AppStore& store, AuthStore& auth, QObject* owner);

// Renders the final PDF and offers it in a save panel over `parent`; when the
// invoice's design could not be printed and the PDF holds the plain page, it
// says so through the notice.
ComposerExportHandler exportHandler(QWidget* parent);

} // namespace ComposerSaving
