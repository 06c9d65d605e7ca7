#include "invoices/views/HTMLInvoicePreview.h"

#include "invoices/views/PreviewKey.h"
#include "store/Alive.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"
#include "ui/BusySpinner.h"
#include "ui/Theme.h"

#include <QGridLayout>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfView>
#include <QStackedLayout>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

HTMLInvoicePreview::HTMLInvoicePreview(QWidget* parent, Renderer render)
    : QWidget(parent), m_render(std::move(render)), m_document(new QPdfDocument(this))
{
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

    m_pdfView = new QPdfView;
    m_pdfView->setDocument(m_document);
    m_pdfView->setPageMode(QPdfView::PageMode::MultiPage);
    m_pdfView->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    m_pdfView->setFocusPolicy(Qt::StrongFocus); // scrolled with the keyboard
    m_pdfView->setAccessibleName(accessibleName());
    QPalette clear = m_pdfView->palette();
    clear.setColor(QPalette::Dark, Theme::background());
    m_pdfView->setPalette(clear);

    auto* layers = new QGridLayout(this);
    layers->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedLayout;
    m_stack->addWidget(m_placeholder);
    m_stack->addWidget(m_pdfView);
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
    m_document->close();
}

void HTMLInvoicePreview::setInputs(const InvoiceRenderInputs& inputs)
{
    const QString key = previewKey(inputs);
    if (key == m_key && m_started > 0)
        return;
    m_key = key;
    render(inputs, ++m_started);
}

QCoro::Task<> HTMLInvoicePreview::render(InvoiceRenderInputs inputs, int generation)
{
    ++m_running;
    updateSpinner();
    const Alive alive(this);
    const std::optional<QByteArray> pdf = co_await m_render(std::move(inputs));
    if (!alive)
        co_return;
    --m_running;
    if (generation > m_shownGeneration) {
        m_shownGeneration = generation;
        display(pdf);
    }
    updateSpinner();
    emit renderEnded();
}

void HTMLInvoicePreview::display(const std::optional<QByteArray>& pdf)
{
    m_document->close();
    m_buffer.close();
    m_shown = pdf.value_or(QByteArray());
    if (m_shown.isEmpty()) {
        m_stack->setCurrentWidget(m_placeholder);
        return;
    }
    m_buffer.setData(m_shown);
    m_buffer.open(QIODevice::ReadOnly);
    m_document->load(&m_buffer);
    m_stack->setCurrentWidget(m_pdfView);
}

void HTMLInvoicePreview::updateSpinner()
{
    m_smallSpinner->setVisible(m_running > 0 && !m_shown.isEmpty());
    m_smallSpinner->raise();
}

QByteArray HTMLInvoicePreview::shownPDF() const
{
    return m_shown;
}

bool HTMLInvoicePreview::isRendering() const
{
    return m_running > 0;
}

int HTMLInvoicePreview::renderCount() const
{
    return m_started;
}
