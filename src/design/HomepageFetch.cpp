#include "design/HomepageFetch.h"

#include "design/BrandDesign.h"
#include "design/DesignMessages.h"

using namespace Qt::StringLiterals;

QString HomepageFetch::userAgent()
{
    return u"Mozilla/5.0 Vornelo/1.0"_s;
}

std::optional<QString> HomepageFetch::refusal(const QList<InvoiceTemplate>& templates)
{
    if (BrandDesignRules::atTemplateLimit(templates))
        return DesignMessages::scanLimit();
    return std::nullopt;
}

std::optional<QUrl> HomepageFetch::addressOf(const QString&)
{
    return std::nullopt;
}

QString HomepageFetch::websiteOf(const QUrl& url, const QString& urlText)
{
    return url.host().isEmpty() ? urlText : url.host();
}

QCoro::Task<HomepageFetch::Result> HomepageFetch::fetch(QUrl url)
{
    return fetch(std::move(url), Limits{});
}

QCoro::Task<HomepageFetch::Result> HomepageFetch::fetch(QUrl, Limits)
{
    co_return Result{};
}
