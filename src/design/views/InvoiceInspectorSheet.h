#pragma once

#include "invoices/InvoiceLayout.h"
#include "invoices/views/HTMLInvoicePreview.h"
#include "invoices/views/InvoiceRendering.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDialog>

#include <optional>

class PrintedPagesView;
class QLabel;
class QPushButton;
class QStackedLayout;

// The sample invoice of a design at full size: rendered once when the sheet
// is first shown, then shown as its printed pages with a button that saves
// the PDF.
class InvoiceInspectorSheet : public QDialog
{
    Q_OBJECT

public:
    using Renderer = HTMLInvoicePreview::Renderer;

    explicit InvoiceInspectorSheet(InvoiceRenderInputs inputs, QWidget* parent = nullptr,
                                   Renderer render = &InvoiceRendering::printWithPages);
    ~InvoiceInspectorSheet() override;

    // What is rendered: "AI Recreation" when an AI-made template is given
    // (even an empty one), else the layout's shown name.
    static QString activeLabel(const std::optional<QString>& customHTML, InvoiceLayout layout);
    QString activeLabel() const;

    const InvoiceRenderInputs& inputs() const { return m_inputs; }
    // The rendered PDF; none until the render gave one.
    const std::optional<QByteArray>& pdf() const { return m_pdf; }

    // Asks where to save the PDF and writes it there; warns instead when
    // there is no valid PDF yet or the file cannot be written.
    void exportPDF();

    // The chosen path with ".pdf" appended unless its extension already is
    // pdf in any letter case.
    static QString withPdfExtension(const QString& path);
    // Writes the bytes in one step (nothing is left half-written); the
    // error's text, or none on success.
    static std::optional<QString> writePDF(const QByteArray& bytes, const QString& path);

    QLabel* titleLabel() const { return m_title; }
    QPushButton* downloadButton() const { return m_download; }
    QPushButton* closeButton() const { return m_close; }
    // The printed pages; null while "Rendering…" shows.
    PrintedPagesView* pdfView() const { return m_pdfView; }

    // The width the pages are drawn at: sharp at twice the pixels of the sheet's page.
    static constexpr int pageWidth = 1800;

    static constexpr int minimumWidth = 880;
    static constexpr int minimumHeight = 1100;
    static constexpr int idealWidth = 980;
    static constexpr int idealHeight = 1180;

signals:
    // The one render ended; pdf() holds what it gave.
    void renderEnded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> render();
    void warn(const QString& text, const QString& detail);

    InvoiceRenderInputs m_inputs;
    Renderer m_render;
    bool m_started = false;
    std::optional<QByteArray> m_pdf;
    QLabel* m_title = nullptr;
    QPushButton* m_download = nullptr;
    QPushButton* m_close = nullptr;
    QStackedLayout* m_body = nullptr;
    PrintedPagesView* m_pdfView = nullptr;
};
