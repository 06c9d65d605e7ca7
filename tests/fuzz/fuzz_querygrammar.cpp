#include "rest/PgError.h"
#include "rest/QueryGrammar.h"

#include <QUrlQuery>

#include <cstddef>
#include <cstdint>

// A request's query string ("select=id,title&status=eq.open&or=(...)") read
// as the server reads it; the grammar refuses what it cannot read with PgError.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QueryItems items;
    for (const auto& [name, value] : QUrlQuery(text).queryItems(QUrl::FullyDecoded))
        items.append({name, value});
    try {
        QueryGrammar::parse(items);
    } catch (const PgError&) {
    }
    return 0;
}
