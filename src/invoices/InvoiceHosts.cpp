#include "invoices/InvoiceHosts.h"

#include "records/UserDefaults.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// A host name or address with an optional port; anything else (a path, a
// scheme, quotes) is not taken from the setting.
QString hostSetting(const QString& key, const QString& fallback)
{
    static const QRegularExpression host(u"^[A-Za-z0-9.-]+(?::[0-9]{1,5})?$"_s);
    const QString value = UserDefaults::open().value(key).toString().trimmed();
    return host.match(value).hasMatch() ? value : fallback;
}

} // namespace

namespace InvoiceHosts {

QString fontStyleSheetHost()
{
    return hostSetting(u"invoices/fontHost"_s, u"fonts.googleapis.com"_s);
}

QString fontFileHost()
{
    return hostSetting(u"invoices/fontFileHost"_s, u"fonts.gstatic.com"_s);
}

QString productSite()
{
    return u"https://vornelo.app"_s;
}

} // namespace InvoiceHosts
