#pragma once

#include "accounts/OAuthSignIn.h"

#include <QDialog>
#include <QPointer>
#include <QUrl>

#include <optional>

class QWebEngineProfile;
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
    bool m_ended = false;
    bool m_reported = false;
    std::optional<QUrl> m_callback;
};
