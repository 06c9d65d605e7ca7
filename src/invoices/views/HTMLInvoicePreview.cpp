/*
 * Keeps a rendered PDF of changing inputs on show. setInputs() compares fingerprints and starts
 * the settle timer; its timeout, retry() and showEvent() lead to startRender(), which gives each
 * render a number and a stop token and hands both to the coroutine render(). When the renderer
 * answers, render() passes the result to display(), unless the token was stopped or a later number
 * is already shown. While the widget is hidden, startRender() only sets m_renderWhenShown, which
 * showEvent() acts on.
 */
#include "invoices/views/HTMLInvoicePreview.h"

#include "invoices/views/PreviewKey.h"
#include "invoices/views/PrintedPagesView.h"
#include "platform/icons/Symbols.h"
#include "store/Alive.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"
#include "ui/BusySpinner.h"
#include "ui/ButtonStyles.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QGridLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;
using namespace SymbolLiterals;

// The wrapper drops the stop token, so a superseded render runs to its end; render() still leaves
// its result out.
HTMLInvoicePreview::HTMLInvoicePreview(QWidget* parent, Renderer render)
    : HTMLInvoicePreview(parent, [render = std::move(render)](InvoiceRenderInputs inputs, int width,
                                                              std::shared_ptr<RenderStop>) {
        return render(std::move(inputs), width);
    })
{}

HTMLInvoicePreview::HTMLInvoicePreview(QWidget* parent, StoppableRenderer render)
    : QWidget(parent), m_render(std::move(render))
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleDelay);
    connect(&m_settle, &QTimer::timeout, this, &HTMLInvoicePreview::startRender);
    // The first render then finds the printing engine started.
    InvoiceRendering::prepare();

    const QString lang = Loc::currentCode();
    setAccessibleName(invoiceRenderText(u"invoicePreviewName"_s, lang));

    m_placeholder = new QWidget;
    m_placeholder->setAutoFillBackground(true);
    QPalette grey = m_placeholder->palette();
    grey.setColor(QPalette::Window, QColor::fromRgbF(0.97, 0.97, 0.97));
    m_placeholder->setPalette(grey);
    auto* column = new QVBoxLayout(m_placeholder);
    column->setSpacing(10);
    column->addStretch(1);
    auto* bigSpinner = new BusySpinner(32);
    column->addWidget(bigSpinner, 0, Qt::AlignHCenter);
    auto* waiting = new QLabel(invoiceRenderText(u"invoicePreviewGenerating"_s, lang));
    waiting->setTextFormat(Qt::PlainText);
    waiting->setFont(Theme::systemFont(11));
    QPalette secondary = waiting->palette();
    secondary.setColor(QPalette::WindowText, QColor::fromRgbF(0.45, 0.45, 0.45));
    waiting->setPalette(secondary);
    column->addWidget(waiting, 0, Qt::AlignHCenter);
    column->addStretch(1);

    m_failure = new QWidget;
    m_failure->setAutoFillBackground(true);
    m_failure->setPalette(grey);
    auto* failureColumn = new QVBoxLayout(m_failure);
    failureColumn->setContentsMargins(24, 24, 24, 24);
    failureColumn->setSpacing(10);
    failureColumn->addStretch(1);
    auto* failed = new QLabel(invoiceRenderText(u"invoicePreviewFailed"_s, lang));
    failed->setTextFormat(Qt::PlainText);
    failed->setWordWrap(true);
    failed->setAlignment(Qt::AlignHCenter);
    failed->setFont(Theme::systemFont(13, QFont::DemiBold));
    QPalette strong = failed->palette();
    strong.setColor(QPalette::WindowText, QColor::fromRgbF(0.2, 0.2, 0.2));
    failed->setPalette(strong);
    failureColumn->addWidget(failed);
    auto* why = new QLabel(invoiceRenderText(u"invoicePreviewFailedWhy"_s, lang));
    why->setTextFormat(Qt::PlainText);
    why->setWordWrap(true);
    why->setAlignment(Qt::AlignHCenter);
    why->setFont(Theme::systemFont(11));
    why->setPalette(secondary);
    failureColumn->addWidget(why);
    m_retry = new QPushButton(Loc::text(u"common.retry"_s, lang));
    GhostButtonStyle::apply(m_retry);
    followAppearance(
        m_retry, [this] { m_retry->setIcon(Symbols::icon("arrow.clockwise"_sym, Theme::primaryDeep())); });
    connect(m_retry, &QPushButton::clicked, this, &HTMLInvoicePreview::retry);
    failureColumn->addWidget(m_retry, 0, Qt::AlignHCenter);
    failureColumn->addStretch(1);

    // The page stack and the spinner's column share one grid cell, so the spinner lies over
    // whatever the stack shows. The widgets made without a parent get one as the layouts are
    // joined to this widget's.
    auto* layers = new QGridLayout(this);
    layers->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedLayout;
    m_stack->addWidget(m_placeholder);
    m_stack->addWidget(m_failure);
    layers->addLayout(m_stack, 0, 0);
    m_smallSpinner = new BusySpinner(14);
    m_smallSpinner->setAccessibleName(invoiceRenderText(u"invoicePreviewBusy"_s, lang));
    auto* corner = new QVBoxLayout;
    corner->setContentsMargins(8, 8, 8, 8);
    corner->addWidget(m_smallSpinner, 0, Qt::AlignRight);
    corner->addStretch(1);
    layers->addLayout(corner, 0, 0);
    m_smallSpinner->hide();
}

