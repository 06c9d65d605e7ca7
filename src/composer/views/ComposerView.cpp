/*
 * Lays out the composer and keeps its panes in step with one state object. refresh() works out the
 * composition, draft and tax once, and showFrame() hands that frame to the panes that need it, so
 * their amounts agree. resizeEvent() picks between three columns and two, moving the same preview
 * and data widgets from one to the other. The scope column's width is worked out apart, after
 * resizes, refreshes and layout requests of its content. Saving and exporting run through handlers
 * given from outside.
 */
#include "composer/views/ComposerView.h"

#include "composer/ComposerState.h"
#include "composer/views/BrandCard.h"
#include "composer/views/ComposerWidgets.h"
#include "composer/views/MetadataPane.h"
#include "composer/views/PeriodCard.h"
#include "composer/views/SaveNoticeBar.h"
#include "composer/views/TaskTreeCard.h"
#include "invoices/StyleBrand.h"
#include "invoices/views/HTMLInvoicePreview.h"
#include "projects/views/CompanySearchSheet.h"
#include "store/AppStore.h"
#include "text/Loc.h"
#include "ui/Card.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// `ground` is captured by reference and asked again when the appearance changes, so the colour
// passed in must outlive the area.
QScrollArea* scrollArea(const ThemeColor& ground)
{
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    followAppearance(area, [area, &ground] {
        QPalette colours = area->palette();
        colours.setColor(QPalette::Window, ground());
        area->setPalette(colours);
        area->viewport()->setAutoFillBackground(true);
        area->viewport()->setPalette(colours);
    });
    return area;
}

} // namespace

// Members are initialised in the order the class declares them, so m_state must stay declared
// before the cards that take *m_state.
ComposerView::ComposerView(AppStore& store, AuthStore& auth, bool preview, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_auth(auth)
    , m_state(new ComposerState(store, auth, this))
    , m_brand(new BrandCard(*m_state))
    , m_period(new PeriodCard(*m_state))
    , m_tasks(new TaskTreeCard(*m_state))
    , m_metadata(new MetadataPane(*m_state))
    , m_previewHolder(new QWidget)
    , m_scope(scrollArea(Theme::surface))
    , m_previewScroll(scrollArea(Theme::background))
    , m_metadataScroll(scrollArea(Theme::surface))
    , m_narrowColumn(new QWidget)
    , m_narrowScroll(scrollArea(Theme::background))
    , m_toast(ComposerWidgets::label(QString(), 12, QFont::DemiBold, Theme::textPrimary))
    , m_saveNotice(new SaveNoticeBar)
    , m_row(new QHBoxLayout)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_saveNotice);
    column->addLayout(m_row, 1);
    // Closing clears the notice in the state and doesn't just hide the bar: showFrame() sets the
    // bar from the state and would bring it back.
    connect(m_saveNotice, &SaveNoticeBar::closeRequested, this,
            [this] { m_state->edit([](ComposerFields& f) { f.saveNotice.reset(); }); });

    auto* scopeColumn = new QWidget;
    auto* scopeLayout = new QVBoxLayout(scopeColumn);
    scopeLayout->setContentsMargins(16, 16, 16, 16);
    scopeLayout->setSpacing(14);
    scopeLayout->addWidget(new Card(m_brand));
    scopeLayout->addWidget(new Card(m_period));
    scopeLayout->addWidget(new Card(m_tasks));
    scopeLayout->addStretch(1);
    m_scope->setWidget(scopeColumn);
    // Its cards' texts and amounts change after each refresh: the column follows what they need.
    scopeColumn->installEventFilter(this);

    auto* previewLayout = new QVBoxLayout(m_previewHolder);
    previewLayout->setContentsMargins(16, 16, 16, 16);
    // Without a preview m_preview stays null, which showFrame() checks, and the holder is left
    // with just its stretch.
    if (preview) {
        m_preview = new HTMLInvoicePreview;
        m_preview->setMinimumHeight(880);
        m_preview->setAccessibleName(Loc::shared().t(QStringLiteral("sheet.invoice")));
        previewLayout->addWidget(m_preview);
    }
    previewLayout->addStretch(1);

    auto* narrowLayout = new QVBoxLayout(m_narrowColumn);
    narrowLayout->setContentsMargins(0, 0, 0, 0);
    narrowLayout->setSpacing(0);
    m_narrowScroll->setWidget(m_narrowColumn);

    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    m_row->addWidget(m_scope);
    m_row->addWidget(m_previewScroll, 1);
    m_row->addWidget(m_metadataScroll);
    m_row->addWidget(m_narrowScroll, 1);
    m_metadataScroll->setFixedWidth(320);
    m_previewScroll->setWidget(m_previewHolder);
    m_metadataScroll->setWidget(m_metadata);
    // This start has to match m_wide being true, because arrange() returns early while the width
    // keeps the same layout.
    m_narrowScroll->hide();
    m_scope->setFixedWidth(scopeDesignWidth);

    // The toast has a parent but no place in a layout, so it floats over the columns and
    // placeToast() has to move it by hand.
    m_toast->setParent(this);
    m_toast->setAlignment(Qt::AlignCenter);
    m_toast->setContentsMargins(14, 8, 14, 8);
    followAppearance(m_toast, [this] {
        m_toast->setStyleSheet(
            QStringLiteral("QLabel { color: white; border-radius: 16px; background: "
                           "qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2); }")
                .arg(Theme::primary().name(), Theme::primaryDeep().name()));
    });
    m_toast->hide();

    // The state's own changes are shown directly, while the store's signals below are gathered by
    // scheduleRefresh().
    connect(m_state, &ComposerState::changed, this, &ComposerView::refresh);
    // Data that changes in the store without a reload of the composer's own.
    const auto later = [this] { scheduleRefresh(); };
    connect(&store.account(), &AccountData::invoiceTemplatesChanged, this, later);
    connect(&store.account(), &AccountData::clientsChanged, this, later);
    connect(&store.account(), &AccountData::projectsChanged, this, later);
    connect(&store.billing(), &BillingArea::unbilledEntriesChanged, this, later);
    connect(&store.billing(), &BillingArea::priorBillingErrorChanged, this, later);
    connect(&store.billing(), &BillingArea::unbilledErrorChanged, this, later);
    connect(&store.trips(), &TripArea::tripsChanged, this, later);
    connect(m_metadata, &MetadataPane::companySearchRequested, this, &ComposerView::openCompanySearch);
    connect(m_metadata, &MetadataPane::exportRequested, this, [this] {
        if (!m_exportHandler)
            return;
        // Clears the message of an earlier export, so that it can't be taken for the result of
        // this one.
        m_state->setPrintNotice(std::nullopt);
        m_exportHandler(m_state->snapshot(), [view = QPointer<ComposerView>(this)](QString notice) {
            if (!view)
                return;
            // The message is set before the scrolling, so that there is something to reveal.
            view->m_state->setPrintNotice(notice);
            view->revealActionMessage();
        });
    });
    // The start shows the composer at once, from the store's data, before it reloads.
    m_state->startUp();
}

