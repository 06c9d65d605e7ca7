#pragma once

#include "ui/text/TextTable.h"

#include <QHash>
#include <QString>

// Texts that features keep in tables of their own, keyed by camel-case names
// ("invoiceCreateBtn", "aiConsentAllow"), each in nine languages with the
// lookup rule of lookUpText. Pass the language as Loc::currentCode().

// The invoice window and its composer; fills "{name}" placeholders from `values`.
QString composerText(const QString& key, const QString& lang, const QHash<QString, QString>& values = {});

// The AI consent dialog and notices, the AI settings card and account deletion.
QString consentText(const QString& key, const QString& lang);

// Typed-amount checks, the own-price note, sign-in errors and the resend button.
// "{section}" and "{n}" come back unfilled: use TextFill::braces.
QString mac3aText(const QString& key, const QString& lang);

// Invoice footer, archive dialogs, calendar task choice, weekly recap, copy and
// stop-and-done. "%@" comes back unfilled: use TextFill::printfStyle.
QString mac3bText(const QString& key, const QString& lang);

const LanguageTables& composerLocales();
const LanguageTables& consentLocales();
const LanguageTables& mac3aLocales();
const LanguageTables& mac3bLocales();
