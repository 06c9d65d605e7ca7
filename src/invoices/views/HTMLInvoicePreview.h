#pragma once

#include "invoices/views/InvoiceRendering.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class BusySpinner;
class PrintedPagesView;
class QPushButton;
class QStackedLayout;

// The invoice as the HTML route prints it, for the composer's preview pane.
// Give it the render inputs whenever they may have changed: it renders only
// when their fingerprint (previewKey) changes and has then stayed the same
// for a short while (typing starts one render, not one per key), keeps
// showing the last PDF under a small spinner while a new one is made, and
// shows a waiting text with a large spinner while it has none. A render that
// gives no PDF (it failed, or ran out of time) says so, with a button that
// renders the same inputs again. A render that a newer one supersedes is
// stopped; a result never replaces the result of a render started after it.
// Only a preview on screen renders: one that is hidden (behind another page
// of its window, in a window not shown) starts its render when it is shown,
// and one hidden while it renders stops, to render again when shown.
class HTMLInvoicePreview : public QWidget
{
    Q_OBJECT

public:
    // Turns the inputs into the PDF with its pages drawn the given width.
    using Renderer = std::function<QCoro::Task<std::optional<InvoicePrint>>(InvoiceRenderInputs, int)>;
    using StoppableRenderer = std::function<QCoro::Task<std::optional<InvoicePrint>>(
        InvoiceRenderInputs, int, std::shared_ptr<RenderStop>)>;

    // How long the fingerprint stays the same before a render starts.
    static constexpr std::chrono::milliseconds settleDelay{300};
    // The pages are drawn as wide as the pane is in pixels when the render
    // starts, within these bounds: sharp, and no slower to draw than needed.
    static constexpr int minimumPageWidth = 400;
    static constexpr int maximumPageWidth = 1600;

    // `render` turns the inputs into a PDF with its pages; by default the
    // HTML route, stopped when superseded.
    explicit HTMLInvoicePreview(QWidget* parent = nullptr,
                                StoppableRenderer render = &InvoiceRendering::stoppablePrint);
    HTMLInvoicePreview(QWidget* parent, Renderer render);
    ~HTMLInvoicePreview() override;

    void setInputs(const InvoiceRenderInputs& inputs);

    // The PDF on show; empty when the waiting text or the failure shows.
    QByteArray shownPDF() const;
    // Whether the last render gave no PDF, and says so.
    bool showsFailure() const;
    // Renders the inputs again, also when they are unchanged.
    void retry();
    QPushButton* retryButton() const { return m_retry; }
    // Its pages as shown; null while the waiting text shows.
    PrintedPagesView* pagesView() const { return m_pagesView; }
    bool isRendering() const;
    // New inputs wait for the fingerprint to settle before their render starts.
    bool isSettling() const { return m_settle.isActive(); }
    // Renders started so far.
    int renderCount() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

signals:
    // A render ended and what it gave is on show (or was dropped as older).
    void renderEnded();

private:
    void startRender();
    QCoro::Task<> render(InvoiceRenderInputs inputs, int generation, std::shared_ptr<RenderStop> stop);
    void display(const std::optional<InvoicePrint>& printed);
    void updateSpinner();

    StoppableRenderer m_render;
    QString m_key;         // of the inputs last given
    QString m_renderedKey; // of the render started last
    InvoiceRenderInputs m_inputs;
    QTimer m_settle;
    std::shared_ptr<RenderStop> m_stop; // of the render started last
    int m_started = 0;
    int m_shownGeneration = 0;
    int m_running = 0;
    bool m_renderWhenShown = false; // a render asked for while hidden, or stopped by the hiding
    QByteArray m_shown;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_placeholder = nullptr;
    QWidget* m_failure = nullptr;
    QPushButton* m_retry = nullptr;
    PrintedPagesView* m_pagesView = nullptr;
    BusySpinner* m_smallSpinner = nullptr;
};
