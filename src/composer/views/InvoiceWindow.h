#pragma once

#include "composer/ComposerSnapshot.h"

#include <QPointer>
#include <QWidget>

class AppStore;
class AuthStore;
class ComposerView;
class PillButton;
class QLabel;
class QPushButton;
class QStackedWidget;

// The invoice window: a header naming the active template, and tabs for a
// new invoice (the composer) and, once a page is given, the archive of
// saved invoices. It loads the templates and the invoices when it is shown.
// Leaving the composer tab discards it: coming back starts a fresh one.
class InvoiceWindow : public QWidget
{
    Q_OBJECT

public:
    enum class Mode { composer, archive };

    // `preview`: whether the composers show the live preview.
    InvoiceWindow(AppStore& store, AuthStore& auth, QWidget* parent = nullptr, bool preview = true);
    ~InvoiceWindow() override;

    // The archive of saved invoices; its tab shows only once a page is set.
    void setArchivePage(QWidget* page);
    void setSaveHandler(ComposerSaveHandler handler);
    void setExportHandler(ComposerExportHandler handler);

    // A new composer in place of the one shown, for a new request to invoice.
    void startFresh();

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    ComposerView* composer() const;
    QLabel* templateChip() const { return m_chip; }
    PillButton* composerTab() const { return m_composerTab; }
    PillButton* archiveTab() const { return m_archiveTab; }
    QPushButton* closeButton() const { return m_close; }

    static constexpr int minimumWidth = 1080;
    static constexpr int minimumHeight = 720;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshHeader();
    void makeComposer();
    QCoro::Task<void> load();

    AppStore& m_store;
    AuthStore& m_auth;
    Mode m_mode = Mode::composer;
    bool m_previewShown;
    ComposerSaveHandler m_saveHandler;
    ComposerExportHandler m_exportHandler;
    QWidget* m_chipBox;
    QLabel* m_chipDot;
    QLabel* m_chip;
    PillButton* m_composerTab;
    PillButton* m_archiveTab;
    QPushButton* m_close;
    QStackedWidget* m_pages;
    QPointer<ComposerView> m_composer;
    QPointer<QWidget> m_archive;
};
