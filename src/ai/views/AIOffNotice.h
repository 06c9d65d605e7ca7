#pragma once

#include <QAbstractButton>
#include <QWidget>

#include <functional>

class AIConsentStore;
class QLabel;

// The underlined "Allow AI" link of the notice.
class AIAllowLink : public QAbstractButton
{
    Q_OBJECT

public:
    explicit AIAllowLink(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// "AI is off": shown by the AI features while the user has not allowed AI,
// with a link that asks again through AIConsentStore::ensure(). Compact, it
// is the bare row; otherwise the row sits in a tinted card. The link is
// disabled while the question is open; `onAllowed` runs once the user
// allowed AI.
class AIOffNotice : public QWidget
{
    Q_OBJECT

public:
    AIOffNotice(bool compact, std::function<void()> onAllowed, AIConsentStore& store,
                QWidget* parent = nullptr);
    // On the application's consent store.
    AIOffNotice(bool compact, std::function<void()> onAllowed, QWidget* parent = nullptr);

    bool compact() const { return m_compact; }
    bool isAsking() const { return m_asking; }
    QLabel* title() const { return m_title; }
    QLabel* body() const { return m_body; }
    QAbstractButton* allowButton() const { return m_allow; }

private:
    void allow();

    AIConsentStore& m_store;
    std::function<void()> m_onAllowed;
    bool m_compact;
    bool m_asking = false;
    QLabel* m_title;
    QLabel* m_body;
    AIAllowLink* m_allow;
};
