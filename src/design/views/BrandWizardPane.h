#pragma once

#include "design/views/RouteChoice.h"

#include <QWidget>

#include <optional>

class AppStore;
class AuthStore;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class TemplateCounter;

// The design hub of the invoice window, shown while the user has no invoice
// template: what the style is now, how many of the allowed templates are
// used, and the two routes to a new design. A route's pane replaces the
// overview under a back bar, made anew each time the route is chosen; when the
// pane has saved, or the user goes back, the overview returns. Everything it
// shows follows the store's templates.
class BrandWizardPane : public QWidget
{
    Q_OBJECT

public:
    using Step = RouteChoice::Step;
    static QString toRaw(Step step);
    static std::optional<Step> stepFromRaw(const QString& raw);

    BrandWizardPane(AppStore& store, AuthStore& auth, QWidget* parent = nullptr);

    Step step() const { return m_choice->step(); }
    void setStep(Step step);

    QPushButton* backButton() const { return m_back; }
    QLabel* heroTitle() const { return m_choice->title(); }
    QLabel* heroSubtitle() const { return m_choice->subtitle(); }
    TemplateCounter* counter() const { return m_counter; }
    CurrentStyleCard* currentCard() const { return m_choice->card(); }
    RouteTile* uploadTile() const { return m_choice->uploadTile(); }
    RouteTile* websiteTile() const { return m_choice->websiteTile(); }
    QWidget* tilesRow() const { return m_choice->tiles(); }
    TemplateManagementList* manageTemplatesList() const { return m_choice->manageList(); }
    // The pane of the route shown, none on the overview.
    QWidget* routePane() const { return m_choice->routePane(); }

private:
    QWidget* makePickPane();

    AppStore& m_store;
    RouteChoice* m_choice;
    QVBoxLayout* m_column;
    QWidget* m_backBar;
    QPushButton* m_back;
    QScrollArea* m_pickScroll;
    TemplateCounter* m_counter;
};

// "3 van 5 templates gebruikt" in a capsule: warm with a check seal below
// the maximum, red with an exclamation mark from the maximum on.
class TemplateCounter : public QWidget
{
    Q_OBJECT

public:
    explicit TemplateCounter(QWidget* parent = nullptr);

    void setCount(qsizetype count);
    QLabel* label() const { return m_label; }
    bool atLimit() const { return m_atLimit; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_label;
    QWidget* m_symbol;
    qsizetype m_count = 0;
    bool m_atLimit = false;
};
