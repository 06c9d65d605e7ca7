#include "store/OnboardingArea.h"

#include "accounts/AuthStore.h"
#include "accounts/ProfileOnboarding.h"
#include "backend/Supabase.h"
#include "records/MoneyInput.h"
#include "records/UserDefaults.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "store/ProfileBodies.h"
#include "store/RowQueries.h"
#include "store/StoreOperation.h"
#include "store/StoreTexts.h"
#include "text/Loc.h"

#include <QJsonDocument>
#include <QTimeZone>

using namespace Qt::StringLiterals;

using RowQueries::byId;
using RowQueries::equals;

namespace {

const QString pendingOnboardingKey = u"vornelo.pendingOnboarding"_s;
const QString profilesTable = u"profiles"_s;

// Spaces and tabs at both ends removed.
QString trimmedBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (first < end && blank(text[first]))
        ++first;
    while (end > first && blank(text[end - 1]))
        --end;
    return text.mid(first, end - first);
}

// The kept answers: a JSON object of texts only; none for anything else.
std::optional<QMap<QString, QString>> pendingAnswers(const QByteArray& data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    QMap<QString, QString> answers;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString())
            return std::nullopt;
        answers.insert(it.key(), it.value().toString());
    }
    return answers;
}

QueryItems profileRowQuery(const QString& userId)
{
    return {{u"select"_s, u"*"_s}, equals(u"id"_s, userId), {u"limit"_s, u"1"_s}};
}

// The four answers of the sign-up questions, empty when not kept.
QMap<QString, QString> questionAnswers(const QMap<QString, QString>& kept)
{
    QMap<QString, QString> answers;
    for (const QString& key : {u"role"_s, u"track"_s, u"teamSize"_s, u"referral"_s})
        answers.insert(key, kept.value(key));
    return answers;
}

} // namespace

JSONValue::Object onboardingObject(const JSONValue::Object& stored, const QMap<QString, QString>& answers)
{
    ProfileOnboarding::Patch patch;
    for (auto it = answers.begin(); it != answers.end(); ++it)
        patch.insert(it.key(), JSONValue(it.value()));
    return ProfileOnboarding::merged(stored, patch);
}

QString onboardingDisplayName(const std::optional<QString>& nameGuess, const std::optional<QString>& email)
{
    const QString guess = trimmedBlanks(nameGuess.value_or(QString()));
    if (!guess.isEmpty())
        return guess;
    const QStringList pieces = email.value_or(QString()).split(u'@', Qt::SkipEmptyParts);
    if (!pieces.isEmpty())
        return pieces.first();
    return u"Vornelo"_s;
}

OnboardingArea::OnboardingArea(AppStore& store) : m_store(store) {}

QCoro::Task<bool> OnboardingArea::writeOnboarding(std::optional<QString> displayName, QString language,
                                                  std::optional<double> rate, QString currency,
                                                  QMap<QString, QString> answers, AuthStore& auth)
{
    const Alive alive(this, &auth);
    const std::optional<StoreOperation::SignedIn> user = co_await StoreOperation::signedIn(auth);
    if (!alive || !user)
        co_return false;

    std::optional<JSONValue::Object> record;
    if (!answers.isEmpty()) {
        const std::optional<JSONValue::Object> stored = co_await ProfileOnboarding::readWithToken(
            Supabase::shared().address(), user->userId, user->token);
        if (!alive)
            co_return false;
        if (!stored) {
            m_store.setLastError(StoreTexts::onboardingAnswersUnreadable());
            co_return false;
        }
        record = onboardingObject(*stored, answers);
    }

    const OnboardingPatch patch{displayName,
                                language,
                                rate,
                                currency,
                                record,
                                true,
                                QString::fromUtf8(QTimeZone::systemTimeZoneId())};
    QList<Profile> rows;
    QString failure;
    try {
        rows = co_await Supabase::shared().update<Profile>(profilesTable, user->token, byId(user->userId),
                                                           patch);
    } catch (...) {
        failure = StoreTexts::failure(StoreTexts::onboardingSaveFailed());
    }
    if (!alive)
        co_return false;
    if (!failure.isEmpty()) {
        m_store.setLastError(failure);
        co_return false;
    }
    if (!rows.isEmpty())
        m_store.setProfile(rows.first());
    Loc::shared().setLang(language);
    co_await m_store.sync().refreshAll(auth);
    co_return true;
}

QCoro::Task<void> OnboardingArea::applyPendingOnboarding(AuthStore& auth)
{
    const QVariant kept = UserDefaults::open().value(pendingOnboardingKey);
    if (!kept.isValid())
        co_return;
    const std::optional<QMap<QString, QString>> values = pendingAnswers(kept.toByteArray());
    if (!values)
        co_return;

    std::optional<double> rate = MoneyInput::parseDecimal(values->value(u"default_hourly_rate"_s));
    if (rate && !(*rate >= 0))
        rate.reset();
    const QMap<QString, QString> answers = questionAnswers(*values);

    const bool written = co_await writeOnboarding(values->value(u"display_name"_s),
                                                  values->value(u"language"_s, Loc::shared().lang()), rate,
                                                  values->value(u"currency"_s, u"EUR"_s), answers, auth);
    if (written)
        UserDefaults::open().remove(pendingOnboardingKey);
}

QCoro::Task<void> OnboardingArea::ensureOnboarded(AuthStore& auth)
{
    const Alive alive(this, &auth);
    const std::optional<StoreOperation::SignedIn> user = co_await StoreOperation::signedIn(auth);
    if (!alive || !user)
        co_return;

    std::optional<Profile> row;
    try {
        const QList<Profile> rows = co_await Supabase::shared().select<Profile>(
            profilesTable, user->token, profileRowQuery(user->userId));
        if (!rows.isEmpty())
            row = rows.first();
    } catch (...) {
        // A failed read counts as no row.
    }
    if (!alive)
        co_return;
    if (row && !trimmedBlanks(row->display_name.value_or(QString())).isEmpty())
        co_return;

    // Named values: g++ 12 frees the temporaries of an awaited call's arguments twice.
    std::optional<QString> displayName = onboardingDisplayName(auth.oauthDisplayNameGuess(), auth.email());
    const std::optional<double> rate = row ? row->default_hourly_rate : std::nullopt;
    QString currency = row && row->currency ? *row->currency : u"EUR"_s;
    QMap<QString, QString> noAnswers;
    co_await writeOnboarding(std::move(displayName), Loc::shared().lang(), rate, std::move(currency),
                             std::move(noAnswers), auth);
}

#include "moc_OnboardingArea.cpp"
