#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// One checked request of the "company-search" function.
struct CompanySearchRequest
{
    enum class Kind {
        company,   // "q": a company name
        atAddress, // "postcode" (1234AB), "number" and an optional "addition"
        address,   // "q": an address text
        details,   // "osm": the map object id of a place found before
    };

    Kind kind = Kind::company;
    QString query;
    QString postcode;
    QString number;
    QString addition;
    QString osm;
    QJsonArray nominatim; // of details: the map lookup's answer the caller passes on
    int limit = 10;

    // Throws FunctionFailure 400 naming the member that is missing or wrong.
    static CompanySearchRequest parse(const QJsonObject& body);
};
