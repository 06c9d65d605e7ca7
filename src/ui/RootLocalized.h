#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class Loc;

// Wraps the content of a window: the content takes the interface language as
// its locale, and a change of language throws the content away and builds it
// anew, so every text, format and piece of view state starts over in the new
// language. The rebuild waits for the event loop, so a control inside the
// content may change the language from its own handler.
class RootLocalized : public QWidget
{
    Q_OBJECT

public:
    using ContentFactory = std::function<QWidget*()>;

    RootLocalized(Loc& loc, ContentFactory makeContent, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }
    // The language the current content was built for.
    QString builtLanguage() const { return m_builtLanguage; }

signals:
    void contentRebuilt(QWidget* content);

private:
    void scheduleRebuild();
    void rebuild();

    Loc& m_loc;
    ContentFactory m_makeContent;
    QPointer<QWidget> m_content;
    QString m_builtLanguage;
    bool m_rebuildScheduled = false;
};
