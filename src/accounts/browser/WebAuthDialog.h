#pragma once

#include "accounts/OAuthSignIn.h"

#include <QDialog>
#include <QPointer>
#include <QUrl>

#include <optional>

class QWebEngineProfile;
class QWebEngineUrlSchemeHandler;
class QWebEngineView;

// The sign-in window of a browser sign-in: a web view on a persistent
// profile (so the provider's cookies survive between sign-ins) that opens
// the authorize page and ends when the page redirects to the application's
// own scheme. Closing the window cancels the sign-in.
class WebAuthDialog : public QDialog, public BrowserAuthSession
{
    Q_OBJECT

public:
    explicit WebAuthDialog(QWidget* parent = nullptr);
    ~WebAuthDialog() override;

    // Makes the application's own scheme ("vornelo") known to the web engine,
    // so that the page may redirect to it. Call once, before the QApplication
    // is created; without it every sign-in fails as "cannot start".
    static void registerCallbackScheme();

    QCoro::Task<QUrl> run(QUrl authorizeUrl, QString callbackScheme) override;

    // The view, for driving the page in tests.
    QWebEngineView* view() const { return m_view; }

    // The profile shared by every sign-in window of the process.
    static QWebEngineProfile* profile();

signals:
    // The attempt ended: with the redirect address, or cancelled.
    void ended();

private:
    void finish(std::optional<QUrl> callback);
    void reportEnd();

    QWebEngineView* m_view = nullptr;
    QWebEngineUrlSchemeHandler* m_handler = nullptr;
    bool m_ended = false;
    bool m_reported = false;
    std::optional<QUrl> m_callback;
};
