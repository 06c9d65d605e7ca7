/*
 * Builds a small set of made-up places and writes them as the JSON file that the test server is
 * started with. The company search tests compare the server's answers with names, numbers and
 * counts from these records, so a changed record can change what they expect.
 */
#pragma once

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

// The places the test server's company search answers from.
using namespace Qt::StringLiterals;

namespace CompanyData {

inline QJsonArray places()
{
    // The records differ in which fields they have. The first is full and is the only one with a
    // register number and an "osm" id, the second lacks both, the third has no name, and the
    // fourth has an address text without its separate parts. Two names contain "Acme", which is
    // the count a search for "acme" expects; number "12A" is what "3451 AB 12a" must find.
    return {
        QJsonObject{{u"name"_s, u"Acme Studio"_s},
                    {u"kvk"_s, u"12345678"_s},
                    {u"kvkSource"_s, u"wikidata"_s},
                    {u"address"_s, u"Keizersgracht 1, 1015 CJ Amsterdam"_s},
                    {u"street"_s, u"Keizersgracht"_s},
                    {u"number"_s, u"1"_s},
                    {u"postcode"_s, u"1015 CJ"_s},
                    {u"city"_s, u"Amsterdam"_s},
                    {u"lat"_s, 52.377},
                    {u"lng"_s, 4.889},
                    {u"osm"_s, u"N101"_s},
                    {u"phone"_s, u"+31 20 123 4567"_s},
                    {u"website"_s, u" https://acme.example "_s},
                    {u"email"_s, u"hello@acme.example"_s}},
        QJsonObject{{u"name"_s, u"Acme Bakery"_s},
                    {u"address"_s, u"Dorpsstraat 12, 3451 AB Utrecht"_s},
                    {u"street"_s, u"Dorpsstraat"_s},
                    {u"number"_s, u"12A"_s},
                    {u"postcode"_s, u"3451 AB"_s},
                    {u"city"_s, u"Utrecht"_s},
                    {u"lat"_s, 52.09},
                    {u"lng"_s, 5.12}},
        QJsonObject{{u"address"_s, u"Stationsplein 5, 3511 ED Utrecht"_s},
                    {u"street"_s, u"Stationsplein"_s},
                    {u"number"_s, u"5"_s},
                    {u"postcode"_s, u"3511 ED"_s},
                    {u"city"_s, u"Utrecht"_s},
                    {u"lat"_s, 52.089},
                    {u"lng"_s, 5.11}},
        QJsonObject{{u"name"_s, u"Stationsplein 7 Utrecht"_s},
                    {u"address"_s, u"Stationsplein 7, 3511 ED Utrecht"_s},
                    {u"lat"_s, 52.0891},
                    {u"lng"_s, 5.1101}},
    };
}

// Writes the data file into `folder` and gives its path, or an empty text.
inline QString write(const QString& folder)
{
    // The folder has to exist already, since opening a file does not create it.
    const QString path = folder + QStringLiteral("/companies.json");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // The search test expects this source back in the server's answer.
    const QJsonObject data{{u"source"_s, u"osm"_s}, {u"places"_s, places()}};
    file.write(QJsonDocument(data).toJson());
    // The file is flushed and closed as it goes out of scope, so the caller can pass the path on
    // at once.
    return path;
}

} // namespace CompanyData
