#include "CompanyDirectory.h"

#include "CompanySearchRequest.h"
#include "FunctionFailure.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

#include <algorithm>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcCompanies, "vornelo.server.functions")

namespace {

QString field(const QJsonObject& place, const QString& key)
{
    return place.value(key).toString();
}

// Whether every word of the query occurs in the text, ignoring case.
bool containsAllWords(const QString& text, const QString& query)
{
    const QStringList words = query.split(u' ', Qt::SkipEmptyParts);
    return std::all_of(words.cbegin(), words.cend(),
                       [&text](const QString& word) { return text.contains(word, Qt::CaseInsensitive); });
}

QString addressText(const QJsonObject& place)
{
    return QStringList{field(place, u"address"_s), field(place, u"street"_s), field(place, u"number"_s),
                       field(place, u"postcode"_s), field(place, u"city"_s)}
        .join(u' ');
}

bool matches(const CompanySearchRequest& request, const QJsonObject& place)
{
    switch (request.kind) {
    case CompanySearchRequest::Kind::company:
        return containsAllWords(field(place, u"name"_s), request.query) ||
               field(place, u"kvk"_s) == request.query;
    case CompanySearchRequest::Kind::address:
        return containsAllWords(addressText(place), request.query);
    case CompanySearchRequest::Kind::atAddress:
        return field(place, u"postcode"_s).remove(u' ').toUpper() == request.postcode &&
               field(place, u"number"_s).remove(u' ').toUpper() == request.number + request.addition;
    case CompanySearchRequest::Kind::details:
        return field(place, u"osm"_s) == request.osm;
    }
    return false;
}

} // namespace

CompanyDirectory::CompanyDirectory(const QString& dataFile) : m_source(u"osm"_s)
{
    QFile file(dataFile);
    if (!file.open(QIODevice::ReadOnly)) {
        m_problem = file.errorString();
    } else {
        QJsonParseError error{};
        const QJsonObject data = QJsonDocument::fromJson(file.readAll(), &error).object();
        const QJsonValue places = data.value(u"places"_s);
        if (error.error != QJsonParseError::NoError || !places.isArray()) {
            m_problem = u"not a JSON object with a \"places\" list"_s;
        }
        for (const QJsonValue& place : places.toArray()) {
            if (!place.isObject()) {
                m_problem = u"every place must be a JSON object"_s;
                break;
            }
            m_places.append(place.toObject());
        }
        m_source = data.value(u"source"_s).toString(m_source);
    }
    if (!m_problem.isEmpty()) {
        m_places.clear();
        qCWarning(lcCompanies).noquote() << "company data file" << dataFile << "cannot be used:" << m_problem;
    }
}

QJsonObject CompanyDirectory::answer(const CompanySearchRequest& request) const
{
    if (!m_problem.isEmpty()) {
        throw FunctionFailure(500, u"server"_s, u"The company data could not be read"_s);
    }
    QJsonArray results;
    for (const QJsonObject& place : m_places) {
        if (results.size() >= request.limit) {
            break;
        }
        if (matches(request, place)) {
            results.append(place);
        }
    }
    if (request.kind == CompanySearchRequest::Kind::details) {
        return {{u"result"_s, results.isEmpty() ? QJsonValue() : results.first()}};
    }
    return {{u"source"_s, m_source}, {u"results"_s, results}};
}
