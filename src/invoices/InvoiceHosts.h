#pragma once

#include <QString>

// The outside hosts that invoice documents name: the web-font service (its
// style-sheet host and its font-file host, user settings "invoices/fontHost"
// and "invoices/fontFileHost") and the product's web site of the made-with link.
namespace InvoiceHosts {

// "fonts.googleapis.com" unless the setting names another host (with an
// optional port).
QString fontStyleSheetHost();

// "fonts.gstatic.com" unless the setting names another host.
QString fontFileHost();

// "https://vornelo.app".
QString productSite();

} // namespace InvoiceHosts
