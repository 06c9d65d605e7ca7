/*
 * Picks the interface language, remembers it and looks up texts in it. A Loc starts with the
 * stored choice or, without one, the system's first language, and falls back to a code that has a
 * table. Later changes go through setLang(), which adopt() uses too, so both announce and store
 * the result.
 */
#include "text/Loc.h"

#include "records/UserDefaults.h"

#include <QLocale>

namespace {

const QString storedChoiceKey = QStringLiteral("ui_language");

} // namespace

Loc::Loc(QObject* parent) : QObject(parent), m_lang(currentCode()) {}

Loc& Loc::shared()
{
    static Loc instance;
    return instance;
}

void Loc::setLang(const QString& code)
{
    m_lang = code;
    emit langChanged(m_lang);
    if (tables().contains(code)) {
        UserDefaults::open().setValue(storedChoiceKey, code);
    } else if (code != u"en") {
        // setLang("xx") thus emits "xx", then "en", and stores only "en". The test against "en"
        // above ends the recursion even if the tables had no English.
        setLang(QStringLiteral("en"));
    }
}

QString Loc::t(const QString& key) const
{
    return text(key, m_lang);
}

void Loc::adopt(const std::optional<QString>& code)
{
    // An adopted language is stored by setLang() and so blocks later calls as well. A code equal
    // to m_lang stores nothing, which leaves a later call free to change it.
    if (storedChoice()) {
        return;
    }
    if (code && !code->isEmpty() && *code != m_lang) {
        setLang(*code);
    }
}

QString Loc::currentCode()
{
    return codeFor(storedChoice(), QLocale::system().uiLanguages());
}

QString Loc::codeFor(const std::optional<QString>& storedChoice, const QStringList& preferredLanguages)
{
    QString code;
    if (storedChoice) {
        code = *storedChoice;
    } else if (preferredLanguages.isEmpty()) {
        code = QStringLiteral("en");
    } else {
        // "nl-NL" becomes "nl". Only the first entry counts: for "sv-SE" followed by "de-DE" the
        // result is "en", since "sv" has no table.
        code = preferredLanguages.first().left(2);
    }
    return tables().contains(code) ? code : QStringLiteral("en");
}

QString Loc::text(const QString& key, const QString& lang)
{
    return lookUpText(tables(), key, lang);
}

QString Loc::flag(const QString& code)
{
    return flags().value(code, QStringLiteral(u"\U0001F3F3\uFE0F"));
}

const QList<Loc::Language>& Loc::supported()
{
    // These codes must match those in tables() and flags(). One listed here without a table would
    // make setLang() end at English.
    static const QList<Language> languages = {
        {QStringLiteral("en"), QStringLiteral("English")},
        {QStringLiteral("nl"), QStringLiteral("Nederlands")},
        {QStringLiteral("de"), QStringLiteral("Deutsch")},
        {QStringLiteral("fr"), QStringLiteral(u"Français")},
        {QStringLiteral("es"), QStringLiteral(u"Español")},
        {QStringLiteral("it"), QStringLiteral("Italiano")},
        {QStringLiteral("pt"), QStringLiteral(u"Português")},
        {QStringLiteral("ja"), QStringLiteral(u"日本語")},
        {QStringLiteral("th"), QStringLiteral(u"ไทย")},
    };
    return languages;
}

const QHash<QString, QString>& Loc::flags()
{
    static const QHash<QString, QString> flags = {
        {QStringLiteral("en"), QStringLiteral(u"🇬🇧")}, {QStringLiteral("nl"), QStringLiteral(u"🇳🇱")},
        {QStringLiteral("de"), QStringLiteral(u"🇩🇪")}, {QStringLiteral("fr"), QStringLiteral(u"🇫🇷")},
        {QStringLiteral("es"), QStringLiteral(u"🇪🇸")}, {QStringLiteral("it"), QStringLiteral(u"🇮🇹")},
        {QStringLiteral("pt"), QStringLiteral(u"🇵🇹")}, {QStringLiteral("ja"), QStringLiteral(u"🇯🇵")},
        {QStringLiteral("th"), QStringLiteral(u"🇹🇭")},
    };
    return flags;
}

const LanguageTables& Loc::tables()
{
    // The other languages show the English texts, with their own word for Cancel.
    static const LanguageTables tables = [] {
        const QList<std::pair<QString, QString>> cancelWords = {
            {QStringLiteral("de"), QStringLiteral("Abbrechen")},
            {QStringLiteral("fr"), QStringLiteral("Annuler")},
            {QStringLiteral("es"), QStringLiteral("Cancelar")},
            {QStringLiteral("it"), QStringLiteral("Annulla")},
            {QStringLiteral("pt"), QStringLiteral("Cancelar")},
            {QStringLiteral("ja"), QStringLiteral(u"キャンセル")},
            {QStringLiteral("th"), QStringLiteral(u"ยกเลิก")},
        };
        LanguageTables result = {{QStringLiteral("en"), en()}, {QStringLiteral("nl"), nl()}};
        for (const auto& [code, cancel] : cancelWords) {
            // This is a copy, so the Cancel word below changes this language and leaves the
            // English table alone.
            TextTable table = en();
            table.insert(QStringLiteral("common.cancel"), cancel);
            result.insert(code, table);
        }
        return result;
    }();
    return tables;
}

std::optional<QString> Loc::storedChoice()
{
    // A missing key gives an invalid QVariant. A stored empty string is valid and still counts as
    // a choice.
    const QVariant stored = UserDefaults::open().value(storedChoiceKey);
    if (!stored.isValid()) {
        return std::nullopt;
    }
    return stored.toString();
}

#include "moc_Loc.cpp"
