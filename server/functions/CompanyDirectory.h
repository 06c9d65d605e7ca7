#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

struct CompanySearchRequest;

// The "company-search" function over a fixed list of places read once from a
// JSON file, {"source": "kvk", "places": [{"name", "kvk", "address", "postcode",
// "number", "city", "lat", "lng", "osm", ...}]}; without a file it answers
// 503 "not_configured", as a server with no directory to search.
class CompanyDirectory
{
public:
    // An empty path gives a server without a directory.
    explicit CompanyDirectory(const QString& dataFile);

    // Searches answer {"source", "results"}, details {"result"} (null when no
    // place has that id); throws FunctionFailure 500 when the file was unreadable
    // and 503 "not_configured" without a file.
    QJsonObject answer(const CompanySearchRequest& request) const;

private:
    bool m_configured = false;
    QString m_source;
    QList<QJsonObject> m_places;
    QString m_problem;
};
