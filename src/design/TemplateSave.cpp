#include "design/TemplateSave.h"

#include "accounts/AuthStore.h"
#include "design/BrandDesign.h"
#include "design/DesignMessages.h"
#include "store/Alive.h"
#include "store/AppStore.h"

using namespace Qt::StringLiterals;

namespace TemplateSave {

QString uploadName(const QString& company, const QString& pickedName)
{
    if (!company.isEmpty())
        return company;
    return pickedName.isEmpty() ? u"Template"_s : pickedName;
}

QString websiteName(const QString& company, const QString& website)
{
    if (!company.isEmpty())
        return company;
    return website.isEmpty() ? u"Template"_s : website;
}

InvoiceStyle uploadStyle(InvoiceStyle extracted, const QString& customTemplateHTML, const QString& pickedText)
{
    if (!customTemplateHTML.isEmpty())
        extracted.custom_template_html = customTemplateHTML;
    if (!pickedText.isEmpty())
        extracted.sample_text = pickedText.left(2000);
    return extracted;
}

QCoro::Task<Outcome> saveUpload(AppStore& store, AuthStore& auth, UploadRequest request)
{
    if (request.pdfData.isEmpty())
        co_return Outcome{};
    const Alive alive(&store, &auth);
    std::optional<QString> templateId = request.templateId;
    if (!templateId) {
        if (BrandDesignRules::atTemplateLimit(store.account().invoiceTemplates()))
            co_return Outcome{Outcome::Kind::refused, DesignMessages::uploadSaveLimit(), std::nullopt};
        const QString name = uploadName(request.company, request.pickedName);
        const std::optional<InvoiceTemplate> made =
            co_await store.invoices().uploadInvoiceTemplate(name, request.pdfData, auth, request.pickedText);
        if (!alive || !made)
            co_return Outcome{};
        templateId = made->id;
    }

    const InvoiceStyle style =
        uploadStyle(request.extractedStyle, request.customTemplateHTML, request.pickedText);
    const bool styled = co_await store.invoices().updateTemplateStyle(*templateId, style, auth);
    if (!alive)
        co_return Outcome{};
    co_await store.account().loadInvoiceTemplates(auth);
    if (styled)
        co_return Outcome{Outcome::Kind::saved, std::nullopt, templateId};
    co_return Outcome{Outcome::Kind::styleNotSaved, DesignMessages::styleNotSaved(), templateId};
}

QCoro::Task<Outcome> saveWebsite(AppStore& store, AuthStore& auth, WebsiteRequest request)
{
    if (BrandDesignRules::atTemplateLimit(store.account().invoiceTemplates()))
        co_return Outcome{Outcome::Kind::refused, DesignMessages::websiteSaveLimit(), std::nullopt};
    const Alive alive(&store, &auth);
    const QString name = websiteName(request.company, request.website);
    const std::optional<InvoiceTemplate> made =
        co_await store.invoices().insertDefaultTemplate(name, request.style, auth);
    if (!alive || !made)
        co_return Outcome{};
    co_await store.account().loadInvoiceTemplates(auth);
    co_return Outcome{Outcome::Kind::saved, std::nullopt, made->id};
}

QCoro::Task<void> dropUnstyledUpload(AppStore& store, AuthStore& auth, QString templateId)
{
    InvoiceTemplate kept;
    kept.id = templateId;
    for (const InvoiceTemplate& held : store.account().invoiceTemplates()) {
        if (held.id == templateId)
            kept = held;
    }
    co_await store.invoices().deleteInvoiceTemplate(kept, auth);
}

} // namespace TemplateSave
