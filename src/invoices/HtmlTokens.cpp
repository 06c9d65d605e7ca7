/*
 * Cuts an HTML text into consecutive tokens, each starting where the one before ended, so that
 * together they cover the text without gaps. next() takes pending raw text first, then plain text
 * up to the next "<", and otherwise calls markup(), which picks a reader by the characters after
 * the "<". The readers share m_at, the position reached, and m_rawTextOf, which tag() sets and
 * rawText() clears. The tokenizer keeps a reference to the text, which must outlive it and stay
 * unchanged. Check atEnd() before each next(): at the end just an empty token comes back.
 */
#include "invoices/HtmlTokens.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// HTML's five blanks and no others: QChar::isSpace would also accept a no-break space and so end a
// name there.
bool isSpace(QChar character)
{
    return character == u' ' || character == u'\t' || character == u'\n' || character == u'\r' ||
           character == u'\f';
}

bool isAsciiLetter(QChar character)
{
    const char16_t code = character.unicode();
    return (code >= u'a' && code <= u'z') || (code >= u'A' && code <= u'Z');
}

// Changes A to Z alone. QString::toLower would also turn the Kelvin sign into "k" and let a
// different name match a known one.
QString asciiLower(const QString& text)
{
    QString lower = text;
    for (QChar& character : lower) {
        if (character >= u'A' && character <= u'Z')
            character = QChar(character.unicode() + (u'a' - u'A'));
    }
    return lower;
}

// `at` may be at most the text's length, as sliced() demands; at the very end the view is empty
// and no word matches.
bool startsWithAt(const QString& text, qsizetype at, QStringView word, Qt::CaseSensitivity cs)
{
    return QStringView(text).sliced(at).startsWith(word, cs);
}

} // namespace

