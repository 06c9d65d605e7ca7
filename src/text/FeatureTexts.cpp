/*
 * Joins each feature's text tables to the shared lookup, so that callers need only a key and a
 * language code. The wrappers keep no state and differ only in the tables they pass to lookUpText.
 * authLangs stands apart: it turns the languages known to Loc into the list that the account
 * screens offer, and keeps that list after the first call.
 */
#include "text/FeatureTexts.h"

#include "text/Loc.h"

// The function and its tables must stay paired, here and in the wrappers below. All the tables
// share one type, so a mix-up would still compile, and a key the wrong tables lack would be shown
// to the user as the text itself.
QString composerText(const QString& key, const QString& lang)
{
    return lookUpText(composerLocales(), key, lang);
}

QString consentText(const QString& key, const QString& lang)
{
    return lookUpText(consentLocales(), key, lang);
}

QString amountCheckText(const QString& key, const QString& lang)
{
    return lookUpText(amountCheckLocales(), key, lang);
}

QString signInMessageText(const QString& key, const QString& lang)
{
    return lookUpText(signInMessageLocales(), key, lang);
}

QString invoiceArchiveText(const QString& key, const QString& lang)
{
    return lookUpText(invoiceArchiveLocales(), key, lang);
}

QString invoiceRenderText(const QString& key, const QString& lang)
{
    return lookUpText(invoiceRenderLocales(), key, lang);
}

QString settingsText(const QString& key, const QString& lang)
{
    return lookUpText(settingsLocales(), key, lang);
}

QString calendarImportText(const QString& key, const QString& lang)
{
    return lookUpText(calendarImportLocales(), key, lang);
}

QString weeklyRecapText(const QString& key, const QString& lang)
{
    return lookUpText(weeklyRecapLocales(), key, lang);
}

QString summaryPhraseText(const QString& key, const QString& lang)
{
    return lookUpText(summaryPhraseLocales(), key, lang);
}

QString teamWorkText(const QString& key, const QString& lang)
{
    return lookUpText(teamWorkLocales(), key, lang);
}

QString timerText(const QString& key, const QString& lang)
{
    return lookUpText(timerLocales(), key, lang);
}

QString hotkeyText(const QString& key, const QString& lang)
{
    return lookUpText(hotkeyLocales(), key, lang);
}

QString menuBarText(const QString& key, const QString& lang)
{
    return lookUpText(menuBarLocales(), key, lang);
}

QString authScreenText(const QString& key, const QString& lang)
{
    return lookUpText(authScreenLocales(), key, lang);
}

QString teamInviteText(const QString& key, const QString& lang)
{
    return lookUpText(teamInviteLocales(), key, lang);
}

QString teamScreenText(const QString& key, const QString& lang)
{
    return lookUpText(teamScreenLocales(), key, lang);
}

// Keeps the order of Loc::supported(), and puts each language's label in the native field. The
// fields are filled by position, so reordering the members of AuthLang would silently swap
// strings.
const QList<AuthLang>& authLangs()
{
    // The lambda runs once, when the static is initialised, which lets the list be filled in a
    // loop and still be const. Later calls return the same list without asking Loc again.
    static const QList<AuthLang> languages = [] {
        QList<AuthLang> list;
        for (const Loc::Language& language : Loc::supported())
            list.append({language.code, language.label, Loc::flag(language.code)});
        return list;
    }();
    return languages;
}

// The tables hold English alone, so lang does not change the result: "nl" and "en" give the same
// text.
QString sessionText(const QString& key, const QString& lang)
{
    return lookUpText(sessionLocales(), key, lang);
}
