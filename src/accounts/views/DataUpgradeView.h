#pragma once

#include <QWidget>

#include <optional>

class QLabel;
class QProgressBar;

// The window shown while the local backend upgrades the data file of an
// earlier release, before anyone can sign in: on the splash's colours, what
// happens and how far it is (a moving bar until the share done is known).
class DataUpgradeView : public QWidget
{
    Q_OBJECT

public:
    explicit DataUpgradeView(QWidget* parent = nullptr);

    // The share done, 0 to 1; none while it is not known.
    void setDone(std::optional<double> done);

    QProgressBar* progressBar() const { return m_bar; }
    QLabel* doneLabel() const { return m_done; }

signals:
    // The user closed the window.
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QProgressBar* m_bar;
    QLabel* m_done;
};
