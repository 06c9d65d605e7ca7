#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

class AppStore;
class AuthStore;
class BusySpinner;
class QLabel;
class QLineEdit;
class QPushButton;

// The one-line input that adds a task to the project on display: its text is
// the title, added with Return or the Add button. While the text has three
// characters or more, a chip after it tells how long such a task is likely
// to take, from the tracked time of tasks with similar titles.
//
// Return and Add do nothing while an add runs, so a title submitted twice in
// a row is added once. The text stays until its task is known to be stored,
// then the field is emptied; after every attempt it has the focus. A title
// that was not stored (refused, or no answer came) and is added again goes
// with the same row id, so that it cannot make a second task.
class QuickAddBar : public QWidget
{
    Q_OBJECT

public:
    QuickAddBar(AppStore& store, AuthStore& auth, QWidget* parent = nullptr);

    // The project that receives the new tasks; the typed text is dropped.
    void setProjectId(const QString& projectId);
    QString projectId() const { return m_projectId; }
    bool isAdding() const { return m_adding; }

    QLineEdit* field() const { return m_field; }
    QPushButton* addButton() const { return m_add; }
    // Hidden while there is no estimate.
    QLabel* estimateChip() const { return m_estimate; }

    // Adds the typed title when there is one and no add runs.
    void submit();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void retranslate();
    void updateState();
    QCoro::Task<void> add(QString title);

    AppStore& m_store;
    AuthStore& m_auth;
    QString m_projectId;
    bool m_adding = false;
    // The title of the last add that was not stored, and the row id it went with.
    QString m_unsavedTitle;
    QString m_unsavedId;

    QLineEdit* m_field;
    BusySpinner* m_spinner;
    QPushButton* m_add;
    QLabel* m_estimate;
};
