#include "CompanySearchRequest.h"

#include "FunctionFailure.h"

#include <QRegularExpression>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

constexpr int largestLimit = 50;
constexpr qsizetype longestText = 200;

// A member that must be a text of the given form; "optional" ones may be absent.
QString text(const QJsonObject& body, const QString& key, const QRegularExpression& form,
             bool optional = false)
{
    const QJsonValue value = body.value(key);
    if (optional && value.isUndefined()) {
        return {};
    }
    const QString trimmed = value.toString().trimmed();
    if (!value.isString() || !form.match(trimmed).hasMatch()) {
        throw FunctionFailure::badRequest(u"\"%1\" is missing or not a valid text"_s.arg(key));
    }
    return trimmed;
}

QString searchText(const QJsonObject& body)
{
    static const QRegularExpression form(u"^.{1,%1}$"_s.arg(longestText),
                                         QRegularExpression::DotMatchesEverythingOption);
    return text(body, u"q"_s, form);
}

int limitOf(const QJsonObject& body, int fallback)
{
    const QJsonValue limit = body.value(u"limit"_s);
    if (limit.isUndefined()) {
        return fallback;
    }
    const double number = limit.toDouble();
    if (!limit.isDouble() || number != std::floor(number) || number < 1 || number > largestLimit) {
        throw FunctionFailure::badRequest(
            u"\"limit\" must be a whole number from 1 to %1"_s.arg(largestLimit));
    }
    return int(number);
}

void checkOptionalType(const QJsonObject& body, const QString& key, QJsonValue::Type type,
                       const QString& what)
{
    const QJsonValue value = body.value(key);
    if (!value.isUndefined() && value.type() != type) {
        throw FunctionFailure::badRequest(u"\"%1\" must be %2"_s.arg(key, what));
    }
}

} // namespace

CompanySearchRequest CompanySearchRequest::parse(const QJsonObject& body)
{
    static const QRegularExpression postcodeForm(u"^[0-9]{4} ?[A-Za-z]{2}$"_s);
    static const QRegularExpression numberForm(u"^[0-9]{1,6}$"_s);
    static const QRegularExpression additionForm(u"^[A-Za-z0-9]{1,4}$"_s);
    static const QRegularExpression osmForm(u"^[A-Za-z0-9]{1,64}$"_s);

    CompanySearchRequest request;
    const QString kind = body.value(u"kind"_s).toString();
    checkOptionalType(body, u"explicit"_s, QJsonValue::Bool, u"true or false"_s);
    if (kind == u"company"_s) {
        request.kind = Kind::company;
        request.query = searchText(body);
    } else if (kind == u"address"_s) {
        request.kind = Kind::address;
        request.query = searchText(body);
    } else if (kind == u"at_address"_s) {
        request.kind = Kind::atAddress;
        request.postcode = text(body, u"postcode"_s, postcodeForm).remove(u' ').toUpper();
        request.number = text(body, u"number"_s, numberForm);
        request.addition = text(body, u"addition"_s, additionForm, true).toUpper();
    } else if (kind == u"details"_s) {
        request.kind = Kind::details;
        request.osm = text(body, u"osm"_s, osmForm);
        checkOptionalType(body, u"nominatim"_s, QJsonValue::Array, u"a list"_s);
        request.nominatim = body.value(u"nominatim"_s).toArray();
    } else {
        throw FunctionFailure::badRequest(
            u"\"kind\" must be one of \"company\", \"at_address\", \"address\" and \"details\""_s);
    }
    request.limit = limitOf(body, request.limit);
    return request;
}
