#pragma once

#include "records/Json.h"

#include <QJsonObject>

#include <tuple>

namespace Json {

// A member of a record and its key in JSON. A record whose columns are read
// and written alike lists them once, as a tuple of fields, and reads and
// writes itself with readFields() and writeFields():
//
//     constexpr auto noteFields = std::tuple(Json::field("id", &TaskNote::id),
//                                            Json::field("author_email", &TaskNote::author_email));
template <typename Record, typename T>
struct Field
{
    const char* key;
    T Record::*member;
};

template <typename Record, typename T>
constexpr Field<Record, T> field(const char* key, T Record::*member)
{
    return {key, member};
}

// A new Record with every field of `fields` read in turn, as ObjectReader::read() reads it.
template <typename Record, typename... Ts>
Record readFields(const Value& json, const std::tuple<Field<Record, Ts>...>& fields)
{
    const ObjectReader reader(json, Record::recordName);
    Record record;
    std::apply([&](const auto&... each) { (reader.read(each.key, record.*each.member), ...); }, fields);
    return record;
}

// The JSON object of `record` with every field of `fields`, as ObjectWriter::write() writes it.
template <typename Record, typename... Ts>
QJsonObject writeFields(const Record& record, const char* recordName,
                        const std::tuple<Field<Record, Ts>...>& fields)
{
    ObjectWriter writer(recordName);
    std::apply([&](const auto&... each) { (writer.write(each.key, record.*each.member), ...); }, fields);
    return writer.object();
}

} // namespace Json
