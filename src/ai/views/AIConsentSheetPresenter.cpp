#include "ai/views/AIConsentSheetPresenter.h"

#include "ai/views/AIConsentSheet.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"
#include "waits/SignalWait.h"

#include <QApplication>
#include <QCoro/QCoroTimer>
#include <QDialog>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

#include <chrono>

using namespace Qt::StringLiterals;

namespace {

// One consent question: its window and the one answer it gives.
class AIConsentSheetSession : public QObject
{
    Q_OBJECT

public:
    explicit AIConsentSheetSession(QWidget* parent) : m_parent(parent) {}

    void show();
    void finish(AIConsentChoice choice);

    bool isFinished() const { return m_finished; }
    AIConsentChoice choice() const { return m_choice; }

signals:
    void finished();

private:
    QPointer<QDialog> m_window;
    // The window the sheet is attached to; none when it stands alone.
    QPointer<QWidget> m_parent;
    bool m_finished = false;
    AIConsentChoice m_choice = AIConsentChoice::notNow;
};

bool isOrdinaryWindow(const QWidget* widget)
{
    const Qt::WindowType type = widget->windowType();
    return widget->isWindow() && widget->isVisible() && (type == Qt::Window || type == Qt::Dialog);
}

// The most recent window-modal sheet open on `window`.
QWidget* openSheet(QWidget* window)
{
    QWidget* sheet = nullptr;
    for (QObject* child : window->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && isOrdinaryWindow(widget) && widget->windowModality() != Qt::NonModal)
            sheet = widget;
    }
    return sheet;
}

void AIConsentSheetSession::show()
{
    QWidget* parent = m_parent;
    m_window = new QDialog(parent);
    m_window->setAttribute(Qt::WA_DeleteOnClose);
    m_window->setWindowTitle(consentText(u"aiConsentTitle"_s, Loc::currentCode()));
    auto* layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(new AIConsentSheet([this](AIConsentChoice choice) { finish(choice); }));
    connect(m_window, &QDialog::rejected, this, [this] { finish(AIConsentChoice::notNow); });
    // Closed with the window it was attached to. By now the dialog is a plain
    // QObject being torn down: forget it before anything reads it as a dialog.
    connect(m_window, &QObject::destroyed, this, [this] {
        m_window.clear();
        finish(AIConsentChoice::notNow);
    });

    if (parent) {
        m_window->setWindowModality(Qt::WindowModal);
    } else {
        m_window->setWindowFlag(Qt::WindowStaysOnTopHint);
        m_window->adjustSize();
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            m_window->move(screen->availableGeometry().center() - m_window->rect().center());
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void AIConsentSheetSession::finish(AIConsentChoice choice)
{
    if (m_finished)
        return;
    m_finished = true;
    m_choice = choice;
    if (m_window) {
        // Closing goes through rejected() again, which now does nothing.
        m_window->close();
        m_window = nullptr;
    }
    // The window that asked takes the keyboard again, where the user goes on.
    if (m_parent && m_parent->isVisible()) {
        m_parent->raise();
        m_parent->activateWindow();
    }
    emit finished();
}

} // namespace

namespace AIConsentSheetPresenter {

QCoro::Task<AIConsentChoice> present(QPointer<QObject> asker)
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(250));
    auto* session = new AIConsentSheetSession(askingWindow(asker));
    SignalWait finished(session, &AIConsentSheetSession::finished);
    session->show();
    if (!session->isFinished())
        co_await finished.next();
    const AIConsentChoice choice = session->choice();
    session->deleteLater();
    co_return choice;
}

QWidget* askingWindow(const QObject* asker)
{
    const QObject* owner = asker;
    while (owner && !owner->isWidgetType())
        owner = owner->parent();
    if (!owner)
        return nullptr;
    QWidget* window = static_cast<const QWidget*>(owner)->window();
    if (!isOrdinaryWindow(window))
        return nullptr;
    while (QWidget* sheet = openSheet(window))
        window = sheet;
    return window;
}

void install()
{
    AIConsentStore::shared().setPresenter(&present);
}

} // namespace AIConsentSheetPresenter

#include "AIConsentSheetPresenter.moc"
