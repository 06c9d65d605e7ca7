#include "accounts/browser/WebAuthDialog.h"

#include <QCoreApplication>
#include <QCoro/QCoroSignal>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace {

// A page that hands over, instead of loading, every navigation to the callback scheme.
class CallbackPage : public QWebEnginePage
{
public:
    CallbackPage(QWebEngineProfile* profile, QString scheme, std::function<void(const QUrl&)> onCallback,
                 QObject* parent)
        : QWebEnginePage(profile, parent), m_scheme(std::move(scheme)), m_onCallback(std::move(onCallback))
    {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        if (url.scheme().compare(m_scheme, Qt::CaseInsensitive) == 0) {
            m_onCallback(url);
            return false;
        }
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    }

private:
    QString m_scheme;
    std::function<void(const QUrl&)> m_onCallback;
};

} // namespace

WebAuthDialog::WebAuthDialog(QWidget* parent) : QDialog(parent), m_view(new QWebEngineView(this))
{
    setWindowTitle(tr("Sign in"));
    resize(520, 680);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    connect(this, &QDialog::finished, this, [this] { finish(std::nullopt); });
}

WebAuthDialog::~WebAuthDialog()
{
    // A sign-in still waiting ends as cancelled, at once: no event will reach this window any more.
    finish(std::nullopt);
    reportEnd();
}

QWebEngineProfile* WebAuthDialog::profile()
{
    static QPointer<QWebEngineProfile> shared;
    if (!shared)
        shared = new QWebEngineProfile(QStringLiteral("vornelo-sign-in"), QCoreApplication::instance());
    return shared;
}

QCoro::Task<QUrl> WebAuthDialog::run(QUrl authorizeUrl, QString callbackScheme)
{
    if (m_ended || !authorizeUrl.isValid())
        throw OAuthSignInError(OAuthSignInError::Kind::cannotStart);
    QPointer<WebAuthDialog> self(this);
    auto* page = new CallbackPage(
        profile(), callbackScheme, [this](const QUrl& url) { finish(url); }, m_view);
    m_view->setPage(page);
    m_view->load(authorizeUrl);
    open();
    if (!m_reported)
        co_await qCoro(this, &WebAuthDialog::ended);
    if (!self || !m_callback)
        throw OAuthSignInError(OAuthSignInError::Kind::cancelled);
    co_return QUrl(*m_callback);
}

void WebAuthDialog::finish(std::optional<QUrl> callback)
{
    if (m_ended)
        return;
    m_ended = true;
    m_callback = std::move(callback);
    if (isVisible())
        hide();
    // Reported from the event loop, not from inside the page's or the dialog's
    // own signal, so that the waiting sign-in may delete this window at once.
    QMetaObject::invokeMethod(this, &WebAuthDialog::reportEnd, Qt::QueuedConnection);
}

void WebAuthDialog::reportEnd()
{
    if (m_reported)
        return;
    m_reported = true;
    emit ended();
}
