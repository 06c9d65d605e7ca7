#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QUrl>

#include <chrono>
#include <optional>

// The homepage's picture for the AI designer, taken by the web program
// (`--homepage-screenshot`) in a process of its own: the stranger's page
// never runs in the application. The answer is bounded and must be a PNG.
namespace HomepagePicture {

inline constexpr qint64 maxBytes = 24 * 1024 * 1024;
// The web program's own load deadline and settling time fit well inside it.
inline constexpr std::chrono::seconds timeout{45};

// The PNG; none when the address is not http or https, no picture came out,
// or `context` (the screen that wants the picture) went before it came: the
// web program is then stopped at once.
QCoro::Task<std::optional<QByteArray>> take(QUrl url, QObject* context);

} // namespace HomepagePicture