namespace HtmlTokens {

// The name must already be in lower case, as tag() stores it; "SCRIPT" is not found.
bool isRawTextElement(const QString& lowerName)
{
    static const QSet<QString> names{u"script"_s,   u"style"_s,    u"xmp"_s,   u"iframe"_s,   u"noembed"_s,
                                     u"noframes"_s, u"noscript"_s, u"title"_s, u"textarea"_s, u"plaintext"_s};
    return names.contains(lowerName);
}

Token Tokenizer::next()
{
    // Pending raw content goes first, or a "<" inside a script would be read as markup.
    if (!m_rawTextOf.isEmpty())
        return rawText();
    const qsizetype open = m_html.indexOf(u'<', m_at);
    // Without another "<", `open` is -1 and differs from m_at as well, so the rest of the text
    // becomes one token.
    if (open != m_at) {
        Token text;
        text.start = m_at;
        text.end = open < 0 ? m_html.size() : open;
        m_at = text.end;
        return text;
    }
    return markup();
}

Token Tokenizer::markup()
{
    const qsizetype start = m_at;
    const qsizetype after = start + 1;
    // Tested before the plain "<!" case, which would end a comment at its first ">".
    if (startsWithAt(m_html, start, u"<!--", Qt::CaseSensitive))
        return comment(start);
    if (after < m_html.size() && m_html.at(after) == u'!') {
        const bool doctype = startsWithAt(m_html, after + 1, u"doctype", Qt::CaseInsensitive);
        return untilGreaterThan(start, after + 1, doctype);
    }
    if (after < m_html.size() && m_html.at(after) == u'?')
        return untilGreaterThan(start, after, false);
    if (after < m_html.size() && m_html.at(after) == u'/') {
        const qsizetype nameStart = after + 1;
        if (nameStart < m_html.size() && isAsciiLetter(m_html.at(nameStart)))
            return tag(start, true);
        // "</>" has no name to read; its three characters form a declaration token.
        if (nameStart < m_html.size() && m_html.at(nameStart) == u'>') {
            m_at = nameStart + 1;
            Token ignored;
            ignored.kind = Token::Kind::declaration;
            ignored.start = start;
            ignored.end = m_at;
            return ignored;
        }
        if (nameStart < m_html.size())
            return untilGreaterThan(start, nameStart, false);
    }
    if (after < m_html.size() && isAsciiLetter(m_html.at(after)))
        return tag(start, false);
    // A "<" that opens nothing, as in "a < b", is one character of text. Stepping past it keeps
    // the caller's loop moving. For a final "</" the "/" follows as a text token of its own.
    Token lone;
    lone.start = start;
    lone.end = after;
    m_at = after;
    return lone;
}

// A comment ends at the first "-->" or "--!>" after its opening; "<!-->"
// and "<!--->" are whole (empty) comments; without an end it runs to the end.
Token Tokenizer::comment(qsizetype start)
{
    Token token;
    token.kind = Token::Kind::comment;
    token.start = start;
    const qsizetype body = start + 4;
    // Gives a null character past the end, so the look-ahead below needs no bounds checks of its
    // own.
    const auto at = [this](qsizetype index) { return index < m_html.size() ? m_html.at(index) : QChar(); };
    qsizetype end = m_html.size();
    if (at(body) == u'>') {
        end = body + 1;
    } else if (at(body) == u'-' && at(body + 1) == u'>') {
        end = body + 2;
    } else {
        // Moves by one character, so extra hyphens do no harm: in "<!--a--->" the match is at
        // index 6 and the comment ends at 9.
        for (qsizetype index = body; index + 2 < m_html.size(); ++index) {
            if (m_html.at(index) != u'-' || m_html.at(index + 1) != u'-')
                continue;
            if (m_html.at(index + 2) == u'>') {
                end = index + 3;
                break;
            }
            if (m_html.at(index + 2) == u'!' && at(index + 3) == u'>') {
                end = index + 4;
                break;
            }
        }
    }
    token.end = end;
    m_at = end;
    return token;
}

// Ends at the first ">" at or after `from`, even one inside quotes, or at the end of the text when
// there is none.
Token Tokenizer::untilGreaterThan(qsizetype start, qsizetype from, bool isDoctype)
{
    const qsizetype close = m_html.indexOf(u'>', from);
    Token token;
    token.kind = Token::Kind::declaration;
    token.start = start;
    token.end = close < 0 ? m_html.size() : close + 1;
    token.isDoctype = isDoctype;
    m_at = token.end;
    return token;
}

// Reads a tag from its "<". The caller has checked that a letter follows, so the name is not
// empty.
Token Tokenizer::tag(qsizetype start, bool closing)
{
    Token token;
    token.kind = closing ? Token::Kind::endTag : Token::Kind::startTag;
    token.start = start;
    qsizetype at = start + (closing ? 2 : 1);
    const qsizetype nameStart = at;
    while (at < m_html.size() && !isSpace(m_html.at(at)) && m_html.at(at) != u'/' && m_html.at(at) != u'>')
        ++at;
    token.written = m_html.sliced(nameStart, at - nameStart);
    token.name = asciiLower(token.written);
    m_at = at;
    token.finished = false;
    // Each pass moves m_at forward, since attribute() consumes at least one character, so broken
    // markup cannot stall the loop.
    while (m_at < m_html.size()) {
        const QChar character = m_html.at(m_at);
        if (character == u'>') {
            token.finished = true;
            ++m_at;
            break;
        }
        if (isSpace(character)) {
            ++m_at;
            continue;
        }
        if (character == u'/') {
            ++m_at;
            // Set again at each "/", so just a "/" directly before the ">" counts: "<br/>" is
            // self-closing, "<br / x>" is not.
            token.selfClosing = m_at < m_html.size() && m_html.at(m_at) == u'>';
            continue;
        }
        token.attributes.append(attribute());
    }
    token.end = m_at;
    // selfClosing is not asked: after "<script/>" the text that follows is still raw content. A
    // tag cut off by the end has no content to read.
    if (!closing && token.finished && isRawTextElement(token.name))
        m_rawTextOf = token.name;
    return token;
}

// An attribute's name runs to a blank, "/", ">" or "=" (a first "=" belongs
// to it); its value is quoted, or runs to a blank or ">".
Attribute Tokenizer::attribute()
{
    Attribute attribute;
    const qsizetype start = m_at;
    // The first character is taken whatever it is: "=x=1" gives the name "=x" and the value "1".
    qsizetype at = m_at + 1;
    while (at < m_html.size() && !isSpace(m_html.at(at)) && m_html.at(at) != u'/' && m_html.at(at) != u'>' &&
           m_html.at(at) != u'=')
        ++at;
    attribute.name = asciiLower(m_html.sliced(start, at - start));
    // Looks past blanks for "=" without moving `at`, so in "a b" the blank stays outside the first
    // attribute's text.
    qsizetype look = at;
    while (look < m_html.size() && isSpace(m_html.at(look)))
        ++look;
    if (look < m_html.size() && m_html.at(look) == u'=') {
        attribute.hasValue = true;
        at = look + 1;
        while (at < m_html.size() && isSpace(m_html.at(at)))
            ++at;
        if (at < m_html.size() && (m_html.at(at) == u'"' || m_html.at(at) == u'\'')) {
            attribute.quote = m_html.at(at);
            // A missing closing quote makes the value run to the end of the text.
            const qsizetype close = m_html.indexOf(attribute.quote, at + 1);
            const qsizetype valueEnd = close < 0 ? m_html.size() : close;
            attribute.value = m_html.sliced(at + 1, valueEnd - at - 1);
            at = close < 0 ? m_html.size() : close + 1;
        } else {
            const qsizetype valueStart = at;
            // A "/" does not end an unquoted value: "<a href=x/>" has the value "x/" and is not
            // self-closing.
            while (at < m_html.size() && !isSpace(m_html.at(at)) && m_html.at(at) != u'>')
                ++at;
            attribute.value = m_html.sliced(valueStart, at - valueStart);
        }
    }
    attribute.text = m_html.sliced(start, at - start);
    m_at = at;
    return attribute;
}

// The content up to "</name" followed by a blank, "/" or ">" (letter case
// ignored); plaintext has no end tag.
Token Tokenizer::rawText()
{
    Token token;
    token.kind = Token::Kind::rawText;
    token.name = m_rawTextOf;
    token.start = m_at;
    token.finished = false;
    // Cleared before reading, so that the next call reads the end tag as markup.
    m_rawTextOf.clear();
    const QString closing = u"</"_s + token.name;
    qsizetype end = m_html.size();
    if (token.name != u"plaintext"_s) {
        for (qsizetype from = m_at;;) {
            const qsizetype close = m_html.indexOf(closing, from, Qt::CaseInsensitive);
            if (close < 0)
                break;
            const qsizetype after = close + closing.size();
            // A longer name such as "</scripts>" does not end a script, and neither does
            // "</script" as the last characters of the text.
            if (after < m_html.size() &&
                (isSpace(m_html.at(after)) || m_html.at(after) == u'/' || m_html.at(after) == u'>')) {
                end = close;
                token.finished = true;
                break;
            }
            from = after;
        }
    }
    // Stops before the "</", which leaves the end tag as the next token. The raw token is empty
    // for "<script></script>".
    token.end = end;
    m_at = end;
    return token;
}

} // namespace HtmlTokens
