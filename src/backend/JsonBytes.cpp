#include "backend/JsonBytes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <simdjson.h>
#include <string_view>

namespace JsonBytes {

namespace {

using simdjson::dom::element;
using simdjson::dom::element_type;

// Keys mostly differ in their length or first letter: compared inline, they
// spare most calls of memcmp.
bool sameKey(std::string_view key, std::string_view name)
{
    return key.size() == name.size() && (key.empty() || (key.front() == name.front() && key == name));
}

// The values of a parsed text; a node is a simdjson element.
class ElementTree final : public Json::Tree
{
public:
    Json::Kind kind(const void* node) const override
    {
        switch (at(node).type()) {
        case element_type::ARRAY:
            return Json::Kind::array;
        case element_type::OBJECT:
            return Json::Kind::object;
        case element_type::INT64:
        case element_type::UINT64:
        case element_type::DOUBLE:
            return Json::Kind::number;
        case element_type::STRING:
            return Json::Kind::string;
        case element_type::BOOL:
            return Json::Kind::boolean;
        case element_type::NULL_VALUE:
            break;
        }
        return Json::Kind::null;
    }

    bool toBool(const void* node) const override
    {
        bool value = false;
        return at(node).get(value) == simdjson::SUCCESS && value;
    }

    double toDouble(const void* node) const override
    {
        double value = 0;
        return at(node).get(value) == simdjson::SUCCESS ? value : 0;
    }

    std::optional<qint64> toWholeNumber(const void* node) const override
    {
        const element& number = at(node);
        int64_t whole = 0;
        if (number.type() == element_type::INT64 && number.get(whole) == simdjson::SUCCESS)
            return whole;
        double value = 0;
        // Not a number, or an integer beyond qint64 (simdjson's unsigned ones).
        if (number.type() != element_type::DOUBLE || number.get(value) != simdjson::SUCCESS)
            return std::nullopt;
        // As Qt: a double that is whole and within the range of qint64.
        constexpr double limit = 9223372036854775808.0; // 2^63
        if (std::trunc(value) != value || value < -limit || value >= limit)
            return std::nullopt;
        return qint64(value);
    }

    QString toString(const void* node) const override
    {
        std::string_view text;
        if (at(node).get(text) != simdjson::SUCCESS)
            return QString();
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }

    qsizetype size(const void* node) const override
    {
        simdjson::dom::array array;
        return at(node).get(array) == simdjson::SUCCESS ? qsizetype(array.size()) : 0;
    }

    void forEachElement(const void* node, Json::Visit<const Json::Value&> visit) const override
    {
        simdjson::dom::array array;
        if (at(node).get(array) != simdjson::SUCCESS)
            return;
        for (const element value : array)
            visit(Json::Value(*this, &value));
    }

    bool withMember(const void* node, QLatin1StringView key,
                    Json::Visit<const Json::Value&> visit) const override
    {
        simdjson::dom::object object;
        if (at(node).get(object) != simdjson::SUCCESS)
            return false;
        const std::string_view name(key.data(), size_t(key.size()));
        // Of a member that occurs twice Qt keeps the last one.
        std::optional<element> member;
        for (const simdjson::dom::key_value_pair field : object) {
            if (sameKey(field.key, name))
                member = field.value;
        }
        if (!member)
            return false;
        visit(Json::Value(*this, &*member));
        return true;
    }

    void forEachMember(const void* node, Json::Visit<const QString&, const Json::Value&> visit) const override
    {
        simdjson::dom::object object;
        if (at(node).get(object) != simdjson::SUCCESS)
            return;
        for (const simdjson::dom::key_value_pair field : object)
            visit(QString::fromUtf8(field.key.data(), qsizetype(field.key.size())),
                  Json::Value(*this, &field.value));
    }

private:
    static const element& at(const void* node) { return *static_cast<const element*>(node); }
};

// simdjson reads a number too small for a double as zero, where Qt refuses
// the text. A fraction that reads as zero ("0.0") is rare enough to leave
// every such text to Qt.
bool holdsZeroFraction(const element& value)
{
    double number = 0;
    simdjson::dom::array array;
    simdjson::dom::object object;
    if (value.type() == element_type::DOUBLE && value.get(number) == simdjson::SUCCESS)
        return number == 0;
    if (value.get(array) == simdjson::SUCCESS)
        return std::any_of(array.begin(), array.end(),
                           [](const element item) { return holdsZeroFraction(item); });
    if (value.get(object) == simdjson::SUCCESS) {
        return std::any_of(object.begin(), object.end(), [](const simdjson::dom::key_value_pair field) {
            return holdsZeroFraction(field.value);
        });
    }
    return false;
}

// The largest answer, in bytes, whose parse buffers (several times its size)
// are kept for the next one.
constexpr size_t keptParserCapacity = 128 * 1024;

} // namespace

bool read(const QByteArray& text, Json::Visit<const Json::Value&> read)
{
    // The parser keeps its buffers for the next answer: fresh ones cost more
    // in page faults than the parse itself. Those a large answer needed (a
    // page of a full reload's tasks) are let go once it is read, so that
    // they are not held for the rest of the session.
    thread_local simdjson::dom::parser parser;
    const struct ParserBuffersBound
    {
        ~ParserBuffersBound()
        {
            if (parser.capacity() > keptParserCapacity)
                parser = simdjson::dom::parser();
        }
    } bound;
    element root;
    if (parser.parse(text.constData(), size_t(text.size())).get(root) != simdjson::SUCCESS)
        return false;
    if (holdsZeroFraction(root))
        return false;
    static const ElementTree tree;
    read(Json::Value(tree, &root));
    return true;
}

} // namespace JsonBytes
