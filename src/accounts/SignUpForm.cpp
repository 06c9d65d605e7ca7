/*
 * Holds the sign-up wizard's rules as functions that take the answers by const reference and
 * return a verdict, a message or a stored form. Steps are plain numbers from 0 to total - 1, and
 * titleKeys(), offersSkip() and problem() have to agree on them. problem() is the gate for moving
 * forward and builds on emailValid() and rateValid(). pendingObject() runs none of these checks
 * and packs whatever it is given.
 */
#include "accounts/SignUpForm.h"

#include "records/MoneyInput.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <cmath>

using namespace Qt::StringLiterals;

namespace SignUpForm {

namespace {

bool isBlank(QChar c)
{
    // QChar::isSpace() would not do here, since it also matches line breaks.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// User-perceived characters, so that an emoji or an accented letter built
// from several code points counts once.
qsizetype characterCount(const QString& text)
{
    qsizetype count = 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // The finder starts at position 0, and each call moves to the end of the next character. For
    // "ab" it returns 1, 2 and then -1, which counts 2; an empty text gives -1 at once and counts
    // 0.
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

} // namespace

const QStringList& titleKeys()
{
    // The position in the list is the step number: the password title at index 2 belongs to case 2
    // of problem(), and the rate title at index 6 to rateStep. Moving an entry means moving those
    // numbers too.
    static const QStringList keys = {u"regNameQ"_s,   u"regEmailQ"_s,     u"regPasswordQ"_s,
                                     u"qRoleTitle"_s, u"qTrackTitle"_s,   u"qTeamSizeTitle"_s,
                                     u"qRateTitle"_s, u"qReferralTitle"_s};
    return keys;
}

const ChoiceOptions& roleOptions()
{
    static const ChoiceOptions options{{{u"freelancer"_s, u"roleFreelancer"_s},
                                        {u"agency"_s, u"roleAgency"_s},
                                        {u"inhouse"_s, u"roleInhouse"_s},
                                        {u"other"_s, u"roleOther"_s}}};
    return options;
}

const ChoiceOptions& trackOptions()
{
    static const ChoiceOptions options{{{u"clients"_s, u"trackClients"_s},
                                        {u"personal"_s, u"trackPersonal"_s},
                                        {u"team"_s, u"trackTeam"_s}}};
    return options;
}

const ChoiceOptions& teamSizeOptions()
{
    static const ChoiceOptions options{{{u"solo"_s, u"sizeSolo"_s},
                                        {u"2-5"_s, u"size2_5"_s},
                                        {u"6-10"_s, u"size6_10"_s},
                                        {u"10+"_s, u"size10p"_s}}};
    return options;
}

const ChoiceOptions& referralOptions()
{
    // Values need to be unique only within their own list: "other" is also a role.
    static const ChoiceOptions options{{{u"search"_s, u"refSearch"_s},
                                        {u"friend"_s, u"refFriend"_s},
                                        {u"social"_s, u"refSocial"_s},
                                        {u"appstore"_s, u"refAppStore"_s},
                                        {u"other"_s, u"refOther"_s}}};
    return options;
}

const QStringList& currencies()
{
    static const QStringList codes = {u"EUR"_s, u"USD"_s, u"GBP"_s, u"CHF"_s, u"SEK"_s, u"DKK"_s, u"NOK"_s};
    return codes;
}

bool offersSkip(int step)
{
    // With total at 8 the upper bound is 7, the referral step, which comes last and offers no
    // skip.
    return step >= 3 && step < total - 1;
}

QString trimmedBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype end = text.size();
    while (first < end && isBlank(text[first]))
        ++first;
    // The test against first stops this loop when the text is all blanks: both indexes then equal
    // the size and the result is empty. For two spaces, "a" and one space, first is 2 and end is
    // 3, which leaves "a".
    while (end > first && isBlank(text[end - 1]))
        --end;
    return text.mid(first, end - first);
}

bool emailValid(const Onboarding& answers)
{
    static const QRegularExpression pattern(uR"(^[^@\s]+@[^@\s]+\.[^@\s]+$)"_s);
    return pattern.match(trimmedBlanks(answers.email)).hasMatch();
}

bool rateValid(const Onboarding& answers)
{
    // Blank is settled before any parsing, so the rate may be left out.
    if (MoneyInput::read(answers.rate).state == MoneyInput::Reading::State::empty)
        return true;
    const std::optional<double> value = MoneyInput::parseDecimal(answers.rate);
    return value && !std::isnan(*value) && *value >= 0;
}

std::optional<QString> problem(int step, const Onboarding& answers)
{
    switch (step) {
    case 0:
        if (trimmedBlanks(answers.name).isEmpty())
            return authScreenText(u"regNameQ"_s, Loc::shared().lang());
        break;
    case 1:
        if (!emailValid(answers))
            return authScreenText(u"regEmailInvalid"_s, Loc::shared().lang());
        break;
    case 2:
        // The password is counted as typed, with its blanks. Length is tested before equality, so
        // a short password is reported as short even when the confirmation differs too.
        if (characterCount(answers.password) < 8)
            return authScreenText(u"regPwShort"_s, Loc::shared().lang());
        if (answers.password != answers.confirm)
            return authScreenText(u"regPwMismatch"_s, Loc::shared().lang());
        break;
    case rateStep:
        if (!rateValid(answers))
            return amountCheckText(u"rateInvalid"_s, Loc::currentCode());
        break;
    // The steps without a case accept any answer, an empty one included.
    default:
        break;
    }
    return std::nullopt;
}

QMap<QString, QString> answersMap(const Onboarding& answers)
{
    // A question left unanswered stays in the map with its empty text, so all four keys are there
    // in every case.
    return {{u"role"_s, answers.role},
            {u"track"_s, answers.track},
            {u"teamSize"_s, answers.teamSize},
            {u"referral"_s, answers.referral}};
}

QByteArray pendingObject(const Onboarding& answers, const QString& language)
{
    // The e-mail, the password and its confirmation are left out of the kept object. Only the name
    // is trimmed.
    const QJsonObject object{{u"display_name"_s, trimmedBlanks(answers.name)},
                             {u"language"_s, language},
                             {u"default_hourly_rate"_s, answers.rate},
                             {u"currency"_s, answers.currency},
                             {u"role"_s, answers.role},
                             {u"track"_s, answers.track},
                             {u"teamSize"_s, answers.teamSize},
                             {u"referral"_s, answers.referral}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString pendingKey()
{
    return u"vornelo.pendingOnboarding"_s;
}

} // namespace SignUpForm
