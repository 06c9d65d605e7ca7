/*
 * Converts client rows to and from JSON, and the body of a new row to JSON only. The two records
 * have no common base, so templates build the shared part of their field tables for each type.
 */
#include "records/Client.h"

#include "records/JsonFields.h"

#include <tuple>

namespace {

// The columns a client shares with the body of a new one.
template <typename Record>
constexpr auto detailFields()
{
    return std::tuple(Json::field("user_id", &Record::user_id), Json::field("team_id", &Record::team_id),
                      Json::field("name", &Record::name), Json::field("email", &Record::email),
                      Json::field("phone", &Record::phone), Json::field("address", &Record::address),
                      Json::field("vat_id", &Record::vat_id), Json::field("kvk", &Record::kvk),
                      Json::field("iban", &Record::iban), Json::field("notes", &Record::notes),
                      Json::field("color_hex", &Record::color_hex));
}

// Separate from detailFields so that the table for Client can put its archived and created_at
// fields between the two groups. A field added to either template must exist in both records, or
// the code does not compile.
template <typename Record>
constexpr auto placeFields()
{
    return std::tuple(Json::field("lat", &Record::lat), Json::field("lng", &Record::lng),
                      Json::field("place_label", &Record::place_label));
}

constexpr auto clientFields = std::tuple_cat(
    std::tuple(Json::field("id", &Client::id)), detailFields<Client>(),
    std::tuple(Json::field("archived", &Client::archived), Json::field("created_at", &Client::created_at)),
    placeFields<Client>());

// Leaves out id, archived and created_at, which ClientInsert does not have.
constexpr auto insertFields = std::tuple_cat(detailFields<ClientInsert>(), placeFields<ClientInsert>());

} // namespace

Client Client::fromJson(const Json::Value& json)
{
    return Json::readFields<Client>(json, clientFields);
}

QJsonObject Client::toJson() const
{
    return Json::writeFields(*this, recordName, clientFields);
}

QJsonObject ClientInsert::toJson() const
{
    return Json::writeFields(*this, recordName, insertFields);
}