HTMLInvoicePreview::~HTMLInvoicePreview()
{
    if (m_stop)
        m_stop->request();
}

void HTMLInvoicePreview::setInputs(const InvoiceRenderInputs& inputs)
{
    const QString key = previewKey(inputs);
    // A render still to start takes the latest inputs.
    if (m_settle.isActive())
        m_inputs = inputs;
    // Before any render has started, a repeated key still goes on to start the timer, for instance
    // when the timer ran out while the widget was hidden.
    if (key == m_key && (m_started > 0 || m_settle.isActive()))
        return;
    m_key = key;
    m_inputs = inputs;
    // Back to what the last render shows or makes: nothing new to start.
    if (m_started > 0 && key == m_renderedKey) {
        // Inputs A are rendered, B is typed and then A again within the delay: the timer for B is
        // dropped and A's render stands.
        m_settle.stop();
        return;
    }
    // start() on a running timer begins it anew: changes at 0, 100 and 200 ms give one render at
    // 500 ms.
    m_settle.start();
}

void HTMLInvoicePreview::retry()
{
    // Otherwise the waiting timer would start a second render of the same inputs.
    m_settle.stop();
    startRender();
}

void HTMLInvoicePreview::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // New inputs still settling start their own render.
    if (std::exchange(m_renderWhenShown, false) && !m_settle.isActive())
        startRender();
}

void HTMLInvoicePreview::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A window made small keeps its preview: only a preview taken off the screen stops.
    const bool latestRunning = m_stop && !m_stop->isRequested() && m_shownGeneration < m_started;
    if (event->spontaneous() || !latestRunning)
        return;
    m_stop->request();
    m_renderWhenShown = true;
}

void HTMLInvoicePreview::startRender()
{
    if (!isVisible()) {
        m_renderWhenShown = true;
        return;
    }
    if (m_stop)
        m_stop->request();
    // A token for each render: stopping the old one must not reach the new.
    m_stop = std::make_shared<RenderStop>();
    m_renderedKey = m_key;
    // The task is not awaited: QCoro runs it at once up to its first suspension, and it goes on by
    // itself.
    render(m_inputs, ++m_started, m_stop);
}

// The parameters are taken by value, as the coroutine can outlive the call and m_inputs may change
// meanwhile.
QCoro::Task<> HTMLInvoicePreview::render(InvoiceRenderInputs inputs, int generation,
                                         std::shared_ptr<RenderStop> stop)
{
    ++m_running;
    // The failure gives way to the waiting text while the next render runs.
    if (m_stack->currentWidget() == m_failure)
        m_stack->setCurrentWidget(m_placeholder);
    updateSpinner();
    const Alive alive(this);
    // A pane 500 wide at ratio 1.5 gives 750 pixels; 200 at ratio 1 is raised to 400, and 1000 at
    // ratio 2 is cut to 1600.
    const int pageWidth =
        std::clamp(qCeil(width() * devicePixelRatioF()), minimumPageWidth, maximumPageWidth);
    const std::optional<InvoicePrint> printed = co_await m_render(std::move(inputs), pageWidth, stop);
    // The widget may be gone after the wait, so no member may be touched before this test.
    if (!alive)
        co_return;
    // A count and not a flag, since a superseded render can still be running beside the new one.
    --m_running;
    // A stopped render's result is left out: a newer render is on its way.
    if (generation > m_shownGeneration && !stop->isRequested()) {
        m_shownGeneration = generation;
        display(printed);
    }
    updateSpinner();
    // Sent last, so a slot finds the counters and the shown PDF up to date; a dropped result sends
    // it too.
    emit renderEnded();
}

void HTMLInvoicePreview::display(const std::optional<InvoicePrint>& printed)
{
    // A failed render also clears the PDF of the render before it, which keeps the small spinner
    // away from the failure page.
    m_shown = printed ? printed->pdf : QByteArray();
    if (m_shown.isEmpty()) {
        m_stack->setCurrentWidget(m_failure);
        return;
    }
    if (!m_pagesView) {
        m_pagesView = new PrintedPagesView(PrintedPagesView::Fit::width);
        m_pagesView->setAccessibleName(accessibleName());
        m_stack->addWidget(m_pagesView);
    }
    m_pagesView->setGround(Theme::background());
    m_pagesView->setPages(printed->pages);
    m_stack->setCurrentWidget(m_pagesView);
}

void HTMLInvoicePreview::updateSpinner()
{
    m_smallSpinner->setVisible(m_running > 0 && !m_shown.isEmpty());
    // The pages view joins the stack after the spinner was made and would otherwise cover it.
    m_smallSpinner->raise();
}

QByteArray HTMLInvoicePreview::shownPDF() const
{
    return m_shown;
}

bool HTMLInvoicePreview::showsFailure() const
{
    return m_stack->currentWidget() == m_failure;
}

bool HTMLInvoicePreview::isRendering() const
{
    return m_running > 0;
}

int HTMLInvoicePreview::renderCount() const
{
    return m_started;
}

#include "moc_HTMLInvoicePreview.cpp"
