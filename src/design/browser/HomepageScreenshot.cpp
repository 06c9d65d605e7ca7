#include "design/browser/HomepageScreenshot.h"

using namespace Qt::StringLiterals;

QSize HomepageScreenshot::size()
{
    return {1280, 1400};
}

QString HomepageScreenshot::userAgent()
{
    return u"Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/605.1.15 (KHTML, like Gecko) "
           u"Version/17.0 Safari/605.1.15"_s;
}

QCoro::Task<std::optional<QByteArray>> HomepageScreenshot::screenshotWebpage(QUrl url)
{
    return screenshotWebpage(std::move(url), Timing{});
}

QCoro::Task<std::optional<QByteArray>> HomepageScreenshot::screenshotWebpage(QUrl, Timing)
{
    co_return std::nullopt;
}
