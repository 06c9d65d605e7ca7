/*
 * Shows one of three stacked pages, a placeholder, a progress view or the rendered sample invoice,
 * with a button floating over them that opens the sample large. Each change of design, pane state
 * or store profile ends in refresh, which works out the title, page and button afresh from the
 * stored route, state and design. The rules for these are static functions without side effects,
 * so they can be called without a panel. The invoice preview lives only while its page shows; the
 * inspector is a separate window that the panel tracks and deletes with itself.
 */
#include "design/views/DesignPreviewPanel.h"

#include "design/views/DesignPreviewTexts.h"
#include "design/views/DesignSample.h"
#include "design/views/DesignWidgets.h"
#include "design/views/InvoiceInspectorSheet.h"
#include "store/AppStore.h"
#include "ui/BusySpinner.h"
#include "ui/ButtonStyles.h"
#include "ui/SymbolView.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"
#include "ui/ThemedText.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

using namespace SymbolLiterals;
using Route = BrandDesignRules::Route;

namespace {

// Equal stretches above and below keep the widget and its text in the middle. The returned view
// takes over `top`, so callers may pass one without a parent.
QWidget* centredColumn(QWidget* parent, QWidget* top, const QString& text)
{
    auto* view = new QWidget(parent);
    auto* column = new QVBoxLayout(view);
    column->setSpacing(8);
    column->addStretch(1);
    top->setParent(view);
    column->addWidget(top, 0, Qt::AlignHCenter);
    auto* label = new QLabel(text, view);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    applyTextStyle(label, Theme::systemFont(12), Theme::textMuted);
    column->addWidget(label);
    column->addStretch(1);
    return view;
}

} // namespace

DesignPreviewPanel::DesignPreviewPanel(Route route, AppStore& store, QWidget* parent,
                                       HTMLInvoicePreview::Renderer render)
    : QWidget(parent)
    , m_route(route)
    , m_store(store)
    , m_render(std::move(render))
    , m_design(route == Route::pdfUpload ? BrandDesign::forUpload() : BrandDesign::forWebsite())
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    QFont titleFont = Theme::systemFont(10, QFont::Black);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    applyTextStyle(m_title, titleFont, Theme::textMuted);
    column->addWidget(m_title);

    m_frame = new DesignWidgets::PanelFrame(this);
    m_stack = new QStackedLayout(m_frame);
    m_stack->setContentsMargins(1, 1, 1, 1);
    if (route == Route::websiteScan)
        m_placeholder = centredColumn(m_frame, new SymbolView("link"_sym, 30, Theme::textMuted),
                                      DesignPreviewTexts::websitePlaceholder());
    else
        m_placeholder = centredColumn(m_frame, new SymbolView("doc.text"_sym, 30, Theme::textMuted),
                                      DesignPreviewTexts::uploadPlaceholder());
    m_progress = centredColumn(m_frame, new BusySpinner(32), DesignPreviewTexts::designing());
    // This page stays in the stack for good, so the preview inside it can be made and deleted
    // without touching the stack.
    m_invoiceSlot = new QWidget(m_frame);
    auto* slotLayout = new QVBoxLayout(m_invoiceSlot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_placeholder);
    m_stack->addWidget(m_progress);
    m_stack->addWidget(m_invoiceSlot);
    column->addWidget(m_frame, 1);

    // The button is a child of the frame but in no layout, so it can lie over the pages;
    // placeEnlarge has to position it.
    m_enlarge = new QPushButton(DesignPreviewTexts::enlarge(), m_frame);
    m_enlarge->setIcon(Symbols::icon("arrow.up.right.square"_sym, Theme::primaryDeep()));
    GhostButtonStyle::apply(m_enlarge);
    m_enlarge->setFont(Theme::systemFont(11, QFont::DemiBold));
    connect(m_enlarge, &QPushButton::clicked, this, &DesignPreviewPanel::openInspector);

    // The sample's currency is read from the store, so a changed profile needs a new set of
    // inputs.
    connect(&store, &AppStore::profileChanged, this, &DesignPreviewPanel::refresh);
    // This comes last because refresh uses the title, the frame, the pages and the button.
    refresh();
}

DesignPreviewPanel::~DesignPreviewPanel()
{
    // The sheet is handed the window and not this panel, so it would not go away with the panel by
    // itself. The guarded pointer is null once the sheet has deleted itself on closing.
    if (m_inspector)
        delete m_inspector.data();
}

void DesignPreviewPanel::setDesign(const BrandDesign& design)
{
    m_design = design;
    refresh();
}

void DesignPreviewPanel::setPaneState(PaneState state)
{
    m_state = state;
    refresh();
}

void DesignPreviewPanel::setProgressView(QWidget* view)
{
    replacePage(m_progress, view);
}

