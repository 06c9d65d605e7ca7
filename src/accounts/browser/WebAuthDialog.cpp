#include "accounts/browser/WebAuthDialog.h"

#include "text/Loc.h"
#include "waits/SignalWait.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

namespace {

Q_LOGGING_CATEGORY(lcSignIn, "com.ostrivagen.vornelo.signin")

// Takes every request to the callback scheme, the redirect with the code
// included, and hands its address over instead of loading anything.
class CallbackSchemeHandler : public QWebEngineUrlSchemeHandler
{
public:
    CallbackSchemeHandler(std::function<void(const QUrl&)> onCallback, QObject* parent)
        : QWebEngineUrlSchemeHandler(parent), m_onCallback(std::move(onCallback))
    {}

    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        const QUrl callback = job->requestUrl();
        job->fail(QWebEngineUrlRequestJob::RequestAborted);
        m_onCallback(callback);
    }

private:
    std::function<void(const QUrl&)> m_onCallback;
};

} // namespace

void WebAuthDialog::registerCallbackScheme()
{
    QWebEngineUrlScheme scheme(OAuthSignIn::callbackScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    QWebEngineUrlScheme::registerScheme(scheme);
}

WebAuthDialog::WebAuthDialog(QWidget* parent) : QDialog(parent), m_view(new QWebEngineView(this))
{
    setWindowTitle(Loc::text(QStringLiteral("auth.signIn"), Loc::currentCode()));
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
    const QByteArray scheme = callbackScheme.toLatin1();
    if (QWebEngineUrlScheme::schemeByName(scheme).name().isEmpty()) {
        qCWarning(lcSignIn) << "The sign-in window cannot catch its callback: the scheme" << callbackScheme
                            << "was not registered before the application started";
        throw OAuthSignInError(OAuthSignInError::Kind::cannotStart);
    }
    m_handler = new CallbackSchemeHandler([this](const QUrl& url) { finish(url); }, this);
    profile()->installUrlSchemeHandler(scheme, m_handler);
    QPointer<WebAuthDialog> self(this);
    SignalWait reported(this, &WebAuthDialog::ended);
    m_view->setPage(new QWebEnginePage(profile(), m_view));
    m_view->load(authorizeUrl);
    open();
    if (!m_reported)
        co_await reported.next();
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
    // The next sign-in window installs its own.
    if (m_handler)
        profile()->removeUrlSchemeHandler(m_handler);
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

#include "moc_WebAuthDialog.cpp"
