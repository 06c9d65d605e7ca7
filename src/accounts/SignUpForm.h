#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// The answers of the sign-up wizard, as the user types and chooses them.
struct Onboarding
{
    QString name;
    QString email;
    QString password;
    QString confirm;
    QString role;
    QString track;
    QString teamSize;
    QString rate;
    QString currency = QStringLiteral("EUR");
    QString referral;
};

// One list of choices of the sign-up steps: the stored values in display
// order with the account-screen text key of each label.
struct ChoiceOptions
{
    QList<std::pair<QString, QString>> valuesAndLabelKeys;
};

// The steps, checks and stored forms of the sign-up wizard, without widgets.
namespace SignUpForm {

inline constexpr int total = 8;
inline constexpr int rateStep = 6;

// The title key of each step, in step order.
const QStringList& titleKeys();

const ChoiceOptions& roleOptions();
const ChoiceOptions& trackOptions();
const ChoiceOptions& teamSizeOptions();
const ChoiceOptions& referralOptions();
// The currencies offered on the rate step, in order.
const QStringList& currencies();

// Whether Skip is offered on the step (3 to 6).
bool offersSkip(int step);

// Spaces and tabs (Unicode space separators and the tab) removed at both ends;
// line breaks stay.
QString trimmedBlanks(const QString& text);

bool emailValid(const Onboarding& answers);
// A blank rate, or one that reads as a number of 0 or more.
bool rateValid(const Onboarding& answers);

// Why the step cannot be left forward, in the current interface language;
// none when it can.
std::optional<QString> problem(int step, const Onboarding& answers);

// "role", "track", "teamSize" and "referral" with their answers.
QMap<QString, QString> answersMap(const Onboarding& answers);

// The eight-key JSON object kept until the e-mail is confirmed: every value
// a text, the rate as typed.
QByteArray pendingObject(const Onboarding& answers, const QString& language);

// The user-defaults key of the kept object.
QString pendingKey();

} // namespace SignUpForm
