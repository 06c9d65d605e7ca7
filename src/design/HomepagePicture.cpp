#include "design/HomepagePicture.h"

#include "platform/webprogram/WebProgram.h"

using namespace Qt::StringLiterals;

namespace HomepagePicture {

QCoro::Task<std::optional<QByteArray>> take(QUrl url, QObject* context)
{
    if (!url.isValid() || (url.scheme() != u"http"_s && url.scheme() != u"https"_s))
        co_return std::nullopt;
    const QStringList arguments{u"--homepage-screenshot"_s, url.toString(QUrl::FullyEncoded)};
    const WebProgram::Limits limits{maxBytes, timeout};
    const std::optional<QByteArray> png = co_await WebProgram::run(arguments, limits, context);
    if (!png || !png->startsWith("\x89PNG\r\n\x1a\n"))
        co_return std::nullopt;
    co_return png;
}

} // namespace HomepagePicture
