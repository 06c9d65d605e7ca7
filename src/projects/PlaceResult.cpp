/*
 * Converts a place to and from JSON and derives its id. One table pairs each optional text field
 * with its key and drives both directions, so a text field added there is written and read alike.
 * The address and the coordinates are handled apart, since the address is not optional and
 * coordinates are numbers.
 */
#include "projects/PlaceResult.h"

#include <charconv>

using namespace Qt::StringLiterals;

namespace {

// The twelve optional text fields with their keys, in order.
struct TextKey
{
    const char* key;
    // A pointer to member: it names the field without a place, and the loops apply it to the place
    // at hand.
    std::optional<QString> PlaceResult::*field;
};

constexpr TextKey textKeys[] = {
    {"name", &PlaceResult::name},       {"kvk", &PlaceResult::kvk},
    {"branch", &PlaceResult::branch},   {"street", &PlaceResult::street},
    {"number", &PlaceResult::number},   {"postcode", &PlaceResult::postcode},
    {"city", &PlaceResult::city},       {"osm", &PlaceResult::osm},
    {"website", &PlaceResult::website}, {"phone", &PlaceResult::phone},
    {"email", &PlaceResult::email},     {"kvkSource", &PlaceResult::kvkSource},
};

// The shortest text that reads back as the same number, "0.0" style for whole numbers.
QString shortest(double value)
{
    // The shortest form of a double takes at most 24 characters, so 64 always suffice and the
    // error code needs no check.
    char buffer[64];
    const std::to_chars_result written = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, written.ptr - buffer);
    // 52 is written as "52" and becomes "52.0"; 52.37, 1e+30, "nan" and "inf" each contain one of
    // the four characters and stay as they are.
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n') && !text.contains(u'i'))
        text += u".0"_s;
    return text;
}

// Numbers in text form, such as "52.1", give none.
std::optional<double> coordinate(const QJsonValue& value)
{
    if (value.isDouble())
        return value.toDouble();
    if (value.isBool())
        return value.toBool() ? 1.0 : 0.0;
    return std::nullopt;
}

} // namespace

QString PlaceResult::id() const
{
    // Without osm, with address "Dam 1", lat 52.5 and lng 4 this gives "|Dam 1|52.5|4.0"; the
    // separators stay even when a part is empty.
    return osm.value_or(QString()) + u'|' + address + u'|' + shortest(lat.value_or(0)) + u'|' +
           shortest(lng.value_or(0));
}

QJsonObject PlaceResult::toJson() const
{
    QJsonObject json{{u"address"_s, address}};
    for (const TextKey& text : textKeys) {
        if (const std::optional<QString>& value = this->*text.field)
            json.insert(QLatin1String(text.key), *value);
    }
    if (lat)
        json.insert(u"lat"_s, *lat);
    if (lng)
        json.insert(u"lng"_s, *lng);
    return json;
}

PlaceResult PlaceResult::fromJson(const QJsonObject& json)
{
    PlaceResult place;
    for (const TextKey& text : textKeys) {
        const QJsonValue value = json.value(QLatin1String(text.key));
        if (value.isString())
            place.*text.field = value.toString();
    }
    const QJsonValue address = json.value(u"address"_s);
    place.address = address.isString() ? address.toString() : QString();
    place.lat = coordinate(json.value(u"lat"_s));
    place.lng = coordinate(json.value(u"lng"_s));
    return place;
}
