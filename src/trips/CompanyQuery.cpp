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

CompanyQuery CompanyQuery::parse(const QString& text)
{
    static const QRegularExpression postcodeAndNumber(
        QStringLiteral("^([1-9][0-9]{3}) ?([A-Za-z]{2})[ ,]+([0-9]+)(?: *[-/ ]? *([A-Za-z0-9]+))?$"));
    const QString trimmed = JS::trim(text);
    const QRegularExpressionMatch match = postcodeAndNumber.match(trimmed);
    if (!match.hasMatch())
        return company(trimmed);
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
