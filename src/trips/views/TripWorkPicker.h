#pragma once

#include "trips/TripWork.h"

#include <QAbstractButton>
#include <QFrame>
#include <QPointer>

#include <optional>

class AppStore;

class QLabel;
class QLineEdit;
class QListView;
class WorkOptionModel;

// The project or task a trip is booked on: a button showing the current
// choice that opens a popup with a search field and the list of every
// choice, a check mark at the current one. Picking a row closes the popup
// and reports the option; the picker keeps no choice of its own. A locked
// picker shows the choice as plain text and opens nothing.
class TripWorkPicker : public QAbstractButton
{
    Q_OBJECT

public:
    TripWorkPicker(AppStore& store, QWidget* parent = nullptr);

    void setChoice(const std::optional<QString>& projectId, const std::optional<QString>& taskId);
    void setLocked(bool locked);
    bool isLocked() const { return m_locked; }

    void openPopup();
    // The popup while it is open, its search field and list.
    QFrame* popup() const { return m_popup; }
    QLineEdit* searchField() const;
    QListView* list() const;

    QSize sizeHint() const override;

signals:
    void picked(const TripWork::WorkOption& option);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString choiceText() const;

    AppStore& m_store;
    std::optional<QString> m_projectId;
    std::optional<QString> m_taskId;
    bool m_locked = false;
    QPointer<QFrame> m_popup;
};
