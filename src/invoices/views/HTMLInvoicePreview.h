#pragma once

#include "invoices/views/InvoiceRendering.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class BusySpinner;
class QLabel;
class QPdfDocument;
class QPdfView;
class QStackedLayout;

// The invoice as the HTML route prints it, for the composer's preview pane.
// Give it the render inputs whenever they may have changed: it renders only
// when their fingerprint (previewKey) changes, keeps showing the last PDF
// under a small spinner while a new one is made, and shows a waiting text
// with a large spinner while it has none. Renders may overlap; a result
// never replaces the result of a render started after it.
class HTMLInvoicePreview : public QWidget
{
    Q_OBJECT

public:
    using Renderer = std::function<QCoro::Task<std::optional<QByteArray>>(InvoiceRenderInputs)>;

    // `render` turns the inputs into PDF bytes; by default the HTML route on a
    // fresh off-screen web view.
    explicit HTMLInvoicePreview(QWidget* parent = nullptr, Renderer render = &InvoiceRendering::htmlPDF);
    ~HTMLInvoicePreview() override;

    void setInputs(const InvoiceRenderInputs& inputs);

    // The PDF on show; empty when the waiting text shows.
    QByteArray shownPDF() const;
    bool isRendering() const;
    // Renders started so far.
    int renderCount() const;

signals:
    // A render ended and what it gave is on show (or was dropped as older).
    void renderEnded();

private:
    QCoro::Task<> render(InvoiceRenderInputs inputs, int generation);
    void display(const std::optional<QByteArray>& pdf);
    QPdfView* newPdfView() const;
    void updateSpinner();

    Renderer m_render;
    QString m_key;
    int m_started = 0;
    int m_shownGeneration = 0;
    int m_running = 0;
    QByteArray m_shown;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_placeholder = nullptr;
    QPdfView* m_pdfView = nullptr;
    QPdfDocument* m_document = nullptr;
    BusySpinner* m_smallSpinner = nullptr;
};
