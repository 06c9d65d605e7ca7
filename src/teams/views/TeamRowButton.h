#pragma once

#include <QAbstractButton>

// One row of the teams card: the team's avatar, its name with its member and
// project counts, and a check mark when it is the picked team (an arrow
// otherwise). Clicking it, or Space while it has focus, picks the team.
class TeamRowButton : public QAbstractButton
{
    Q_OBJECT

public:
    TeamRowButton(const QString& teamId, const QString& name, const QString& counts, bool selected,
                  QWidget* parent = nullptr);

    QString teamId() const { return m_teamId; }
    QString counts() const { return m_counts; }
    bool isSelectedRow() const { return m_selected; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_teamId;
    QString m_counts;
    bool m_selected;
};
