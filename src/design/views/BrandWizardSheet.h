#pragma once

#include "design/views/RouteChoice.h"

#include <QDialog>

class AppStore;
class AuthStore;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// The invoice design sheet, opened over the invoice window once templates
// exist: "Factuurstijl" with the style in use and the two routes (at the
// template maximum the list to delete templates from instead). A route's
// pane is made anew each time it is chosen; "Terug" drops it, "Sluiten"
// closes the sheet, and a pane that saved its design closes it too.
class BrandWizardSheet : public QDialog
{
    Q_OBJECT

public:
    using Step = RouteChoice::Step;

    BrandWizardSheet(AppStore& store, AuthStore& auth, QWidget* parent = nullptr);

    Step step() const { return m_choice->step(); }
    void setStep(Step step);

    QPushButton* backButton() const { return m_back; }
    QPushButton* closeButton() const { return m_close; }
    QLabel* heroTitle() const { return m_choice->title(); }
    QLabel* heroSubtitle() const { return m_choice->subtitle(); }
    CurrentStyleCard* savedCard() const { return m_choice->card(); }
    RouteTile* uploadTile() const { return m_choice->uploadTile(); }
    RouteTile* websiteTile() const { return m_choice->websiteTile(); }
    QWidget* routePane() const { return m_choice->routePane(); }
    QWidget* tilesRow() const { return m_choice->tiles(); }
    TemplateManagementList* manageTemplatesList() const { return m_choice->manageList(); }

    static constexpr int minimumSheetWidth = 720;
    static constexpr int minimumSheetHeight = 560;

private:
    QWidget* makePickPane();

    RouteChoice* m_choice;
    QVBoxLayout* m_column;
    QPushButton* m_back;
    QPushButton* m_close;
    QScrollArea* m_pickScroll;
};
