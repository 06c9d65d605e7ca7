#include "design/views/UploadPane.h"

#include "design/views/DesignProgressView.h"
#include "design/views/DesignTexts.h"
#include "design/views/DesignWidgets.h"
#include "design/views/PdfDropTarget.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "ui/PointerCursor.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QBuffer>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace DesignWidgets;
using namespace SymbolLiterals;

namespace {

QString choosePDF(QWidget* parent)
{
    return QFileDialog::getOpenFileName(parent, DesignTexts::pickPanelTitle.toString(), QString(),
                                        DesignTexts::pdfFilter.toString());
}

// A column on the surface colour.
class SurfaceColumn : public QWidget
{
public:
    SurfaceColumn() { followAppearance(this); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Theme::surface()); }
};

} // namespace

UploadPane::UploadPane(AppStore& store, AuthStore& auth, std::function<void()> onDone, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_auth(auth)
    , m_onDone(std::move(onDone))
    , m_chooseFile(&choosePDF)
    , m_pdfPreview(new QPdfDocument(this))
    , m_left(new QStackedWidget)
    , m_drop(new PdfDropTarget)
    , m_formScroll(new QScrollArea)
    , m_layoutRow(new QWidget)
    , m_layoutButton(new QPushButton)
    , m_invoiceColumn(new PaneColumn(DesignTexts::yourInvoice.toString(), new PreviewPlaceholder))
    , m_previewColumn(new PaneColumn(DesignTexts::generatedInYourStyle.toString(), new PreviewPlaceholder))
{
    connect(m_drop, &PdfDropTarget::pickRequested, this, &UploadPane::pickFile);
    connect(m_drop, &PdfDropTarget::pdfDropped, this, &UploadPane::takePDF);

    m_formScroll->setWidgetResizable(true);
    m_formScroll->setFrameShape(QFrame::NoFrame);
    m_formScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_left->addWidget(m_drop);
    m_left->addWidget(m_formScroll);

    auto* left = new SurfaceColumn;
    left->setFixedWidth(360);
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(18, 18, 18, 18);
    leftColumn->setSpacing(12);
    leftColumn->addWidget(m_left, 1);

    // The layout menu: the nine layouts by their shown names.
    m_layoutButton->setFlat(true);
    m_layoutButton->setFont(Theme::systemFont(11, QFont::DemiBold));
    m_layoutButton->setAccessibleName(DesignTexts::layoutCaption.toString());
    pointerCursor(m_layoutButton);
    auto* menu = new QMenu(m_layoutButton);
    for (const InvoiceLayout layout : InvoiceLayouts::all())
        menu->addAction(BrandDesignRules::layoutDisplayName(layout), this, [this, layout] { chooseLayout(layout); });
    m_layoutButton->setMenu(menu);
    followAppearance(m_layoutButton, [this] {
        m_layoutButton->setIcon(Symbols::icon("rectangle.stack.fill"_sym, Theme::primaryDeep()));
        m_layoutButton->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 2px; }")
                                          .arg(Theme::primaryDeep().name()));
    });
    auto* layoutRow = new QHBoxLayout(m_layoutRow);
    layoutRow->setContentsMargins(12, 8, 12, 0);
    layoutRow->addWidget(caption(DesignTexts::layoutCaption.toString(), 10, 1.2));
    layoutRow->addStretch(1);
    layoutRow->addWidget(m_layoutButton);

    auto* columns = new QHBoxLayout;
    columns->setContentsMargins(12, 12, 12, 12);
    columns->setSpacing(12);
    columns->addWidget(m_invoiceColumn, 1);
    columns->addWidget(m_previewColumn, 1);
    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    right->addWidget(m_layoutRow);
    right->addLayout(columns, 1);

    auto* divider = new QFrame;
    divider->setFixedWidth(1);
    followAppearance(divider, [divider] {
        divider->setStyleSheet(QStringLiteral("background: %1;").arg(Theme::divider().name()));
    });

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(left);
    row->addWidget(divider);
    row->addLayout(right, 1);
    setFocusProxy(m_drop);
    refresh();
}

UploadPane::~UploadPane()
{
    m_pdfPreview->close();
}

void UploadPane::pickFile()
{
    const QString path = m_chooseFile(this);
    if (path.isEmpty())
        return;
    if (const auto picked = PdfDropTarget::readPDF(QUrl::fromLocalFile(path)))
        takePDF(picked->first, picked->second);
}

void UploadPane::takePDF(const QByteArray& bytes, const QString& name)
{
    m_pickedData = bytes;
    m_pickedName = name;
    refresh();
    runExtraction(bytes);
}

void UploadPane::forgetPDF()
{
    m_pickedData.reset();
    m_pdfPreview->close();
    refresh();
}

void UploadPane::chooseLayout(InvoiceLayout layout)
{
    m_design.layout = layout;
    refresh();
}

QCoro::Task<> UploadPane::runExtraction(QByteArray bytes)
{
    // The document shown beside the preview, when the bytes open as a PDF.
    m_pdfPreview->close();
    auto* buffer = new QBuffer(m_pdfPreview);
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    m_pdfPreview->load(buffer);
    if (m_pdfPreview->pageCount() > 0) {
        auto* view = new QPdfView;
        view->setDocument(m_pdfPreview);
        view->setPageMode(QPdfView::PageMode::MultiPage);
        view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
        view->setAccessibleName(DesignTexts::yourInvoice.toString());
        m_invoiceColumn->setContent(view);
    }
    refresh();
    co_return;
}

void UploadPane::refresh()
{
    const bool held = m_pickedData.has_value();
    m_left->setCurrentWidget(held ? static_cast<QWidget*>(m_formScroll) : m_drop);
    m_layoutRow->setVisible(held);
    m_layoutButton->setText(BrandDesignRules::layoutDisplayName(m_design.layout));
    if (!held || m_pdfPreview->pageCount() == 0) {
        if (!qobject_cast<PreviewPlaceholder*>(m_invoiceColumn->content()))
            m_invoiceColumn->setContent(new PreviewPlaceholder);
    }
    m_previewColumn->setTitle(
        (m_design.customTemplateHTML.isEmpty() ? DesignTexts::generatedInYourStyle : DesignTexts::aiRecreation)
            .toString());
    emit stateChanged();
}
