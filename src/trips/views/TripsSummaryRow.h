#pragma once

#include <QAbstractButton>

class AppStore;

// The one-line card of a project's trips in the project column: how far the
// user travelled for the project in how many finished trips and what travel
// is still to invoice. The whole card is one button: it opens the project's
// trips (opened()) or, while the project has no finished trip, offers to add
// one (addRequested()).
class TripsSummaryRow : public QAbstractButton
{
    Q_OBJECT

public:
    TripsSummaryRow(AppStore& store, QWidget* parent = nullptr);

    void setProjectId(const QString& projectId);
    bool isEmpty() const { return m_empty; }
    QString title() const { return m_title; }
    QString detail() const { return m_detail; }

    QSize sizeHint() const override;

signals:
    void opened();
    void addRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    AppStore& m_store;
    QString m_projectId;
    bool m_empty = true;
    QString m_title;
    QString m_detail;
};
