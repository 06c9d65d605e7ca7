/*
 * Turns arrays of key and text views into hashed tables, one per language, and answers lookups in
 * them. The nine-language overload only pairs each member with its code and hands the list to the
 * general one.
 */
#include "text/TextTable.h"

TextTable makeTextTable(std::span<const TextEntry> entries)
{
    TextTable table;
    table.reserve(qsizetype(entries.size()));
    for (const TextEntry& entry : entries) {
        // Both views are copied into strings, so the table does not depend on the entries
        // afterwards. When a key occurs twice, the later entry replaces the earlier one.
        table.insert(entry.key.toString(), entry.text.toString());
    }
    return table;
}

LanguageTables makeLanguageTables(std::initializer_list<LanguageEntries> languages)
{
    LanguageTables tables;
    for (const LanguageEntries& language : languages) {
        tables.insert(language.code.toString(), makeTextTable(language.entries));
    }
    return tables;
}

LanguageTables makeLanguageTables(const InterfaceLanguages& languages)
{
    return makeLanguageTables({
        {u"en", languages.en},
        {u"nl", languages.nl},
        {u"de", languages.de},
        {u"fr", languages.fr},
        {u"es", languages.es},
        {u"it", languages.it},
        {u"pt", languages.pt},
        {u"ja", languages.ja},
        {u"th", languages.th},
    });
}

QString lookUpText(const LanguageTables& tables, const QString& key, const QString& lang)
{
    // The code must match exactly: "nl-BE" does not find "nl" and goes on to English.
    const auto language = tables.constFind(lang);
    if (language != tables.cend()) {
        const auto text = language->constFind(key);
        // Presence decides, not content: an entry with an empty text is returned as it is.
        if (text != language->cend()) {
            return *text;
        }
    }
    const auto english = tables.constFind(QStringLiteral("en"));
    if (english != tables.cend()) {
        const auto text = english->constFind(key);
        if (text != english->cend()) {
            return *text;
        }
    }
    return key;
}
