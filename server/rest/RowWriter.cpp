#include "RowWriter.h"

#include "core/Database.h"

#include <array>
#include <charconv>
#include <cstring>
#include <sqlite3.h>

namespace {

// The most a number takes written: a 64-bit integer, or SQLite's 15 digits of a real with its exponent.
constexpr qsizetype longestNumber = 32;

// The escape of each byte that a JSON string escapes ("b" for \b), 'u' for
// \u00XX, 0 for bytes written as they are.
constexpr std::array<char, 256> escapes = [] {
    std::array<char, 256> table{};
    for (std::size_t c = 0; c < 0x20; ++c) {
        table[c] = 'u';
    }
    table['\b'] = 'b';
    table['\t'] = 't';
    table['\n'] = 'n';
    table['\f'] = 'f';
    table['\r'] = 'r';
    table['"'] = '"';
    table['\\'] = '\\';
    return table;
}();

// Copies bytes to `to`; returns where they end.
char* writeBytes(char* to, const char* from, qsizetype size)
{
    if (size > 0) { // an empty text may have no data at all
        std::memcpy(to, from, size_t(size));
    }
    return to + size;
}

// Writes text as a JSON string at `to`, which has room for six bytes for
// each of its bytes and the quotes; returns where it ends.
char* writeString(char* to, QByteArrayView utf8)
{
    *to++ = '"';
    const char* from = utf8.data();
    const char* const end = from + utf8.size();
    for (const char* next = from; next < end; ++next) {
        const char escape = escapes[static_cast<unsigned char>(*next)];
        if (escape == 0) {
            continue;
        }
        to = writeBytes(to, from, next - from);
        from = next + 1;
        *to++ = '\\';
        if (escape == 'u') {
            static constexpr char hex[] = "0123456789abcdef";
            const auto c = static_cast<unsigned char>(*next);
            *to++ = 'u';
            *to++ = '0';
            *to++ = '0';
            *to++ = hex[c >> 4];
            *to++ = hex[c & 0xf];
        } else {
            *to++ = escape;
        }
    }
    to = writeBytes(to, from, end - from);
    *to++ = '"';
    return to;
}

char* writeText(char* to, QByteArrayView text)
{
    return writeBytes(to, text.data(), text.size());
}

} // namespace

void RowWriter::addMember(const QString& key, Kind kind)
{
    const QByteArray name = key.toUtf8();
    QByteArray written(name.size() * 6 + 3, Qt::Uninitialized);
    char* end = writeString(written.data(), name);
    *end++ = ':';
    written.truncate(end - written.constData());
    m_members.append({written, kind});
}

void RowWriter::append(QByteArray& out, const Statement& row) const
{
    // Written in place, with room made for each member as it comes: its key
    // and its value, a text escaped in at most six bytes a byte.
    const qsizetype start = out.size();
    out.resize(out.capacity());
    char* to = out.data() + start;
    const auto makeRoom = [&](qsizetype bytes) {
        const qsizetype used = to - out.constData();
        if (used + bytes > out.size()) {
            out.truncate(used);
            out.reserve(2 * (used + bytes)); // doubles, so that many rows are copied few times
            out.resize(out.capacity());
            to = out.data() + used;
        }
    };
    makeRoom(2);
    *to++ = '{';
    for (qsizetype i = 0; i < m_members.size(); ++i) {
        const Member& member = m_members.at(i);
        const int column = int(i);
        const Statement::Type type = row.type(column);
        const QByteArrayView text = type == Statement::Type::text ? row.utf8(column) : QByteArrayView();
        makeRoom(member.key.size() + 2 +
                 (type == Statement::Type::text ? text.size() * 6 + 2 : longestNumber));
        if (i > 0) {
            *to++ = ',';
        }
        to = writeText(to, member.key);
        switch (type) {
        case Statement::Type::null:
            to = writeText(to, "null");
            break;
        case Statement::Type::integer:
            if (member.kind == Kind::boolean) {
                to = writeText(to,
                               row.integer(column) != 0 ? QByteArrayView("true") : QByteArrayView("false"));
            } else {
                to = std::to_chars(to, to + longestNumber, row.integer(column)).ptr;
            }
            break;
        case Statement::Type::real:
            // SQLite's own format for numbers in JSON.
            sqlite3_snprintf(int(longestNumber), to, "%!0.15g", row.real(column));
            to += std::strlen(to);
            break;
        case Statement::Type::text:
            to = member.kind == Kind::json ? writeText(to, text) : writeString(to, text);
            break;
        case Statement::Type::blob:
            out.truncate(start);
            throw DatabaseError(SQLITE_ERROR, QStringLiteral("JSON cannot hold BLOB values"));
        }
    }
    *to++ = '}';
    out.truncate(to - out.constData());
}
