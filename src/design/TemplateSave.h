#pragma once

#include "records/InvoiceTemplate.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class AppStore;
class AuthStore;

// Saving a design as the user's new default invoice template, from either
// route, and the template list reloaded after it. Both routes refuse at the
// template maximum; deleting templates stays possible at the maximum, so the
// user is never locked out.
//
// Each route inserts its row first and only then clears the default flag of
// the user's other templates, so a failed insert leaves the old default in
// place. On the upload route the store stores the PDF and makes the row; the
// designed style is then written onto it, and a failed style write is
// reported, not shown as saved: a second save with the row's id writes only
// the style again.
namespace TemplateSave {

struct Outcome
{
    enum class Kind {
        saved,         // stored and reloaded: the host may close the route (onDone)
        refused,       // at the template maximum; `message` holds the pane's text
        notSaved,      // nothing stored (no PDF, signed out, or the store's write
                       // failed and set its error banner); the pane stays as it is
        styleNotSaved, // the row exists but its designed style was not written;
                       // `message` says so and `templateId` is the row to save to
    };

    Kind kind = Kind::notSaved;
    std::optional<QString> message;
    std::optional<QString> templateId;
};

struct UploadRequest
{
    QByteArray pdfData;
    QString pickedName;
    QString pickedText;
    QString company;
    QString customTemplateHTML;
    // The upload pane's extracted style, before saving adds to it.
    InvoiceStyle extractedStyle;
    // The row of an earlier save whose style was not written: only the style is written.
    std::optional<QString> templateId;
};

struct WebsiteRequest
{
    QString company;
    QString website;
    // The website pane's full style, stored unchanged.
    InvoiceStyle style;
};

// The template's name: the company, else the picked file's name (upload) or
// the website (website), else "Template".
QString uploadName(const QString& company, const QString& pickedName);
QString websiteName(const QString& company, const QString& website);

// The upload route's stored style: the extracted style with the AI-made
// template and the first 2000 characters of the invoice text, each only
// when not empty.
InvoiceStyle uploadStyle(InvoiceStyle extracted, const QString& customTemplateHTML,
                         const QString& pickedText);

QCoro::Task<Outcome> saveUpload(AppStore& store, AuthStore& auth, UploadRequest request);
QCoro::Task<Outcome> saveWebsite(AppStore& store, AuthStore& auth, WebsiteRequest request);

// Deletes the row an upload save made without writing its style, with its
// stored PDF, once the user goes on with another PDF: the row holds the old
// one and would stay in the template list.
QCoro::Task<void> dropUnstyledUpload(AppStore& store, AuthStore& auth, QString templateId);

} // namespace TemplateSave
