#include "trips/CompanyQuery.h"

#include "trips/JSText.h"

#include <QRegularExpression>

CompanyQuery CompanyQuery::company(QString q)
{
    CompanyQuery query;
    query.m_q = std::move(q);
    return query;
}

CompanyQuery CompanyQuery::atAddress(QString postcode, QString number, std::optional<QString> addition)
{
    CompanyQuery query;
    query.m_kind = Kind::atAddress;
    query.m_postcode = std::move(postcode);
    query.m_number = std::move(number);
    query.m_addition = std::move(addition);
    return query;
}

namespace {

// The white space of JS::isWhiteSpace, as a class of the pattern.
QString whiteSpaceClass()
{
    return QStringLiteral("[\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}"
                          "\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}]");
}

// Four digits and two letters, a comma or white space before the house
// number, then an addition of at most four letters or digits after a hyphen
// or white space, or straight after the number ("12bis"); white space may
// stand anywhere between them and around the whole.
const QRegularExpression& postcodeAndNumber()
{
    static const QRegularExpression pattern = [] {
        const QString w = whiteSpaceClass();
        return QRegularExpression(
            QStringLiteral("\\A%1*([0-9]{4})%1*([A-Za-z]{2})%1*,?%1*([0-9]+)%1*(?:-|%1)?%1*"
                           "([A-Za-z0-9]{0,4})%1*\\z")
                .arg(w));
    }();
    return pattern;
}

} // namespace

CompanyQuery CompanyQuery::parse(const QString& text)
{
    const QRegularExpressionMatch match = postcodeAndNumber().match(text);
    if (!match.hasMatch())
        return company(JS::trim(text));
    const QString addition = match.captured(4).toUpper();
    return atAddress(match.captured(1) + match.captured(2).toUpper(), match.captured(3),
                     addition.isEmpty() ? std::nullopt : std::optional(addition));
}

bool CompanyQuery::isKvkNumber(const QString& text)
{
    const QString digits = JS::withoutWhiteSpace(text);
    if (digits.size() != 8)
        return false;
    return std::all_of(digits.cbegin(), digits.cend(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

QJsonObject CompanyQuery::fields() const
{
    if (m_kind == Kind::company)
        return {{QStringLiteral("kind"), QStringLiteral("company")}, {QStringLiteral("q"), m_q}};
    QJsonObject members{{QStringLiteral("kind"), QStringLiteral("at_address")},
                        {QStringLiteral("postcode"), m_postcode},
                        {QStringLiteral("number"), m_number}};
    if (m_addition)
        members.insert(QStringLiteral("addition"), *m_addition);
    return members;
}
