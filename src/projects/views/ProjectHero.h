#pragma once

#include "projects/ProjectHeroFigures.h"
#include "projects/views/ProjectHeroParts.h"
#include "records/Project.h"

#include <QImage>
#include <QList>
#include <QWidget>

#include <array>
#include <optional>

class AppStore;
class QBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class Tag;

namespace ProjectHeroParts {
class Avatar;
class ExpandToggle;
class GradientAmount;
class Metric;
class ProgressTrack;
} // namespace ProjectHeroParts

// The card at the top of a project's column: who and what the project is
// (initials, name, an archived tag, its billing, its team and, expanded, its
// description), the money earned with what the open tasks would add, the
// time tracked, the task progress, and expanded a strip of four figures
// (time this week, open tasks, tasks due within seven days, time entries).
// Every figure follows the store whenever it changes (the money of a change
// of one task by that task alone); the header writes nothing. Its actions are signals for the host;
// the only state of its own is whether it is expanded, kept in the user
// defaults for every project.
class ProjectHero : public QWidget
{
    Q_OBJECT

public:
    explicit ProjectHero(AppStore& store, QWidget* parent = nullptr);

    void setProject(const Project& project);
    const Project& project() const { return m_project; }
    void setCompact(bool compact);
    bool isCompact() const { return m_compact; }

    bool isExpanded() const { return m_expanded; }
    // Flips the expanded form and stores it for every project.
    void setExpanded(bool expanded);

    const ProjectHeroFigures& figures() const { return m_figures; }

    // The shown texts and controls, for the keyboard and for tests.
    QLabel* nameLabel() const { return m_name; }
    QLabel* billingLabel() const { return m_billing; }
    QLabel* teamLabel() const { return m_team; }
    QLabel* descriptionLabel() const { return m_description; }
    QLabel* progressLabel() const { return m_progressText; }
    QLabel* percentLabel() const { return m_percent; }
    QLabel* pendingLabel() const { return m_pending; }
    QLabel* onInvoicesLabel() const { return m_onInvoices; }
    QLabel* trackedLabel() const { return m_tracked; }
    QString earnedText() const;
    QString initialsText() const;
    Tag* archivedTag() const { return m_archived; }
    QWidget* metricsStrip() const { return m_metrics; }
    // The value shown by metric 0 to 3 (this week, open tasks, due soon, entries).
    QString metricValue(int index) const;
    // The share and capture buttons show only once their sheets are connected.
    void setShareOffered(bool offered);
    void setCaptureOffered(bool offered);
    QPushButton* shareButton() const { return m_share; }
    QPushButton* captureButton() const { return m_capture; }
    QToolButton* moreButton() const { return m_more; }
    // The more menu as it is when opened.
    QMenu* moreMenu();
    QWidget* expandToggle() const;

    static constexpr auto expandedKey = "qelHeroExpanded";

signals:
    void shareRequested();
    void captureRequested();
    void editRequested();
    void archiveToggleRequested();
    void deleteRequested();
    // None: personal.
    void assignTeamRequested(const std::optional<QString>& teamId);
    void exportCsvRequested();
    void exportJsonRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildIdentity();
    QWidget* buildActions();
    QWidget* buildFigure();
    QWidget* buildProgress();
    QWidget* buildMetrics();
    void fillMenu();
    void arrangeMetrics();
    void applyLayout();
    // Works out the figures and shows them.
    void refresh();
    // The names assistive tools read for the parts, in the interface language.
    void nameParts();

    AppStore& m_store;
    Project m_project;
    ProjectHeroFigures m_figures;
    ProjectHeroMoney m_money;
    // The card's shadow and surface at the smallest size that holds its
    // corners, with the colours it was drawn in; the paint stretches its
    // middle rows and columns to the card's size.
    struct CardFrame
    {
        QImage image;
        QList<QRgb> look;
    };
    CardFrame m_frame;
    std::optional<ProjectHeroParts::FigureStyle> m_percentStyle;
    bool m_compact = false;
    bool m_expanded = false;

    QBoxLayout* m_column = nullptr;
    QBoxLayout* m_identityRow = nullptr;
    QBoxLayout* m_identityTop = nullptr;
    ProjectHeroParts::Avatar* m_avatar = nullptr;
    QLabel* m_name = nullptr;
    Tag* m_archived = nullptr;
    QLabel* m_billingIcon = nullptr;
    QLabel* m_billing = nullptr;
    QLabel* m_teamIcon = nullptr;
    QLabel* m_team = nullptr;
    QLabel* m_description = nullptr;
    QWidget* m_actions = nullptr;
    QPushButton* m_share = nullptr;
    QPushButton* m_capture = nullptr;
    QToolButton* m_more = nullptr;
    QMenu* m_menu = nullptr;
    ProjectHeroParts::ExpandToggle* m_expand = nullptr;
    QLabel* m_earnedCaption = nullptr;
    ProjectHeroParts::GradientAmount* m_earned = nullptr;
    QLabel* m_pending = nullptr;
    QLabel* m_onInvoices = nullptr;
    QLabel* m_tracked = nullptr;
    QLabel* m_trackedCaption = nullptr;
    QLabel* m_progressText = nullptr;
    QLabel* m_percent = nullptr;
    ProjectHeroParts::ProgressTrack* m_track = nullptr;
    QWidget* m_metrics = nullptr;
    QList<ProjectHeroParts::Metric*> m_metricViews;
    QList<QWidget*> m_metricLines;
};