ComposerView::~ComposerView() = default;

void ComposerView::setSaveHandler(ComposerSaveHandler handler)
{
    m_state->setSaveHandler(std::move(handler));
}

int ComposerView::scopeWidth() const
{
    return m_scope->width();
}

// The first call queues a zero timer and further calls return until it fires, so three store
// signals in a row cost one refresh.
void ComposerView::scheduleRefresh()
{
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    // A direct refresh() in the meantime clears the flag, and the timer then finds nothing left to
    // do. With `this` as context the timer is dropped if the view is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (m_refreshQueued)
            refresh();
    });
}

void ComposerView::refresh()
{
    // Cleared before the work starts, so a store change that arrives during the refresh can queue
    // another.
    m_refreshQueued = false;
    ComposerFrame frame;
    frame.composition = m_state->composition();
    frame.draft = m_state->liveDraft(frame.composition);
    frame.vat = m_state->vat(frame.composition);
    frame.currency = frame.draft.currency;
    frame.lang = Loc::currentCode();
    showFrame(frame);
}

void ComposerView::showFrame(const ComposerFrame& frame)
{
    m_brand->refresh();
    m_period->refresh();
    m_tasks->refresh(frame);
    m_metadata->refresh(frame);
    if (m_preview) {
        // With no template chosen the style stays empty, and brand and layout are worked out from
        // that empty style.
        const InvoiceTemplate* chosen = m_state->selectedTemplate();
        InvoiceRenderInputs inputs;
        inputs.draft = frame.draft;
        inputs.style = chosen ? chosen->style : std::nullopt;
        inputs.brand = styleBrand(inputs.style);
        inputs.layout = InvoiceLayouts::resolved(inputs.style);
        inputs.customHTML = inputs.style ? inputs.style->custom_template_html : std::nullopt;
        inputs.currency = frame.currency;
        inputs.metadata = m_state->pdfMetadata(frame.composition);
        m_preview->setInputs(inputs);
    }
    // The bar is set before the toast, because placeToast() measures it.
    m_saveNotice->setNotice(m_state->fields().saveNotice);
    const std::optional<QString>& toast = m_state->fields().savedToast;
    m_toast->setVisible(toast.has_value());
    if (toast) {
        m_toast->setText(*toast);
        // placeToast() centres by the toast's width, so it must first have the size of its new
        // text.
        m_toast->adjustSize();
        placeToast();
        m_toast->raise();
    }
    fitScope();
}

