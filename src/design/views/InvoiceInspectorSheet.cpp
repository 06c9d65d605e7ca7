/*
 * Shows a sample invoice in a dialog, from a waiting page to the printed pages and on to a saved
 * PDF. The first show event starts an asynchronous render; its result is stored, replaces the
 * waiting page and enables the download button. A render without a result leaves the waiting page
 * up, yet the end signal is still sent. Exporting checks the stored bytes, asks for a path,
 * completes the extension and replaces the target file only once everything is written.
 */
#include "design/views/InvoiceInspectorSheet.h"

#include "design/BrandDesign.h"
#include "design/views/DesignPreviewTexts.h"
#include "invoices/views/PrintedPagesView.h"
#include "store/Alive.h"
#include "ui/BusySpinner.h"
#include "ui/ButtonStyles.h"
#include "ui/SymbolView.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"
#include "ui/ThemedText.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QStackedLayout>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using namespace SymbolLiterals;

namespace {

// Paints the strip behind the title and buttons, with a divider along its lowest pixel row. Both
// colours are read at paint time.
class HeaderBar : public QWidget
{
public:
    explicit HeaderBar(QWidget* parent) : QWidget(parent) { followAppearance(this); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::surface());
        painter.fillRect(QRectF(0, height() - 1, width(), 1), Theme::divider());
    }
};

// The light grey ground the pages lie on, the same in both looks.
class GreyGround : public QWidget
{
public:
    explicit GreyGround(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor::fromRgbF(0.92f, 0.92f, 0.92f));
    }
};

} // namespace

InvoiceInspectorSheet::InvoiceInspectorSheet(InvoiceRenderInputs inputs, QWidget* parent, Renderer render)
    : QDialog(parent), m_inputs(std::move(inputs)), m_render(std::move(render))
{
    setWindowTitle(DesignPreviewTexts::inspectPrefix() + activeLabel());
    setMinimumSize(minimumWidth, minimumHeight);
    resize(idealWidth, idealHeight);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new HeaderBar(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(18, 12, 18, 12);
    row->setSpacing(10);
    row->addWidget(new SymbolView("doc.text.magnifyingglass"_sym, 14, Theme::primary, header));
    // Only this label is in capitals; the window title keeps the name's own letter case.
    m_title = new QLabel(DesignPreviewTexts::inspectPrefix() + activeLabel().toUpper(), header);
    m_title->setTextFormat(Qt::PlainText);
    QFont titleFont = Theme::systemFont(11, QFont::Black);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.4);
    applyTextStyle(m_title, titleFont, Theme::textPrimary);
    row->addWidget(m_title);
    row->addStretch(1);

    m_download = new QPushButton(DesignPreviewTexts::downloadPDF(), header);
    m_download->setIcon(Symbols::icon("square.and.arrow.down"_sym, Theme::primaryDeep()));
    GhostButtonStyle::apply(m_download);
    // Stays disabled until render() has stored a PDF.
    m_download->setEnabled(false);
    // Push buttons in a QDialog are auto-default, so without this the Enter key could open the
    // save panel.
    m_download->setAutoDefault(false);
    connect(m_download, &QPushButton::clicked, this, &InvoiceInspectorSheet::exportPDF);
    row->addWidget(m_download);

    m_close = new QPushButton(DesignPreviewTexts::close(), header);
    GhostButtonStyle::apply(m_close);
    m_close->setAutoDefault(false);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(m_close);
    column->addWidget(header);

    auto* ground = new GreyGround(this);
    // The first widget added to a stacked layout becomes the current one, so the waiting page
    // shows without being selected.
    m_body = new QStackedLayout(ground);
    auto* waiting = new QWidget(ground);
    auto* waitingColumn = new QVBoxLayout(waiting);
    waitingColumn->setSpacing(10);
    waitingColumn->addStretch(1);
    waitingColumn->addWidget(new BusySpinner(32, BusySpinner::Shape::Ring, QColor(), waiting), 0,
                             Qt::AlignHCenter);
    auto* renderingText = new QLabel(DesignPreviewTexts::rendering(), waiting);
    renderingText->setFont(Theme::systemFont(11));
    QPalette secondary = renderingText->palette();
    // A fixed grey rather than a theme colour, because the ground behind it is the same in both
    // looks.
    secondary.setColor(QPalette::WindowText, QColor(0x6b, 0x6b, 0x6b));
    renderingText->setPalette(secondary);
    waitingColumn->addWidget(renderingText, 0, Qt::AlignHCenter);
    waitingColumn->addStretch(1);
    m_body->addWidget(waiting);
    column->addWidget(ground, 1);
}

