#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// One item of a URL query, PostgREST style: ("select", "*"),
// ("id", "eq.<uuid>"), ("or", "(status.neq.in_progress,started_at.is.null)").
// An item without a value is written as its name alone.
struct QueryItem
{
    QString name;
    std::optional<QString> value;

    bool operator==(const QueryItem&) const = default;
};

using QueryItems = QList<QueryItem>;

// `url` with `items` appended after the query items it already has, none
// replaced. Names and values are percent-encoded so that each reaches the
// server unchanged after its usual decoding: "+", "&", "=", "#", "%",
// blanks and non-ASCII are escaped, while the characters of the filter
// syntax (letters, digits, "-", ".", "_", "~", ",", "(", ")", "*", ":")
// travel as written. An empty list gives `url` unchanged.
QUrl appendingQueryItems(const QUrl& url, const QueryItems& items);
