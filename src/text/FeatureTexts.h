#pragma once

#include "text/TextTable.h"

#include <QList>
#include <QString>

// The texts that features keep in tables of their own, keyed by camel-case
// names ("invoiceCreateBtn", "aiConsentAllow"), each in the nine interface
// languages. Every table is read the same way: `<table>Text(key, lang)` gives
// the text as stored by the rule of lookUpText (the language, else English,
// else the key), with its placeholders unfilled; fill them with TextFill
// (TextFill.h). Features pass the language as Loc::currentCode(); the account
// screens pass Loc::shared().lang(), which their language pill sets.

// The invoice window and its composer. Placeholders: "{name}".
QString composerText(const QString& key, const QString& lang);
const LanguageTables& composerLocales();

// The AI consent dialog and notices, the AI settings card and the account card
// with account deletion. No placeholders.
QString consentText(const QString& key, const QString& lang);
const LanguageTables& consentLocales();

// Checks of typed rates, prices and numbers, and the note on a task with its
// own price. Placeholders: "{section}".
QString amountCheckText(const QString& key, const QString& lang);
const LanguageTables& amountCheckLocales();

// Why a sign-in or a confirmation mail failed, and the resend-confirmation
// button. Placeholders: "{n}".
QString signInMessageText(const QString& key, const QString& lang);
const LanguageTables& signInMessageLocales();

// The made-with footer of an invoice and the invoice archive. Placeholders: "{name}".
QString invoiceArchiveText(const QString& key, const QString& lang);
const LanguageTables& invoiceArchiveLocales();

// The live invoice preview: its waiting text and accessible names. No placeholders.
QString invoiceRenderText(const QString& key, const QString& lang);
const LanguageTables& invoiceRenderLocales();

// The task choice of the calendar import and what kept events out of a day.
// Placeholders: "%@", "%ld".
QString calendarImportText(const QString& key, const QString& lang);
const LanguageTables& calendarImportLocales();

// The settings window's save failures, travel card, speech note and calendar
// files, in English and Dutch. Placeholders: "{capture}", "{meeting}".
QString settingsText(const QString& key, const QString& lang);
const LanguageTables& settingsLocales();

// The sample invoice of the invoice designer's upload route, in English and
// Dutch. No placeholders.
QString designSampleText(const QString& key, const QString& lang);
const LanguageTables& designSampleLocales();

// The weekly recap, its menu entry and its copy button. No placeholders.
QString weeklyRecapText(const QString& key, const QString& lang);
const LanguageTables& weeklyRecapLocales();

// The fixed stand-up and weekly recap texts and their parts: line labels,
// duration units, list words, sentences. Placeholders: "{d}", "{s}", "{n}",
// "{c}", "{x}". The separators keep their leading and trailing blanks.
QString summaryPhraseText(const QString& key, const QString& lang);
const LanguageTables& summaryPhraseLocales();

// The running timer's stop-and-done button. No placeholders.
QString timerText(const QString& key, const QString& lang);
const LanguageTables& timerLocales();

// Whether the system-wide Ctrl+Alt+Space works here, as the About sheet says it.
// No placeholders.
QString hotkeyText(const QString& key, const QString& lang);
const LanguageTables& hotkeyLocales();

// The main window's menu bar: the titles of its menus and its quit entry, each
// with "&" before the letter that opens it from the keyboard. No placeholders.
QString menuBarText(const QString& key, const QString& lang);
const LanguageTables& menuBarLocales();

// The splash, sign-in, sign-up and language screens, the data upgrade and the
// update notice shown before sign-in. Placeholders: "{n}", "{total}",
// "{version}", "{reason}". Only English and Dutch have "rememberMe"; the
// other languages show it in English.
QString authScreenText(const QString& key, const QString& lang);
const LanguageTables& authScreenLocales();

// A team at work: whose timer runs, a refused write, a membership that
// ended, a text changed meanwhile. Placeholders: "{name}", "{task}",
// "{team}", "{field}".
QString teamWorkText(const QString& key, const QString& lang);
const LanguageTables& teamWorkLocales();

// Team invitations. Placeholders: "{email}".
QString teamInviteText(const QString& key, const QString& lang);
const LanguageTables& teamInviteLocales();

// The teams sheet with its invitations, the team activity dashboard and the
// project chart card. English and Dutch; the dashboard and the heatmap read
// the same in every language. Placeholders: printf style ("%lld", "%@") and
// "{team}", "{role}".
QString teamScreenText(const QString& key, const QString& lang);
const LanguageTables& teamScreenLocales();

// A language that the account screens offer.
struct AuthLang
{
    QString code;   // two-letter code, as stored in the interface language
    QString native; // the language's name in that language
    QString flag;   // a flag emoji

    bool operator==(const AuthLang&) const = default;
};

// The nine languages of the account screens, in the order they are offered.
const QList<AuthLang>& authLangs();

// Coding-session tracking: the task rows it writes for logged work and its
// screens (the sessions page, the tracking sheet, the review sheet), in
// English only. Placeholders: "{id}", "{n}", "{count}", "{path}", "{range}",
// "{name}", "{time}", "{total}".
QString sessionText(const QString& key, const QString& lang);
const LanguageTables& sessionLocales();
