#include "records/Client.h"

#include "records/Json.h"

Client Client::fromJson(const Json::Value& json)
{
    const Json::ObjectReader reader(json, recordName);
    Client client;
    reader.read("id", client.id);
    reader.read("user_id", client.user_id);
    reader.read("team_id", client.team_id);
    reader.read("name", client.name);
    reader.read("email", client.email);
    reader.read("phone", client.phone);
    reader.read("address", client.address);
    reader.read("vat_id", client.vat_id);
    reader.read("kvk", client.kvk);
    reader.read("iban", client.iban);
    reader.read("notes", client.notes);
    reader.read("color_hex", client.color_hex);
    reader.read("archived", client.archived);
    reader.read("created_at", client.created_at);
    reader.read("lat", client.lat);
    reader.read("lng", client.lng);
    reader.read("place_label", client.place_label);
    return client;
}

QJsonObject Client::toJson() const
{
    Json::ObjectWriter writer(recordName);
    writer.write("id", id);
    writer.write("user_id", user_id);
    writer.write("team_id", team_id);
    writer.write("name", name);
    writer.write("email", email);
    writer.write("phone", phone);
    writer.write("address", address);
    writer.write("vat_id", vat_id);
    writer.write("kvk", kvk);
    writer.write("iban", iban);
    writer.write("notes", notes);
    writer.write("color_hex", color_hex);
    writer.write("archived", archived);
    writer.write("created_at", created_at);
    writer.write("lat", lat);
    writer.write("lng", lng);
    writer.write("place_label", place_label);
    return writer.object();
}

QJsonObject ClientInsert::toJson() const
{
    Json::ObjectWriter writer(recordName);
    writer.write("user_id", user_id);
    writer.write("team_id", team_id);
    writer.write("name", name);
    writer.write("email", email);
    writer.write("phone", phone);
    writer.write("address", address);
    writer.write("vat_id", vat_id);
    writer.write("kvk", kvk);
    writer.write("iban", iban);
    writer.write("notes", notes);
    writer.write("color_hex", color_hex);
    writer.write("lat", lat);
    writer.write("lng", lng);
    writer.write("place_label", place_label);
    return writer.object();
}
