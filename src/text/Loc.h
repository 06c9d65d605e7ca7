#pragma once

#include "text/TextTable.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

// The interface language: the current code as a property that notifies on every
// assignment, the stored choice under the user default "ui_language", and the
// general interface texts by dotted key ("sort.manual") in nine languages.
class Loc : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString lang READ lang WRITE setLang NOTIFY langChanged)

public:
    struct Language
    {
        QString code;
        QString label; // the language's own name
    };

    // Starts with currentCode(); creating a Loc stores nothing.
    explicit Loc(QObject* parent = nullptr);

    // The one instance of the application, made on first use.
    static Loc& shared();

    QString lang() const { return m_lang; }

    // Announces the new code first, then stores it; a code without a table is
    // replaced by "en", which is announced and stored in turn.
    void setLang(const QString& code);

    // The text of `key` in the current language.
    QString t(const QString& key) const;

    // Takes the profile's language, unless a language was stored before.
    void adopt(const std::optional<QString>& code);

    // The language for code outside views: the stored choice, else the system's
    // first preferred language; "en" when that has no table.
    static QString currentCode();

    // currentCode() for a given stored choice and list of preferred languages.
    static QString codeFor(const std::optional<QString>& storedChoice, const QStringList& preferredLanguages);

    static QString text(const QString& key, const QString& lang);

    // The flag of a language code, else the white flag.
    static QString flag(const QString& code);

    static const QList<Language>& supported();
    static const QHash<QString, QString>& flags();

    static const TextTable& en();
    static const TextTable& nl();
    static const LanguageTables& tables();

signals:
    void langChanged(const QString& lang);

private:
    static std::optional<QString> storedChoice();

    QString m_lang;
};
