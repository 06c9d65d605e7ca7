#pragma once

#include "text/FeatureTexts.h"
#include "ui/LanguagePopover.h"

#include <QAbstractButton>
#include <QPointer>

class AppStore;
class AuthStore;

// The capsule at the top of the account screens that shows the interface
// language by flag and own name and opens a list of the nine languages.
// Picking one switches the whole application's language, remembers it on
// this machine and, while someone is signed in, in their profile row.
class LanguagePill : public QAbstractButton
{
    Q_OBJECT

public:
    LanguagePill(AuthStore& auth, AppStore& store, QWidget* parent = nullptr);

    // The language shown: the current one, or English for a code that has none.
    AuthLang shownLanguage() const;

    // The open popover, else null.
    LanguagePopover* popover() const { return m_popover; }
    void openPopover();

    // Applies a language choice as a click on its row does.
    void pick(const QString& code);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QMargins shadowRoom() const;

    QPointer<AuthStore> m_auth;
    QPointer<AppStore> m_store;
    QPointer<LanguagePopover> m_popover;
};
