#pragma once

#include <QCache>
#include <QString>
#include <QStringView>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// A pattern of Postgres' LIKE and ILIKE: "%" any text, "_" one character,
// "\" takes the next character as it is. ILIKE folds the case of the pattern
// and the text alike. Postgres refuses a pattern that ends in a "\" that
// escapes nothing (22025); see endsInEscape().
//
// Matching takes time linear in the text, whatever the pattern: the pieces
// between the "%"s are found one after the other, each at its first place in
// what the piece before left (a later place never leaves more to the pieces
// after it), and each by a bit-parallel scan that reads every character once
// and never goes back.
class LikePattern
{
public:
    LikePattern(QStringView pattern, bool ignoreCase);

    // Whether the pattern ends in a "\" that has nothing left to escape.
    static bool endsInEscape(QStringView pattern);

    bool matches(QStringView text) const;
    // The bytes the pattern holds, near enough: a piece's tables grow with
    // its length times its distinct characters.
    qsizetype bytes() const;

private:
    // A run of the pattern between "%"s: a character at each place, or
    // `anyCharacter` for "_".
    struct Piece
    {
        std::u32string characters;
        // The places each character of the piece may stand at, one bit each,
        // in words of 64 places; `anyPlaces` for every other character.
        std::unordered_map<char32_t, std::vector<quint64>> places;
        std::vector<quint64> anyPlaces;
    };

    static Piece piece(std::u32string characters);
    static bool standsAt(const Piece& piece, std::u32string_view text, std::size_t at);
    // Where the piece first stands wholly within text[from, end); npos when nowhere.
    static std::size_t find(const Piece& piece, std::u32string_view text, std::size_t from, std::size_t end);

    bool m_ignoreCase;
    // Without a "%", the one piece fills the text; else the first piece starts
    // it, the last ends it and the others stand between, in order.
    bool m_anyText = false;
    std::vector<Piece> m_pieces;
};

// The patterns one thread matched of late, held to a budget of bytes: a
// request head's worth of pattern may hold most of a megabyte of tables.
class LikePatternCache
{
public:
    explicit LikePatternCache(qsizetype budgetBytes) : m_patterns(budgetBytes) {}

    // The pattern of `text`; valid until the next call.
    const LikePattern& pattern(const QString& text, bool ignoreCase);
    // The bytes of the patterns kept.
    qsizetype bytes() const;

private:
    QCache<QString, LikePattern> m_patterns;
    // The last pattern asked for that is larger than the whole budget.
    std::unique_ptr<LikePattern> m_oversized;
};
