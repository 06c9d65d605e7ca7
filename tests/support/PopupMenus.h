#pragma once

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <functional>

// Opens a popup menu with `open` and chooses its entry titled `title` (or,
// when none is, closes it); returns the titles the menu offered.
//
// The menu is looked for as long as `open` runs, and nothing is left behind
// when none opens: a check queued once would outlive this call and write into
// its ended frame. A second menu that `open` shows after the first fails the
// test and is closed.
inline QStringList chooseInPopup(const std::function<void()>& open, const QString& title)
{
    QStringList offered;
    bool answered = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        if (answered) {
            menu->close();
            QTest::qFail("a second menu opened", __FILE__, __LINE__);
            return;
        }
        answered = true;
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            offered.append(action->text());
            if (action->text() == title)
                chosen = action;
        }
        menu->close();
        if (chosen)
            chosen->trigger();
    });
    poll.start();
    open();
    return offered;
}
