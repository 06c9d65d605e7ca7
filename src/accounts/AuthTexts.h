#pragma once

#include "ui/text/TextTable.h"

#include <QList>
#include <QString>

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

// The account screens' own texts by language code.
const LanguageTables& authLocales();

// The account-screen text of `key` in the current interface language
// (Loc::shared().lang(), read at every call), else English, else the key.
// "{n}", "{total}" and "{version}" come back unfilled: use TextFill::braces.
QString AS(const QString& key);