void DesignPreviewPanel::setPlaceholderView(QWidget* view)
{
    replacePage(m_placeholder, view);
}

// `page` refers to the member itself, m_progress or m_placeholder. It must point to the new view
// before refresh runs, since refresh picks the current page through these members.
void DesignPreviewPanel::replacePage(QWidget*& page, QWidget* view)
{
    view->hide(); // the stack shows it when it becomes the current page
    m_stack->replaceWidget(page, view);
    delete page;
    page = view;
    refresh();
}

void DesignPreviewPanel::setTitleShown(bool shown)
{
    m_title->setVisible(shown);
}

DesignPreviewPanel::Content DesignPreviewPanel::contentFor(Route route, PaneState state,
                                                           const BrandDesign& design)
{
    if (route == Route::websiteScan) {
        // Here working is tested before the source, because while the homepage is being fetched
        // there is no source yet: working without a source gives progress on this route, but the
        // placeholder on the upload route.
        if (state.working)
            return Content::progress;
        // The website preview waits for the AI-made template.
        if (!state.hasSource || design.customTemplateHTML.isEmpty())
            return Content::placeholder;
        return Content::invoice;
    }
    if (!state.hasSource)
        return Content::placeholder;
    if (state.working)
        return Content::progress;
    return Content::invoice;
}

QString DesignPreviewPanel::titleFor(Route route, const BrandDesign& design)
{
    if (route == Route::websiteScan)
        return DesignPreviewTexts::previewTitle();
    return design.customTemplateHTML.isEmpty() ? DesignPreviewTexts::generatedTitle()
                                               : DesignPreviewTexts::recreationTitle();
}

bool DesignPreviewPanel::offersEnlarge(Route route, PaneState state, const BrandDesign& design)
{
    if (route == Route::websiteScan)
        return !design.customTemplateHTML.isEmpty() && !state.working;
    // This is the same condition under which contentFor gives the invoice on the upload route.
    return state.hasSource && !state.working;
}

DesignPreviewPanel::Content DesignPreviewPanel::content() const
{
    return contentFor(m_route, m_state, m_design);
}

QString DesignPreviewPanel::title() const
{
    return m_title->text();
}

InvoiceRenderInputs DesignPreviewPanel::inputs() const
{
    return DesignSample::previewInputs(m_route, m_design, DesignSample::currencyOf(m_store));
}

void DesignPreviewPanel::refresh()
{
    const QString title = titleFor(m_route, m_design);
    // A pane that draws the title itself relies on titleChanged, which is sent only for a real
    // change and not at every refresh.
    if (title != m_title->text()) {
        m_title->setText(title);
        emit titleChanged(title);
    }

    const Content shown = content();
    // The cast holds because the constructor always makes m_frame a PanelFrame; the member is only
    // typed as a plain widget.
    static_cast<DesignWidgets::PanelFrame*>(m_frame)->setWarm(shown == Content::placeholder);
    if (shown == Content::invoice) {
        // Coming back from another state makes a new preview that renders from the start.
        if (!m_preview) {
            m_preview = new HTMLInvoicePreview(m_invoiceSlot, m_render);
            m_preview->setAccessibleName(title);
            m_invoiceSlot->layout()->addWidget(m_preview);
        }
        m_preview->setInputs(inputs());
        m_stack->setCurrentWidget(m_invoiceSlot);
    } else {
        // Deleting a null preview does nothing, so repeated refreshes here are harmless. Clearing
        // the pointer makes the next invoice build a new preview and keeps invoicePreview() null
        // until then.
        delete m_preview;
        m_preview = nullptr;
        m_stack->setCurrentWidget(shown == Content::progress ? m_progress : m_placeholder);
    }
    m_enlarge->setVisible(offersEnlarge(m_route, m_state, m_design));
    // The stack raises the page it switches to, so the button must be put back on top after the
    // switch.
    placeEnlarge();
}

void DesignPreviewPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeEnlarge();
}

void DesignPreviewPanel::placeEnlarge()
{
    // The width has to be settled before it is used: in a frame 600 wide, a button 120 wide goes
    // to x = 600 - 120 - 10 = 470.
    m_enlarge->adjustSize();
    m_enlarge->move(m_frame->width() - m_enlarge->width() - 10, 10);
    m_enlarge->raise();
}

void DesignPreviewPanel::openInspector()
{
    // One inspector at a time: the pointer turns null when the closed sheet is deleted, and a new
    // one can open.
    if (m_inspector)
        return;
    // The sheet draws the sample as it is now and keeps it while open.
    auto* sheet = new InvoiceInspectorSheet(inputs(), window(), m_render);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_inspector = sheet;
    // open() returns at once, so the signal below goes out while the sheet is still showing.
    sheet->open();
    emit inspectorOpened(sheet);
}

#include "moc_DesignPreviewPanel.cpp"
