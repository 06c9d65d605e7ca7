#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// An account kept usable on this machine beside the active session, with the
// refresh token of its own session.
struct RememberedAccount
{
    static constexpr const char* recordName = "RememberedAccount";

    QString id; // the backend user id
    QString email;
    QString refreshToken;

    bool operator==(const RememberedAccount&) const = default;

    // Strict: all three members must be texts.
    static RememberedAccount fromJson(const QJsonValue& json);
    QJsonObject toJson() const;

    // The stored form of a list: one JSON array.
    static QString encodeList(const QList<RememberedAccount>& accounts);
    // None when the text is not such an array or one entry is unreadable.
    static std::optional<QList<RememberedAccount>> decodeList(const QString& text);
};