// Scrolls the invoice's data to the message above its buttons, laid out
// first: the data may have moved while the PDF was made.
void ComposerView::revealActionMessage()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Picks the area that holds the data at present, as arrange() moves it between the two.
    QScrollArea* column = m_wide ? m_metadataScroll : m_narrowScroll;
    column->ensureWidgetVisible(m_metadata->actionMessage());
}

// Centred at the top, below the save notice when one shows.
void ComposerView::placeToast()
{
    int top = 14;
    // isVisibleTo() also counts a bar whose window isn't shown yet. Its height comes from the
    // hints, because the layout may not have run since the bar appeared; a bar 40 pixels high puts
    // the toast at 54.
    if (m_saveNotice->isVisibleTo(this)) {
        top += m_saveNotice->hasHeightForWidth() ? m_saveNotice->heightForWidth(width())
                                                 : m_saveNotice->sizeHint().height();
    }
    m_toast->move((width() - m_toast->width()) / 2, top);
}

void ComposerView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int available = event->size().width();
    // The order matters: fitScope() reads the m_wide that arrange() sets. A width of exactly 1080
    // counts as wide.
    arrange(available >= wideWidth);
    fitScope();
    placeToast();
}

bool ComposerView::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed and goes on to the base class, so the column still lays itself
    // out.
    if (event->type() == QEvent::LayoutRequest && watched == m_scope->widget())
        fitScope();
    return QWidget::eventFilter(watched, event);
}

void ComposerView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_state->followActiveTemplate();
}

void ComposerView::arrange(bool wide)
{
    if (wide == m_wide)
        return;
    m_wide = wide;
    auto* narrowLayout = static_cast<QVBoxLayout*>(m_narrowColumn->layout());
    if (wide) {
        // removeWidget() just takes the widgets out of the layout; setWidget() then gives them
        // their new parent.
        narrowLayout->removeWidget(m_previewHolder);
        narrowLayout->removeWidget(m_metadata);
        m_previewScroll->setWidget(m_previewHolder);
        m_metadataScroll->setWidget(m_metadata);
    } else {
        // takeWidget() releases the widget without deleting it, and adding it to the narrow layout
        // gives it a parent again. Setting another widget in its place would delete it.
        m_previewScroll->takeWidget();
        m_metadataScroll->takeWidget();
        m_previewHolder->setMinimumHeight(600);
        narrowLayout->addWidget(m_previewHolder);
        narrowLayout->addWidget(m_metadata);
    }
    m_previewScroll->setVisible(wide);
    m_metadataScroll->setVisible(wide);
    m_narrowScroll->setVisible(!wide);
}

// The scope column is as wide as the design asks, or as its cards need when
// their texts are longer (German labels, large amounts), so that nothing in
// it is cut at its edge; it never takes the room the other columns need.
void ComposerView::fitScope()
{
    // At a width of 1100 the column may grow from 340 to 1100 - 320 - 320 = 460: cards that need
    // 400 get 400, cards that need 500 get 460. At 800, in the narrow layout, it starts at 288 and
    // may grow to 400.
    const int available = width();
    const int design = m_wide ? scopeDesignWidth : std::min(int(available * 0.36), narrowScopeDesignWidth);
    const int widest = m_wide ? available - m_metadataScroll->width() - widePreviewMinimum : available / 2;
    // The scroll bar's width is counted even while it is hidden, so the cards still fit when it
    // appears; the area has no horizontal bar to reach a cut edge.
    const int needed =
        m_scope->widget()->minimumSizeHint().width() + m_scope->verticalScrollBar()->sizeHint().width();
    const int fitted = std::max(design, std::min(needed, widest));
    // Runs on each layout request, so a width that already fits is left alone. The minimum is
    // compared too, because width() can lag behind the fixed width until the layout has run.
    if (m_scope->width() != fitted || m_scope->minimumWidth() != fitted)
        m_scope->setFixedWidth(fitted);
}

void ComposerView::openCompanySearch()
{
    // open() returns at once, so the sheet lives on the heap and deletes itself when closed.
    auto* sheet = new CompanySearchSheet(m_store, m_auth, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &CompanySearchSheet::clientAdded, m_state, &ComposerState::useClient);
    sheet->open();
}

#include "moc_ComposerView.cpp"
