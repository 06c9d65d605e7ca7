#pragma once

#include <QList>
#include <QString>

// The tokens of an HTML text as a browser's tokenizer reads them: text,
// comments (with the ways HTML5 ends them: "<!-->", "--!>"), doctypes and
// other "<!" or "<?" declarations, start and end tags with their attributes
// (quoted values may hold "<" and ">"), and the content of the elements
// whose content is text up to their own end tag (script, style, xmp,
// iframe, noembed, noframes, noscript, title, textarea; plaintext to the
// end). One pass, each character read a bounded number of times.
namespace HtmlTokens {

struct Attribute
{
    QString name; // lower case
    QString value;
    QString text; // as written
    QChar quote;  // null when unquoted or without value
    bool hasValue = false;
};

struct Token
{
    enum class Kind {
        text,        // ordinary text, or a lone "<"
        comment,     // <!-- ... -->
        declaration, // <!doctype ...>, <!...>, <?...>, </ followed by no name
        startTag,
        endTag,
        rawText, // the content of a raw-text element; `name` is the element's
    };

    Kind kind = Kind::text;
    qsizetype start = 0;
    qsizetype end = 0; // one past the last character
    QString name;      // tags and raw text: the name in ASCII lower case
    QString written;   // tags: the name as written
    QList<Attribute> attributes;
    bool selfClosing = false;
    // Tags: the tag ended with ">" (a browser drops a tag cut off by the end
    // of the text). Raw text: its end tag follows.
    bool finished = true;
    bool isDoctype = false;
};

// Whether the element's content is read as text up to its own end tag.
bool isRawTextElement(const QString& lowerName);

class Tokenizer
{
public:
    explicit Tokenizer(const QString& html) : m_html(html) {}

    bool atEnd() const { return m_at >= m_html.size(); }
    Token next();

private:
    Token markup();
    Token comment(qsizetype start);
    Token untilGreaterThan(qsizetype start, qsizetype from, bool isDoctype);
    Token tag(qsizetype start, bool closing);
    Attribute attribute();
    Token rawText();

    const QString& m_html;
    qsizetype m_at = 0;
    // After the start tag of a raw-text element: its name.
    QString m_rawTextOf;
};

} // namespace HtmlTokens
