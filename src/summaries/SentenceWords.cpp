#include "summaries/SentenceWords.h"

#include <QFile>
#include <QHash>
#include <QLocale>
#include <QLoggingCategory>
#include <QMutex>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <hunspell.hxx>
#include <map>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace WorkSummary {

namespace {

Q_LOGGING_CATEGORY(lcSentenceWords, "com.ostrivagen.vornelo.summaries")

const QString dictionaryFolder = u"/usr/share/hunspell/"_s;

// Debian's dictionaries of the languages whose capitals tell names apart,
// each language's variants together: a word any of them knows is ordinary.
const QHash<QString, QStringList>& dictionaryNames()
{
    static const QHash<QString, QStringList> names = {
        {u"en"_s, {u"en_US"_s, u"en_GB"_s}},
        {u"nl"_s, {u"nl"_s}},
        {u"fr"_s, {u"fr"_s}},
        {u"es"_s, {u"es_ES"_s}},
        {u"it"_s, {u"it_IT"_s}},
        {u"pt"_s, {u"pt_PT"_s, u"pt_BR"_s}},
    };
    return names;
}

const QHash<QString, QLocale::Language>& localeLanguages()
{
    static const QHash<QString, QLocale::Language> languages = {
        {u"en"_s, QLocale::English}, {u"nl"_s, QLocale::Dutch},   {u"fr"_s, QLocale::French},
        {u"es"_s, QLocale::Spanish}, {u"it"_s, QLocale::Italian}, {u"pt"_s, QLocale::Portuguese},
    };
    return languages;
}

// The weekdays and months as the language writes them, long and short, lower case.
QSet<QString> calendarWords(const QLocale& locale)
{
    QSet<QString> words;
    for (const QLocale::FormatType format : {QLocale::LongFormat, QLocale::ShortFormat}) {
        for (int day = 1; day <= 7; ++day) {
            words.insert(locale.dayName(day, format).toLower());
            words.insert(locale.standaloneDayName(day, format).toLower());
        }
        for (int month = 1; month <= 12; ++month) {
            words.insert(locale.monthName(month, format).toLower());
            words.insert(locale.standaloneMonthName(month, format).toLower());
        }
    }
    return words;
}

// One language's judge: its calendar words and its installed dictionaries,
// read at the first question. Hunspell keeps state while it checks a word,
// so one lock serialises the questions.
class LanguageWords
{
public:
    explicit LanguageWords(const QString& code)
        : m_calendarWords(calendarWords(QLocale(localeLanguages().value(code))))
    {
        for (const QString& name : dictionaryNames().value(code)) {
            const QString aff = dictionaryFolder + name + u".aff"_s;
            const QString dic = dictionaryFolder + name + u".dic"_s;
            if (!QFile::exists(aff) || !QFile::exists(dic))
                continue;
            auto dictionary = std::make_unique<Hunspell>(QFile::encodeName(aff).constData(),
                                                         QFile::encodeName(dic).constData());
            if (dictionary->get_dict_encoding() != "UTF-8") {
                qCWarning(lcSentenceWords) << "Spelling dictionary" << name << "is not UTF-8; not used";
                continue;
            }
            m_dictionaries.push_back(std::move(dictionary));
        }
        if (m_dictionaries.empty())
            qCWarning(lcSentenceWords) << "No spelling dictionary for" << code << "in" << dictionaryFolder
                                       << "- capitalised words opening a sentence are not checked";
    }

    std::optional<bool> isOrdinary(const QString& word)
    {
        if (m_dictionaries.empty())
            return std::nullopt;
        const QString lower = word.toLower();
        if (m_calendarWords.contains(lower))
            return true;
        return knows(lower);
    }

    // Whether a dictionary knows `word` as it is written.
    std::optional<bool> knows(const QString& word)
    {
        if (m_dictionaries.empty())
            return std::nullopt;
        const std::string asked = word.toStdString();
        const QMutexLocker lock(&m_lock);
        for (const std::unique_ptr<Hunspell>& dictionary : m_dictionaries) {
            if (dictionary->spell(asked))
                return true;
        }
        return false;
    }

private:
    QSet<QString> m_calendarWords;
    std::vector<std::unique_ptr<Hunspell>> m_dictionaries;
    QMutex m_lock;
};

} // namespace

bool isPronounI(const QString& word, const QString& languageCode)
{
    return languageCode == u"en"_s && (word.startsWith(u"I'"_s) || word.startsWith(u"I\u2019"_s));
}

// The judge of a language whose capitals tell names apart, made at its first question.
static LanguageWords* languageWords(const QString& languageCode)
{
    if (!dictionaryNames().contains(languageCode))
        return nullptr;
    static QMutex made;
    static std::map<QString, std::unique_ptr<LanguageWords>> byLanguage;
    LanguageWords* judge = nullptr;
    {
        const QMutexLocker lock(&made);
        std::unique_ptr<LanguageWords>& slot = byLanguage[languageCode];
        if (!slot)
            slot = std::make_unique<LanguageWords>(languageCode);
        judge = slot.get();
    }
    return judge;
}

std::optional<bool> isOrdinarySentenceOpener(const QString& word, const QString& languageCode)
{
    LanguageWords* judge = languageWords(languageCode);
    return judge ? judge->isOrdinary(word) : std::nullopt;
}

std::optional<bool> isKnownAbbreviation(const QString& word, const QString& languageCode)
{
    LanguageWords* judge = languageWords(languageCode);
    if (!judge)
        return std::nullopt;
    const bool capitalsOnly = word.size() >= 2 && std::all_of(word.cbegin(), word.cend(), [](QChar c) {
                                  return !c.isLetter() || c.isUpper();
                              });
    if (!capitalsOnly)
        return false;
    // Dutch writes "btw" and "pdf" in lower case, and an answer may still capitalise them.
    const std::optional<bool> asWritten = judge->knows(word);
    if (asWritten != false)
        return asWritten;
    return judge->knows(word.toLower());
}

} // namespace WorkSummary
