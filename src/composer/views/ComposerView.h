#pragma once

#include "composer/ComposerSnapshot.h"

#include <QWidget>

class AppStore;
class AuthStore;
class BrandCard;
class ComposerState;
class HTMLInvoicePreview;
class MetadataPane;
class PeriodCard;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QSplitter;
class SaveNoticeBar;
class TaskTreeCard;
struct ComposerFrame;

// The invoice composer: the scope column (brand, period, tasks), the live
// preview and the invoice's data with its actions. Below 1080 pixels of
// width the preview and the data share one scrolling column.
class ComposerView : public QWidget
{
    Q_OBJECT

public:
    // `preview` draws the live preview; tests and benchmarks may leave it out.
    ComposerView(AppStore& store, AuthStore& auth, bool preview = true, QWidget* parent = nullptr);
    ~ComposerView() override;

    ComposerState& state() const { return *m_state; }
    // What "Save as draft" and "Save and mark sent" run; the lead's save step.
    void setSaveHandler(ComposerSaveHandler handler);
    // What "Download PDF only" runs with the composer's values.
    void setExportHandler(ComposerExportHandler handler) { m_exportHandler = std::move(handler); }

    static constexpr int wideWidth = 1080;
    // The scope column's width when its cards fit in it: beside the other
    // two columns, and beside the stacked column below wideWidth.
    static constexpr int scopeDesignWidth = 340;
    static constexpr int narrowScopeDesignWidth = 320;
    // What a wide composer leaves the preview at least when the scope column grows.
    static constexpr int widePreviewMinimum = 320;
    bool isWide() const { return m_wide; }
    int scopeWidth() const;

    BrandCard* brandCard() const { return m_brand; }
    PeriodCard* periodCard() const { return m_period; }
    TaskTreeCard* taskCard() const { return m_tasks; }
    MetadataPane* metadataPane() const { return m_metadata; }
    HTMLInvoicePreview* preview() const { return m_preview; }
    QLabel* toast() const { return m_toast; }
    SaveNoticeBar* saveNotice() const { return m_saveNotice; }

    // Computes the composition once and shows it in every pane.
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scheduleRefresh();
    void arrange(bool wide);
    void fitScope();
    void openCompanySearch();
    void showFrame(const ComposerFrame& frame);
    void placeToast();
    void revealActionMessage();

    AppStore& m_store;
    AuthStore& m_auth;
    ComposerState* m_state;
    ComposerExportHandler m_exportHandler;
    BrandCard* m_brand;
    PeriodCard* m_period;
    TaskTreeCard* m_tasks;
    MetadataPane* m_metadata;
    HTMLInvoicePreview* m_preview = nullptr;
    QWidget* m_previewHolder;
    QScrollArea* m_scope;
    QScrollArea* m_previewScroll;
    QScrollArea* m_metadataScroll;
    QWidget* m_narrowColumn;
    QScrollArea* m_narrowScroll;
    QLabel* m_toast;
    SaveNoticeBar* m_saveNotice;
    QHBoxLayout* m_row;
    bool m_wide = true;
    bool m_refreshQueued = false;
};
