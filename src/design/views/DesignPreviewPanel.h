#pragma once

#include "design/BrandDesign.h"
#include "design/views/InvoiceInspectorSheet.h"
#include "invoices/views/HTMLInvoicePreview.h"
#include "invoices/views/InvoiceRendering.h"

#include <QPointer>
#include <QWidget>

class AppStore;
class QLabel;
class QPushButton;
class QStackedLayout;

// The live sample invoice beside a route's form, drawn in the brand being
// built. It follows the pane: a placeholder before there is anything to
// show, the pane's progress view while the homepage is read or the AI
// designs, else the invoice; "Bekijk groot" opens the sample large in the
// inspector. It keeps no state of the design itself: the pane hands it the
// current design and state after each change.
class DesignPreviewPanel : public QWidget
{
    Q_OBJECT

public:
    enum class Content { placeholder, progress, invoice };

    // What the panel reads of its pane besides the design.
    struct PaneState
    {
        // Website route: the homepage HTML has been fetched. Upload route: a
        // PDF has been picked.
        bool hasSource = false;
        // Website route: the homepage is fetched or the AI designs from it.
        // Upload route: the AI recreation of the picked invoice runs.
        bool working = false;

        bool operator==(const PaneState&) const = default;
    };

    DesignPreviewPanel(BrandDesignRules::Route route, AppStore& store, QWidget* parent = nullptr,
                       HTMLInvoicePreview::Renderer render = &InvoiceRendering::printWithPages);
    ~DesignPreviewPanel() override;

    void setDesign(const BrandDesign& design);
    void setPaneState(PaneState state);
    const BrandDesign& design() const { return m_design; }
    PaneState paneState() const { return m_state; }

    // The pane's own views for its progress and (upload route) its empty
    // state; the panel takes them over and shows them in place of its own.
    void setProgressView(QWidget* view);
    void setPlaceholderView(QWidget* view);

    // The title above the panel can be drawn by the pane (the upload pane's
    // titled column); then the panel hides its own.
    void setTitleShown(bool shown);

    static Content contentFor(BrandDesignRules::Route route, PaneState state, const BrandDesign& design);
    static QString titleFor(BrandDesignRules::Route route, const BrandDesign& design);
    // Whether "Bekijk groot" is offered.
    static bool offersEnlarge(BrandDesignRules::Route route, PaneState state, const BrandDesign& design);

    Content content() const;
    QString title() const;
    // What the invoice preview draws now.
    InvoiceRenderInputs inputs() const;

    QPushButton* enlargeButton() const { return m_enlarge; }
    // The invoice preview; null unless the invoice shows.
    HTMLInvoicePreview* invoicePreview() const { return m_preview; }
    // The open inspector; null when none is open.
    InvoiceInspectorSheet* inspector() const { return m_inspector; }

    // Opens the sample large, with the AI-made template when there is one.
    void openInspector();

signals:
    void titleChanged(const QString& title);
    void inspectorOpened(InvoiceInspectorSheet* sheet);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void placeEnlarge();
    // Puts `view` in the stack where `page` was, and `page` is then `view`.
    void replacePage(QWidget*& page, QWidget* view);

    BrandDesignRules::Route m_route;
    AppStore& m_store;
    HTMLInvoicePreview::Renderer m_render;
    BrandDesign m_design;
    PaneState m_state;
    QLabel* m_title = nullptr;
    QWidget* m_frame = nullptr;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_placeholder = nullptr;
    QWidget* m_progress = nullptr;
    QWidget* m_invoiceSlot = nullptr;
    HTMLInvoicePreview* m_preview = nullptr;
    QPushButton* m_enlarge = nullptr;
    QPointer<InvoiceInspectorSheet> m_inspector;
};
