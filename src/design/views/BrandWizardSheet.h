#pragma once

#include <QDialog>
#include <QPointer>

class AppStore;
class AuthStore;
class CurrentStyleCard;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class RouteTile;
class TemplateManagementList;

// The invoice design sheet, opened over the invoice window once templates
// exist: "Factuurstijl" with the style in use and the two routes (at the
// template maximum the list to delete templates from instead). A route's
// pane is made anew each time it is chosen; "Terug" drops it, "Sluiten"
// closes the sheet, and a pane that saved its design closes it too.
class BrandWizardSheet : public QDialog
{
    Q_OBJECT

public:
    enum class Step { pick, upload, website };

    BrandWizardSheet(AppStore& store, AuthStore& auth, QWidget* parent = nullptr);

    Step step() const { return m_step; }
    void setStep(Step step);

    QPushButton* backButton() const { return m_back; }
    QPushButton* closeButton() const { return m_close; }
    QLabel* heroTitle() const { return m_title; }
    QLabel* heroSubtitle() const { return m_subtitle; }
    CurrentStyleCard* savedCard() const { return m_card; }
    RouteTile* uploadTile() const { return m_uploadTile; }
    RouteTile* websiteTile() const { return m_websiteTile; }
    QWidget* routePane() const { return m_routePane; }
    QWidget* tilesRow() const { return m_tiles; }
    TemplateManagementList* manageTemplatesList() const { return m_manageList; }

    static constexpr int minimumSheetWidth = 720;
    static constexpr int minimumSheetHeight = 560;

private:
    QWidget* makePickPane();
    void refresh();

    AppStore& m_store;
    AuthStore& m_auth;
    Step m_step = Step::pick;
    QVBoxLayout* m_column;
    QPushButton* m_back;
    QPushButton* m_close;
    QScrollArea* m_pickScroll;
    QLabel* m_title;
    QLabel* m_subtitle;
    CurrentStyleCard* m_card;
    RouteTile* m_uploadTile;
    RouteTile* m_websiteTile;
    QWidget* m_tiles;
    TemplateManagementList* m_manageList;
    QPointer<QWidget> m_routePane;
};
