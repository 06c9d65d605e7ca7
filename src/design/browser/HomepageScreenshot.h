#pragma once

#include "design/HostReach.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QSize>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

// A picture of a homepage for the AI designer: the page loaded in a web view
// that is never shown, on a fresh profile that keeps nothing, presenting
// itself as a desktop browser, and its first 1280 x 1400 pixels as PNG.
//
// The page is a stranger's: its scripts run (pages draw themselves with
// them), but it cannot leave the loaded page (its own redirects while loading
// excepted), open windows, download files, ask for permissions, show dialogs
// or reach anything but http and https, nor the user's own machine or
// network unless the user typed that host (HostReach): its connections go
// through a proxy that checks the addresses each name leads to when it
// connects (CheckedSocksProxy).
class HomepageScreenshot
{
public:
    struct Timing
    {
        // The load wait ends when the page has loaded or failed, or at this deadline.
        std::chrono::milliseconds loadDeadline{20000};
        // Then the page is given this long to settle before the picture.
        std::chrono::milliseconds settle{3000};
    };

    static QSize size(); // 1280 x 1400
    static QString userAgent();

    // Called before the web engine starts in a process that takes pictures:
    // WebRTC may then send UDP only through a proxy, and the proxy the page
    // goes through carries none, so a page cannot send packets into the
    // user's network that way.
    static void prepareProcess();

    // The PNG; none when the address is not http or https or no picture came out.
    static QCoro::Task<std::optional<QByteArray>> screenshotWebpage(QUrl url);
    static QCoro::Task<std::optional<QByteArray>> screenshotWebpage(QUrl url, Timing timing);
    // With the proxy's host names looked up by `resolve` rather than the system.
    static QCoro::Task<std::optional<QByteArray>> screenshotWebpage(QUrl url, Timing timing,
                                                                    HostReach::Resolver resolve);
};
