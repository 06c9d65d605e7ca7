#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// What a company search input asks for: a company by name, or whatever is at
// a Dutch postcode and house number.
class CompanyQuery
{
public:
    enum class Kind { company, atAddress };

    static CompanyQuery company(QString q);
    static CompanyQuery atAddress(QString postcode, QString number, std::optional<QString> addition);

    // A Dutch postcode (four digits and two letters) with a house number and
    // an optional addition of up to four letters or digits gives atAddress,
    // the postcode's letters and the addition in capitals, the number as
    // typed; anything else gives company with the text trimmed.
    static CompanyQuery parse(const QString& text);

    // Whether the text, without white space, is exactly eight digits: a
    // number of the Dutch company register.
    static bool isKvkNumber(const QString& text);

    Kind kind() const { return m_kind; }
    const QString& q() const { return m_q; }
    const QString& postcode() const { return m_postcode; }
    const QString& number() const { return m_number; }
    const std::optional<QString>& addition() const { return m_addition; }

    // The members of a search request: "kind" ("company" or "at_address")
    // with "q", or with "postcode", "number" and, when there is one, "addition".
    QJsonObject fields() const;

    bool operator==(const CompanyQuery&) const = default;

private:
    Kind m_kind = Kind::company;
    QString m_q;
    QString m_postcode;
    QString m_number;
    std::optional<QString> m_addition;
};
