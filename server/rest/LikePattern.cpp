#include "LikePattern.h"

#include <QChar>

namespace {

// Stands for "_"; no character of a text has this value.
constexpr char32_t likeAnyCharacter = 0xffffffff;

std::u32string likeCharactersOf(QStringView text, bool ignoreCase)
{
    const QString folded = ignoreCase ? text.toString().toCaseFolded() : QString();
    const QStringView source = ignoreCase ? QStringView(folded) : text;
    std::u32string characters;
    characters.reserve(std::size_t(source.size()));
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source[i];
        if (c.isHighSurrogate() && i + 1 < source.size() && source[i + 1].isLowSurrogate()) {
            characters.push_back(QChar::surrogateToUcs4(c, source[++i]));
        } else {
            characters.push_back(c.unicode());
        }
    }
    return characters;
}

} // namespace

LikePattern::LikePattern(QStringView pattern, bool ignoreCase) : m_ignoreCase(ignoreCase)
{
    const std::u32string characters = likeCharactersOf(pattern, ignoreCase);
    std::u32string run;
    std::vector<std::u32string> runs;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const char32_t c = characters[i];
        if (c == U'%') {
            runs.push_back(std::exchange(run, {}));
        } else if (c == U'_') {
            run.push_back(likeAnyCharacter);
        } else if (c == U'\\' && i + 1 < characters.size()) {
            run.push_back(characters[++i]);
        } else {
            run.push_back(c);
        }
    }
    runs.push_back(std::move(run));
    m_anyText = runs.size() > 1;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        // Empty runs between two "%"s ask for nothing; the first and the last keep their place.
        if (runs[i].empty() && i != 0 && i + 1 != runs.size()) {
            continue;
        }
        m_pieces.push_back(piece(std::move(runs[i])));
    }
}

bool LikePattern::endsInEscape(QStringView pattern)
{
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        // A "\\" takes the character after it, whatever that is.
        if (pattern[i] == u'\\' && ++i == pattern.size()) {
            return true;
        }
    }
    return false;
}

LikePattern::Piece LikePattern::piece(std::u32string characters)
{
    Piece made;
    const std::size_t words = (characters.size() + 63) / 64;
    made.anyPlaces.assign(words, 0);
    for (std::size_t i = 0; i < characters.size(); ++i) {
        if (characters[i] == likeAnyCharacter) {
            made.anyPlaces[i / 64] |= quint64(1) << (i % 64);
        }
    }
    for (std::size_t i = 0; i < characters.size(); ++i) {
        if (characters[i] != likeAnyCharacter) {
            const auto entry = made.places.try_emplace(characters[i], made.anyPlaces).first;
            entry->second[i / 64] |= quint64(1) << (i % 64);
        }
    }
    made.characters = std::move(characters);
    return made;
}

bool LikePattern::standsAt(const Piece& piece, std::u32string_view text, std::size_t at)
{
    for (std::size_t i = 0; i < piece.characters.size(); ++i) {
        const char32_t c = piece.characters[i];
        if (c != likeAnyCharacter && c != text[at + i]) {
            return false;
        }
    }
    return true;
}

std::size_t LikePattern::find(const Piece& piece, std::u32string_view text, std::size_t from, std::size_t end)
{
    // Shift-And: bit i of `ends` says that the piece's first i + 1 places
    // stand right before the next character.
    const std::size_t size = piece.characters.size();
    const std::size_t words = piece.anyPlaces.size();
    const std::size_t lastWord = (size - 1) / 64;
    const quint64 lastBit = quint64(1) << ((size - 1) % 64);
    std::vector<quint64> ends(words, 0);
    for (std::size_t at = from; at < end; ++at) {
        const auto found = piece.places.find(text[at]);
        const std::vector<quint64>& places = found == piece.places.end() ? piece.anyPlaces : found->second;
        quint64 carry = 1;
        for (std::size_t w = 0; w < words; ++w) {
            const quint64 shifted = (ends[w] << 1) | carry;
            carry = ends[w] >> 63;
            ends[w] = shifted & places[w];
        }
        if (ends[lastWord] & lastBit) {
            return at + 1 - size;
        }
    }
    return std::u32string_view::npos;
}

bool LikePattern::matches(QStringView text) const
{
    const std::u32string characters = likeCharactersOf(text, m_ignoreCase);
    const std::u32string_view whole(characters);
    const Piece& first = m_pieces.front();
    if (!m_anyText) {
        return whole.size() == first.characters.size() && standsAt(first, whole, 0);
    }
    const Piece& last = m_pieces.back();
    if (whole.size() < first.characters.size() + last.characters.size() || !standsAt(first, whole, 0) ||
        !standsAt(last, whole, whole.size() - last.characters.size())) {
        return false;
    }
    std::size_t from = first.characters.size();
    const std::size_t end = whole.size() - last.characters.size();
    for (std::size_t i = 1; i + 1 < m_pieces.size(); ++i) {
        const Piece& middle = m_pieces[i];
        const std::size_t at = find(middle, whole, from, end);
        if (at == std::u32string_view::npos) {
            return false;
        }
        from = at + middle.characters.size();
    }
    return true;
}

qsizetype LikePattern::bytes() const
{
    // An entry of `places` costs its node besides its words.
    constexpr std::size_t placeNode = 64;
    std::size_t total = sizeof(LikePattern);
    for (const Piece& piece : m_pieces) {
        const std::size_t wordBytes = piece.anyPlaces.size() * sizeof(quint64);
        total += sizeof(Piece) + piece.characters.size() * sizeof(char32_t) + wordBytes +
                 piece.places.size() * (placeNode + wordBytes);
    }
    return qsizetype(total);
}

qsizetype LikePatternCache::bytes() const
{
    qsizetype total = 0;
    for (const QString& key : m_patterns.keys()) {
        total += m_patterns.object(key)->bytes();
    }
    return total;
}

const LikePattern& LikePatternCache::pattern(const QString& text, bool ignoreCase)
{
    const QString key = (ignoreCase ? QLatin1Char('i') : QLatin1Char('c')) + text;
    if (LikePattern* found = m_patterns.object(key)) {
        return *found;
    }
    auto made = std::make_unique<LikePattern>(text, ignoreCase);
    const qsizetype cost = made->bytes() + key.size() * qsizetype(sizeof(QChar));
    if (cost > m_patterns.maxCost()) {
        m_oversized = std::move(made);
        return *m_oversized;
    }
    LikePattern* kept = made.release();
    m_patterns.insert(key, kept, cost);
    return *kept;
}
