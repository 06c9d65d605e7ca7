#pragma once

#include "records/Hashing.h"
#include "records/Json.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// One row of the table "clients": a customer whom the user bills. An absent
// `archived` is not the same as false; readers decide what it means.
struct Client
{
    static constexpr const char* recordName = "Client";

    QString id;
    QString user_id;
    std::optional<QString> team_id;
    QString name;
    std::optional<QString> email;
    std::optional<QString> phone;
    std::optional<QString> address;
    std::optional<QString> vat_id;
    std::optional<QString> kvk;
    std::optional<QString> iban;
    std::optional<QString> notes;
    std::optional<QString> color_hex;
    std::optional<bool> archived;
    std::optional<QString> created_at;
    std::optional<double> lat; // degrees
    std::optional<double> lng; // degrees
    std::optional<QString> place_label;

    static Client fromJson(const Json::Value& json);
    QJsonObject toJson() const;

    bool operator==(const Client&) const = default;
    friend size_t qHash(const Client& c, size_t seed = 0)
    {
        return RecordHash::combine(seed, c.id, c.user_id, c.team_id, c.name, c.email, c.phone, c.address,
                                   c.vat_id, c.kvk, c.iban, c.notes, c.color_hex, c.archived, c.created_at,
                                   c.lat, c.lng, c.place_label);
    }
};

// The body of a new "clients" row. The backend gives the row its id,
// creation time and archived flag and answers with the stored Client.
struct ClientInsert
{
    static constexpr const char* recordName = "ClientInsert";

    QString user_id;
    std::optional<QString> team_id;
    QString name;
    std::optional<QString> email;
    std::optional<QString> phone;
    std::optional<QString> address;
    std::optional<QString> vat_id;
    std::optional<QString> kvk;
    std::optional<QString> iban;
    std::optional<QString> notes;
    std::optional<QString> color_hex;
    std::optional<double> lat;
    std::optional<double> lng;
    std::optional<QString> place_label;

    QJsonObject toJson() const;

    bool operator==(const ClientInsert&) const = default;
};
