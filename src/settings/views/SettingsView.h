#pragma once

#include "platform/icons/Symbols.h"
#include "settings/SettingsDraft.h"

#include <QCoro/QCoroTask>
#include <QDialog>

class AIConsentStore;
class AIProviderStore;
class AppStore;
class AuthStore;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The settings window: profile, billing defaults, travel, language,
// calendars, speech, appearance, AI consent and provider, project
// maintenance and the account, with one save for the profile, travel and
// language values. Appearance, speech, calendars and the AI cards take
// effect the moment they change.
class SettingsView : public QDialog
{
    Q_OBJECT

public:
    SettingsView(AppStore& store, AuthStore& auth, AIProviderStore& ai, AIConsentStore& consent,
                 QWidget* parent = nullptr);

    const SettingsDraft& draft() const { return m_draft; }
    QPushButton* saveButton() const { return m_save; }
    // The line beside the save button: "Saved", or which write failed.
    QString saveMessage() const;
    bool saving() const { return m_saving; }

    // "Vornelo 0.1.0 (12)".
    static QString appVersionString();

private:
    void build();
    QWidget* card(const QString& title, SymbolName symbol, QWidget* content);
    QWidget* profileCard();
    QWidget* billingCard();
    QWidget* travelCard();
    QWidget* languageCard();
    QWidget* calendarsCard();
    QWidget* speechCard();
    QWidget* appearanceCard();
    QWidget* maintenanceCard();
    QWidget* saveBar();
    void refreshSaveButton();
    void showCalendarSources();
    QCoro::Task<void> save();
    QCoro::Task<void> archiveIdle();

    AppStore& m_store;
    AuthStore& m_auth;
    SettingsDraft m_draft;
    bool m_saving = false;
    QPushButton* m_save = nullptr;
    QLabel* m_saveMessage = nullptr;
    class MoneyField* m_travelRate = nullptr;
    QVBoxLayout* m_sourceList = nullptr;
    QWidget* m_body = nullptr;
    QString m_message;
    bool m_messageIsFailure = false;
};
