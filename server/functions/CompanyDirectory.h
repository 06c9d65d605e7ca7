#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

struct CompanySearchRequest;

// The "company-search" function over a fixed list of places read once from a
// JSON file, {"source": "kvk", "places": [{"name", "kvk", "address", "postcode",
// "number", "city", "lat", "lng", "osm", ...}]}, in place of the map search.
class CompanyDirectory
{
public:
    explicit CompanyDirectory(const QString& dataFile);

    // Searches answer {"source", "results"}, details {"result"} (null when no
    // place has that id); throws FunctionFailure 500 when the file was unreadable.
    QJsonObject answer(const CompanySearchRequest& request) const;

private:
    QString m_source;
    QList<QJsonObject> m_places;
    QString m_problem;
};
