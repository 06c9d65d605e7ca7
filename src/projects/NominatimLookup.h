#pragma once

#include "backend/NetworkSession.h"
#include "backend/Supabase.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonArray>
#include <QString>

#include <chrono>
#include <optional>

// Direct lookups of map objects at the OpenStreetMap lookup service, at most
// one a second for the whole program as its usage policy asks.
namespace NominatimLookup {

// Spaces lookups: each waits until `minimumGap` has passed since the last one let through.
class Gate
{
public:
    // How long a lookup at `now` must wait.
    std::chrono::milliseconds delay(const QDateTime& now, double minimumGap) const;
    QCoro::Task<void> wait(double minimumGap);

private:
    std::optional<QDateTime> m_last;
};

// The one gate of the program.
Gate& gate();

// The service's address; the setting "nominatim.url" when set, else the public service.
QString serviceUrl();

// "Vornelo-Mac/<version or dev> (+<the product's web address>)".
QString userAgent(const std::optional<QString>& appVersion = std::nullopt);

// The GET of the object with extra tags and address details, or none when
// no valid address comes of it.
std::optional<Supabase::PreparedRequest> request(const QString& osm,
                                                 const std::optional<QString>& appVersion = std::nullopt);

// A 2xx answer that is a JSON list; none otherwise.
std::optional<QJsonArray> answer(const HttpAnswer& reply);

// The lookup of `osm` through the gate with a 6-second limit; none on any failure.
QCoro::Task<std::optional<QJsonArray>> lookup(QString osm);

} // namespace NominatimLookup
