#pragma once

#include <QString>

class ServerContext;
struct HttpRequest;

// The signed-in user behind a request to storage or a server function: the
// anonymous key in "apikey" and a user's access token whose session and
// account still exist.
struct SignedInUser
{
    QString id;
    QString refusal; // why the request has no such user; empty when it has

    bool isKnown() const { return refusal.isEmpty(); }

    static SignedInUser of(ServerContext& context, const HttpRequest& request);
};
