#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

#include <initializer_list>
#include <span>

// One text of a language's table, as written in the source.
struct TextEntry
{
    QStringView key;
    QStringView text;
};

// Texts of one language by key.
using TextTable = QHash<QString, QString>;

// Tables by two-letter language code ("en", "nl", ...).
using LanguageTables = QHash<QString, TextTable>;

struct LanguageEntries
{
    QStringView code;
    std::span<const TextEntry> entries;
};

TextTable makeTextTable(std::span<const TextEntry> entries);

LanguageTables makeLanguageTables(std::initializer_list<LanguageEntries> languages);

// The tables of the nine interface languages, in this order.
struct InterfaceLanguages
{
    std::span<const TextEntry> en, nl, de, fr, es, it, pt, ja, th;
};

LanguageTables makeLanguageTables(const InterfaceLanguages& languages);

// The one lookup rule of every text table: the language's own text, else the
// English text, else the key itself, so a missing text shows as its key.
QString lookUpText(const LanguageTables& tables, const QString& key, const QString& lang);
