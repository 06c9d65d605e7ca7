#pragma once

#include <QCoro/QCoroTask>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <optional>

class AIConsentStore;
class AIProviderStore;
class QVBoxLayout;

// The AI consent switch with its sentence and privacy link.
class AIConsentCard : public QWidget
{
    Q_OBJECT

public:
    explicit AIConsentCard(AIConsentStore& consent, QWidget* parent = nullptr);

private:
    void redraw();
    QCoro::Task<void> change(bool on);

    AIConsentStore& m_consent;
    QVBoxLayout* m_column;
};

// The AI provider card: the backend that serves requests now, the six
// choices, and the panel of the chosen one (the `claude` tool's status and
// path, the cloud service, or an own key kept in the keyring with its model,
// and a word when the keyring would not give that key).
// Every change is stored at once by the provider store.
class AIProviderCard : public QWidget
{
    Q_OBJECT

public:
    explicit AIProviderCard(AIProviderStore& ai, QWidget* parent = nullptr);

    const std::optional<QString>& detectedCLIVersion() const { return m_detectedVersion; }

private:
    void redraw();
    // The backend that serves requests now, drawn anew without the rest.
    void redrawSummary();
    void followKey();
    // The key of the chosen own-key provider; empty for the other choices.
    QString shownProviderKey() const;
    // The keyring could not be asked for the chosen own-key provider's key
    // (locked, its unlock declined, none running), and none was typed since.
    bool chosenKeyUnreadable() const;
    QWidget* summary();
    QWidget* providerRows();
    QWidget* detailPanel();
    QWidget* cliPanel();
    QWidget* cloudPanel();
    QWidget* keyPanel(int provider);
    // The own-key panel's word on a stored key that could not be read.
    QWidget* unreadableKeyNote();
    void pickCustomCLIPath();
    QCoro::Task<void> detectVersion();

    AIProviderStore& m_ai;
    QVBoxLayout* m_column;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_summaryColumn = nullptr;
    QWidget* m_summary = nullptr;
    // The key field of the own-key panel, while one is shown.
    QPointer<QLineEdit> m_keyField;
    // Its word that the stored key could not be read, shown while that holds.
    QPointer<QWidget> m_keyUnreadable;
    std::optional<QString> m_detectedVersion;
    bool m_detecting = false;
};
