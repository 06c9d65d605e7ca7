#include "design/TemplateSave.h"

#include "accounts/AuthStore.h"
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

QCoro::Task<Outcome> saveUpload(AppStore&, AuthStore&, UploadRequest)
{
    co_return Outcome{};
}

QCoro::Task<Outcome> saveWebsite(AppStore&, AuthStore&, WebsiteRequest)
{
    co_return Outcome{};
}

} // namespace TemplateSave
