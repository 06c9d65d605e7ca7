#pragma once

#include "backend/BackendAddress.h"
#include "backend/Supabase.h"
#include "records/JSONValue.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

// The free-form JSON object in the "onboarding" column of the user's profile
// row: the sign-up answers and the moment of AI consent. It is read and
// written back whole; callers change their own keys with merged() so that
// keys they do not know survive.
struct ProfileOnboarding
{
    using Object = JSONValue::Object;
    // A key mapped to none is removed.
    using Patch = QMap<QString, std::optional<JSONValue>>;

    // One element of the row interface's answer.
    struct Row
    {
        static constexpr const char* recordName = "ProfileOnboarding.Row";

        std::optional<JSONValue> onboarding; // missing and null both give none

        static Row fromJson(const QJsonValue& json);
    };

    // The user's object; none when it could not be read (no row, no token,
    // a failed request). An empty object means the row holds none yet.
    std::function<QCoro::Task<std::optional<Object>>(QString uid)> read;
    // Replaces the user's object; true when the backend changed a row.
    std::function<QCoro::Task<bool>(QString uid, Object object)> write;

    // The production pair: the token comes from AuthStore::current(), the
    // backend address from Config.
    static ProfileOnboarding live();

    static QCoro::Task<std::optional<Object>> readWithToken(BackendAddress backend, QString uid,
                                                            QString token);
    // An object that cannot be encoded (a number that is not finite) is not
    // sent at all: the write fails here.
    static QCoro::Task<bool> writeWithToken(BackendAddress backend, QString uid, QString token,
                                            Object object);

    static Object merged(const Object& base, const Patch& patch);

    // The GET of the column, or with an object the PATCH that replaces it;
    // none when no request can be formed or the object cannot be encoded.
    static std::optional<Supabase::PreparedRequest> request(const BackendAddress& backend, const QString& uid,
                                                            const QString& token,
                                                            const std::optional<Object>& object);
    // The answer's rows; none for any failure.
    static QCoro::Task<std::optional<QList<Row>>> rows(Supabase::PreparedRequest request);
};