InvoiceInspectorSheet::~InvoiceInspectorSheet() = default;

QString InvoiceInspectorSheet::activeLabel(const std::optional<QString>& customHTML, InvoiceLayout layout)
{
    // Tests presence, not content: an empty string still gives the aiCustom name, whatever
    // `layout` says.
    if (customHTML)
        return BrandDesignRules::layoutDisplayName(InvoiceLayout::aiCustom);
    return BrandDesignRules::layoutDisplayName(layout);
}

QString InvoiceInspectorSheet::activeLabel() const
{
    return activeLabel(m_inputs.customHTML, m_inputs.layout);
}

void InvoiceInspectorSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Show events come again whenever the dialog is hidden and reopened; the flag lets only the
    // first one through.
    if (m_started)
        return;
    // One render per opening; new inputs never start another.
    m_started = true;
    // A QCoro task starts running at once and keeps going when the returned task object is
    // dropped, so nothing has to hold it.
    render();
}

QCoro::Task<> InvoiceInspectorSheet::render()
{
    // Taken before the wait, because the sheet may be destroyed while the renderer works. After
    // co_await no member may be touched until this has been checked.
    const Alive alive(this);
    const std::optional<InvoicePrint> printed = co_await m_render(m_inputs, pageWidth);
    if (!alive)
        co_return;
    if (printed) {
        // Stored before the button is enabled and the signal is sent, so both find the PDF in
        // place.
        m_pdf = printed->pdf;
        m_pdfView = new PrintedPagesView(PrintedPagesView::Fit::page);
        m_pdfView->setGround(QColor::fromRgbF(0.92f, 0.92f, 0.92f));
        m_pdfView->setPages(printed->pages);
        m_pdfView->setAccessibleName(activeLabel());
        // Created without a parent; adding it to m_body below hands it to the ground widget, which
        // then owns it and the pages.
        auto* framed = new QWidget;
        auto* margins = new QVBoxLayout(framed);
        margins->setContentsMargins(20, 20, 20, 20);
        margins->addWidget(m_pdfView);
        m_body->addWidget(framed);
        // Adding a page does not switch to it while another is current, so the change from the
        // waiting page is explicit.
        m_body->setCurrentWidget(framed);
        m_download->setEnabled(true);
    }
    // Sent after a failed render too; pdf() is then still empty, which is how a listener can tell
    // the difference.
    emit renderEnded();
}

void InvoiceInspectorSheet::exportPDF()
{
    // The method is public and can be called before the render has ended, so it doesn't rely on
    // the button being disabled. The first test also protects the dereference in the second.
    if (!m_pdf || !InvoiceRendering::isValidPDF(*m_pdf)) {
        warn(DesignPreviewTexts::cannotSave(), DesignPreviewTexts::renderNotReady());
        return;
    }
    QFileDialog panel(this, DesignPreviewTexts::savePanelTitle());
    panel.setAcceptMode(QFileDialog::AcceptSave);
    panel.setFileMode(QFileDialog::AnyFile);
    panel.setNameFilter(DesignPreviewTexts::pdfFilter());
    panel.selectFile(DesignPreviewTexts::exportFileName());
    // Cancelling is a normal outcome and ends without a warning.
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return;
    const QString path = withPdfExtension(panel.selectedFiles().constFirst());
    if (const std::optional<QString> error = writePDF(*m_pdf, path))
        warn(DesignPreviewTexts::cannotSave(), *error);
}

QString InvoiceInspectorSheet::withPdfExtension(const QString& path)
{
    // Only the part after the last dot counts: "a.PDF" stays as it is, "invoice" becomes
    // "invoice.pdf" and "invoice.v2" becomes "invoice.v2.pdf".
    if (QFileInfo(path).suffix().toLower() == u"pdf"_s)
        return path;
    return path + u".pdf"_s;
}

std::optional<QString> InvoiceInspectorSheet::writePDF(const QByteArray& bytes, const QString& path)
{
    // QSaveFile writes to a temporary file and puts it in place of the target on commit(), so a
    // failure before that leaves an existing file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // A short write counts as a failure too. The error text is copied before cancelWriting() so
    // that cancelling can't affect it.
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

void InvoiceInspectorSheet::warn(const QString& text, const QString& detail)
{
    // `text` serves as both window title and message, since some platforms don't show a message
    // box's title.
    QMessageBox alert(QMessageBox::Warning, text, text, QMessageBox::Ok, this);
    alert.setTextFormat(Qt::PlainText);
    alert.setInformativeText(detail);
    alert.exec();
}

#include "moc_InvoiceInspectorSheet.cpp"
