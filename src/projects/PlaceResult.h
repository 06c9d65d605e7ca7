#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// A company or an address found by the company search.
struct PlaceResult
{
    std::optional<QString> name;
    std::optional<QString> kvk; // number in the Dutch company register
    std::optional<QString> branch;
    std::optional<QString> street;
    std::optional<QString> number;
    std::optional<QString> postcode;
    std::optional<QString> city;
    QString address;
    std::optional<double> lat;
    std::optional<double> lng;
    std::optional<QString> osm; // the map object id the lookup service takes
    std::optional<QString> website;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QString> kvkSource;

    // osm, address, lat and lng (0 when absent) joined by "|".
    QString id() const;

    // "address" always; the other fields only when they have a value.
    QJsonObject toJson() const;
    // Each field from its key when the value has the field's JSON type
    // (coordinates also from true and false); otherwise absent, and the
    // address empty. Other keys are ignored.
    static PlaceResult fromJson(const QJsonObject& json);

    bool operator==(const PlaceResult&) const = default;
};
