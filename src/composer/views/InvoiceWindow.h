#pragma once

#include "composer/ComposerSnapshot.h"

#include <QPointer>
#include <QWidget>

class AppStore;
class AuthStore;
class BrandWizardPane;
class BrandWizardSheet;
class ComposerView;
class PillButton;
class QLabel;
class QPushButton;
class QStackedWidget;

// The invoice window: a header naming the active template, and tabs for a
// new invoice (the composer) and, once a page is given, the archive of
// saved invoices. It loads the templates and the invoices when it is shown.
// Leaving the composer tab discards it: coming back starts a fresh one.
// While the user has no invoice template the design hub takes the place of
// the tabs; once templates exist, the header's templates button and the
// composer's brand card open the design sheet.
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
    // Starts again on the data of a session that began while the window was
    // open: a new composer, and the templates and invoices read anew.
    void startSession();

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    ComposerView* composer() const;
    QLabel* templateChip() const { return m_chip; }
    PillButton* composerTab() const { return m_composerTab; }
    PillButton* archiveTab() const { return m_archiveTab; }
    QPushButton* closeButton() const { return m_close; }
    QPushButton* templatesButton() const { return m_templates; }
    // The design hub while it is shown, else none.
    BrandWizardPane* designHub() const;
    // The design sheet while it is open, else none.
    BrandWizardSheet* templatesSheet() const;

    // Opens the design sheet, a fresh one on its route choice.
    void openTemplates();

    static constexpr int minimumWidth = 1080;
    static constexpr int minimumHeight = 720;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refreshHeader();
    void showHubOrTabs();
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
    QPushButton* m_templates;
    QWidget* m_tabBand;
    QStackedWidget* m_pages;
    QPointer<BrandWizardPane> m_hub;
    QPointer<BrandWizardSheet> m_sheet;
    QPointer<ComposerView> m_composer;
    QPointer<QWidget> m_archive;
};
