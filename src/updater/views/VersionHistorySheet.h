#pragma once

#include <QDialog>
#include <QPointer>
#include <qcorotask.h>

class QVBoxLayout;
class Updater;

// Every published release with its notes, newest first, marking the running
// release and the newer ones. It lists the updater's history and fetches the
// manifest itself when it opens with nothing to list.
class VersionHistorySheet : public QDialog
{
    Q_OBJECT

public:
    VersionHistorySheet(Updater& updater, QWidget* parent = nullptr);

    // The cards shown, top to bottom: "Versie 1.2 · build 120 · BESCHIKBAAR".
    QStringList cardSummaries() const;
    bool showsEmptyCard() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> loadIfEmpty();
    void redraw();

    QPointer<Updater> m_updater;
    QVBoxLayout* m_cards = nullptr;
    QWidget* m_empty = nullptr;
    QStringList m_summaries;
    bool m_loaded = false;
};
