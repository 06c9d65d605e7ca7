#pragma once

#include "records/TaskItem.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class AppStore;
class AuthStore;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QELSegmentedPicker;

// The floating window's quick task composer: a title, a project and a
// priority, added as a new task at the front of its project's list and, on
// request, started at once. It ends through dismissed(): from its close
// button with the chosen project, or after a successful save with the
// project it saved into. A failed save keeps everything typed.
class WidgetComposer : public QWidget
{
    Q_OBJECT

public:
    WidgetComposer(AppStore& store, AuthStore& auth, std::optional<QString> initialProjectId,
                   QWidget* parent = nullptr);

    const std::optional<QString>& projectId() const { return m_projectId; }
    void setProjectId(std::optional<QString> projectId);
    bool isSaving() const { return m_saving; }
    // The name on the project menu's face: the chosen project's, else "Pick a project".
    QString projectName() const;
    // The duration hint shown under the title; empty when none is shown.
    QString estimateText() const;

    QLineEdit* titleField() const { return m_title; }

    // Adds the task, then starts its timer when `startTimer` is true.
    void save(bool startTimer);

signals:
    void dismissed(std::optional<QString> projectId);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void showProjectMenu();
    void setSaving(bool saving);
    static QCoro::Task<void> insertTask(QPointer<WidgetComposer> self, AppStore& store, AuthStore& auth,
                                        QString projectId, QString title, TaskPriority priority,
                                        bool startTimer);

    AppStore& m_store;
    AuthStore& m_auth;
    std::optional<QString> m_projectId;
    bool m_saving = false;

    QAbstractButton* m_projectFace;
    QLineEdit* m_title;
    QLabel* m_estimate;
    QELSegmentedPicker* m_priority;
    QPushButton* m_add;
    QPushButton* m_addAndStart;
};
