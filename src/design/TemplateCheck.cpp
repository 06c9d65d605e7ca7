#include "design/TemplateCheck.h"

#include "design/DesignMessages.h"
#include "design/TemplateGrid.h"
#include "invoices/HtmlTokens.h"
#include "invoices/InvoiceHosts.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Elements whose tags are dropped (their inner content stays as ordinary markup).
const QSet<QString> droppedTags{u"frame"_s,  u"frameset"_s, u"object"_s, u"embed"_s,
                                u"applet"_s, u"base"_s,     u"portal"_s, u"fencedframe"_s};

// Attributes whose address the browser loads as a resource of the page.
const QSet<QString> resourceAttributes{u"src"_s,         u"srcset"_s,   u"poster"_s,  u"data"_s,
                                       u"background"_s,  u"lowsrc"_s,   u"dynsrc"_s,  u"ping"_s,
                                       u"manifest"_s,    u"codebase"_s, u"archive"_s, u"icon"_s,
                                       u"imagesrcset"_s, u"profile"_s,  u"longdesc"_s};

// Attributes whose address the browser follows when the user acts.
const QSet<QString> linkAttributes{u"action"_s, u"formaction"_s, u"cite"_s};

// The attribute value with its character references decoded, as the browser
// hands it on.
QString decodedReferences(const QString& value)
{
    static const QRegularExpression reference(u"&(#x[0-9a-fA-F]+|#[0-9]+|[a-zA-Z]+);?"_s);
    static const QHash<QString, QString> named{
        {u"quot"_s, u"\""_s},  {u"apos"_s, u"'"_s},   {u"amp"_s, u"&"_s},  {u"lt"_s, u"<"_s},
        {u"gt"_s, u">"_s},     {u"lpar"_s, u"("_s},   {u"rpar"_s, u")"_s}, {u"colon"_s, u":"_s},
        {u"sol"_s, u"/"_s},    {u"bsol"_s, u"\\"_s},  {u"tab"_s, u"\t"_s}, {u"newline"_s, u"\n"_s},
        {u"period"_s, u"."_s}, {u"commat"_s, u"@"_s},
    };
    QString decoded;
    qsizetype from = 0;
    for (auto matches = reference.globalMatch(value); matches.hasNext();) {
        const QRegularExpressionMatch match = matches.next();
        const QString name = match.captured(1);
        QString replacement = match.captured(0);
        if (name.startsWith(u'#')) {
            bool ok = false;
            const uint code = name.startsWith(u"#x"_s, Qt::CaseInsensitive) ? name.mid(2).toUInt(&ok, 16)
                                                                            : name.mid(1).toUInt(&ok, 10);
            if (ok && code > 0 && code < 0x110000)
                replacement = QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
        } else if (const auto known = named.constFind(name.toLower()); known != named.cend()) {
            replacement = *known;
        }
        decoded += QStringView(value).sliced(from, match.capturedStart() - from);
        decoded += replacement;
        from = match.capturedEnd();
    }
    decoded += QStringView(value).sliced(from);
    return decoded;
}

// A decoded address without blanks and control characters (which the browser
// skips in a scheme), in lower case.
QString compactAddress(QStringView decoded)
{
    QString compact;
    for (const QChar character : decoded) {
        if (character.unicode() > 0x20 && character.unicode() != 0x7f)
            compact += character;
    }
    return compact.toLower();
}

// An address as the browser reads it: references decoded, then compacted.
QString addressText(const QString& value)
{
    return compactAddress(decodedReferences(value));
}

bool isHtmlSpace(QChar character)
{
    return character == u' ' || character == u'\t' || character == u'\n' || character == u'\f' ||
           character == u'\r';
}

// The addresses of a decoded "srcset" value, split as the browser splits it:
// an address runs to the next blank (a data address may hold commas), a
// descriptor to the next comma outside parentheses.
QList<QStringView> srcsetAddresses(QStringView value)
{
    QList<QStringView> addresses;
    qsizetype at = 0;
    const qsizetype size = value.size();
    while (at < size) {
        while (at < size && (isHtmlSpace(value[at]) || value[at] == u','))
            ++at;
        if (at == size)
            break;
        const qsizetype start = at;
        while (at < size && !isHtmlSpace(value[at]))
            ++at;
        QStringView address = value.sliced(start, at - start);
        if (address.endsWith(u',')) {
            while (address.endsWith(u','))
                address.chop(1);
            addresses.append(address);
            continue;
        }
        addresses.append(address);
        for (int depth = 0; at < size && (depth > 0 || value[at] != u','); ++at) {
            if (value[at] == u'(')
                ++depth;
            else if (value[at] == u')' && depth > 0)
                --depth;
        }
    }
    return addresses;
}

bool isInlineAddress(const QString& compact);
bool isScriptAddress(const QString& compact);

// Whether every address of a picture set stays inside the page.
bool isInlineSourceSet(const QString& value)
{
    const QString decoded = decodedReferences(value);
    const QList<QStringView> addresses = srcsetAddresses(decoded);
    return std::ranges::all_of(addresses, [](QStringView address) {
        const QString compact = compactAddress(address);
        return isInlineAddress(compact) && !isScriptAddress(compact);
    });
}

// An attribute value written back between double quotes.
QString quotedAttribute(const QString& value)
{
    QString escaped = value;
    escaped.replace(u'&', u"&amp;"_s)
        .replace(u'"', u"&quot;"_s)
        .replace(u'<', u"&lt;"_s)
        .replace(u'>', u"&gt;"_s);
    return u'"' + escaped + u'"';
}

QString authorityOf(const QUrl& url)
{
    const QString host = url.host().toLower();
    return url.port() < 0 ? host : host + u':' + QString::number(url.port());
}

// The web-font service's style sheets and font files over https.
bool isFontAddress(const QString& address)
{
    QString text = address.trimmed();
    if (text.startsWith(u"//"_s))
        text.prepend(u"https:"_s);
    const QUrl url(text);
    if (!url.isValid() || url.scheme().toLower() != u"https"_s)
        return false;
    const QString authority = authorityOf(url);
    return (authority == InvoiceHosts::fontStyleSheetHost().toLower() && url.path().startsWith(u"/css"_s)) ||
           authority == InvoiceHosts::fontFileHost().toLower();
}

bool isInlineAddress(const QString& compact)
{
    return compact.isEmpty() || compact.startsWith(u'#') || compact.startsWith(u"data:"_s);
}

bool isScriptAddress(const QString& compact)
{
    return compact.startsWith(u"javascript:"_s) || compact.startsWith(u"vbscript:"_s) ||
           compact.startsWith(u"data:text/html"_s);
}

// Characters that make a tag or attribute name one no template needs, and
// that a browser may read differently once the name is written back.
bool isOddName(const QString& name)
{
    return name.isEmpty() || name.contains(u'<') || name.contains(u'"') || name.contains(u'\'') ||
           name.contains(u'=') || name.contains(u'`');
}

// Raw-text elements taken out with their content.
const QSet<QString> droppedWithContent{u"script"_s,   u"xmp"_s,      u"iframe"_s,   u"noembed"_s,
                                       u"noframes"_s, u"noscript"_s, u"plaintext"_s};

template <typename Replace>
QString replaceEach(const QString& text, const QRegularExpression& expression, Replace replace)
{
    QString result;
    qsizetype from = 0;
    for (auto matches = expression.globalMatch(text); matches.hasNext();) {
        const QRegularExpressionMatch match = matches.next();
        result += QStringView(text).sliced(from, match.capturedStart() - from);
        result += replace(match);
        from = match.capturedEnd();
    }
    result += QStringView(text).sliced(from);
    return result;
}

bool templateCheckStartsWithAt(const QString& text, qsizetype at, QStringView word)
{
    return QStringView(text).sliced(at).startsWith(word, Qt::CaseInsensitive);
}

// The address of an @import statement: after "@import", blanks, an optional
// "url(", blanks and an optional quote, up to a quote, ")", blank or ";".
QString importAddress(const QString& statement)
{
    qsizetype at = 7;
    const auto skipBlanks = [&statement, &at] {
        while (at < statement.size() && statement.at(at).isSpace())
            ++at;
    };
    skipBlanks();
    if (templateCheckStartsWithAt(statement, at, u"url(")) {
        at += 4;
        skipBlanks();
    }
    if (at < statement.size() && (statement.at(at) == u'"' || statement.at(at) == u'\''))
        ++at;
    const qsizetype start = at;
    while (at < statement.size() && statement.at(at) != u'"' && statement.at(at) != u'\'' &&
           statement.at(at) != u')' && statement.at(at) != u';' && !statement.at(at).isSpace())
        ++at;
    return statement.sliced(start, at - start);
}

// The address inside url( ... ) without blanks and quotes around it.
QString urlAddress(QStringView inner)
{
    inner = inner.trimmed();
    if (!inner.isEmpty() && (inner.front() == u'"' || inner.front() == u'\'')) {
        const QChar quote = inner.front();
        inner = inner.sliced(1);
        if (!inner.isEmpty() && inner.back() == quote)
            inner.chop(1);
    }
    return inner.toString();
}

// @import statements and url() functions: each read once, to the next ";"
// or ")" (or the end), so the time grows with the length of the text alone.
QString withoutRemoteImportsAndUrls(const QString& css, QStringList& removed)
{
    QString out;
    out.reserve(css.size());
    qsizetype at = 0;
    while (at < css.size()) {
        const QChar character = css.at(at);
        if (character == u'@' && templateCheckStartsWithAt(css, at, u"@import")) {
            const qsizetype semicolon = css.indexOf(u';', at);
            const qsizetype end = semicolon < 0 ? css.size() : semicolon + 1;
            const QString statement = css.sliced(at, end - at);
            const QString address = importAddress(statement);
            if (isFontAddress(address))
                out += statement;
            else
                removed.append(u"style sheet import \"%1\""_s.arg(address));
            at = end;
            continue;
        }
        if ((character == u'u' || character == u'U') && templateCheckStartsWithAt(css, at, u"url(")) {
            const qsizetype close = css.indexOf(u')', at + 4);
            const qsizetype innerEnd = close < 0 ? css.size() : close;
            const qsizetype end = close < 0 ? css.size() : close + 1;
            const QString address = urlAddress(QStringView(css).sliced(at + 4, innerEnd - at - 4));
            if (isInlineAddress(addressText(address)) || isFontAddress(address)) {
                out += QStringView(css).sliced(at, end - at);
            } else {
                removed.append(u"remote resource \"%1\""_s.arg(address));
                out += u"none"_s;
            }
            at = end;
            continue;
        }
        out += character;
        ++at;
    }
    return out;
}

bool isAsciiLetterOrDigit(QChar character)
{
    const char16_t code = character.unicode();
    return (code >= u'a' && code <= u'z') || (code >= u'A' && code <= u'Z') || (code >= u'0' && code <= u'9');
}

bool isQuote(QChar character)
{
    return character == u'"' || character == u'\'';
}

// Quoted strings holding an address with "//" (image-set and the like),
// found from quote to quote in one pass.
QString withoutRemoteStrings(const QString& css, QStringList& removed)
{
    static const QRegularExpression remote(u"^\\s*((?:[a-zA-Z][a-zA-Z0-9+.-]*:)?//.*)$"_s,
                                           QRegularExpression::DotMatchesEverythingOption);
    QString out;
    out.reserve(css.size());
    qsizetype at = 0;
    while (at < css.size()) {
        if (!isQuote(css.at(at))) {
            out += css.at(at);
            ++at;
            continue;
        }
        qsizetype next = at + 1;
        while (next < css.size() && !isQuote(css.at(next)))
            ++next;
        if (next >= css.size() || css.at(next) != css.at(at)) {
            out += QStringView(css).sliced(at, next - at);
            at = next;
            continue;
        }
        const QString content = css.sliced(at + 1, next - at - 1);
        const QRegularExpressionMatch match = remote.match(content);
        if (match.hasMatch() && !isFontAddress(match.captured(1))) {
            removed.append(u"remote resource \"%1\""_s.arg(match.captured(1)));
            out += css.at(at);
            out += css.at(at);
        } else {
            out += QStringView(css).sliced(at, next + 1 - at);
        }
        at = next + 1;
    }
    return out;
}

// Entity names a browser reads in text even without their ";".
bool startsWithLegacyEntity(QStringView letters)
{
    static const QStringList names{
        u"AElig"_s,  u"AMP"_s,    u"Aacute"_s, u"Acirc"_s,  u"Agrave"_s, u"Aring"_s,  u"Atilde"_s,
        u"Auml"_s,   u"COPY"_s,   u"Ccedil"_s, u"ETH"_s,    u"Eacute"_s, u"Ecirc"_s,  u"Egrave"_s,
        u"Euml"_s,   u"GT"_s,     u"Iacute"_s, u"Icirc"_s,  u"Igrave"_s, u"Iuml"_s,   u"LT"_s,
        u"Ntilde"_s, u"Oacute"_s, u"Ocirc"_s,  u"Ograve"_s, u"Oslash"_s, u"Otilde"_s, u"Ouml"_s,
        u"QUOT"_s,   u"REG"_s,    u"THORN"_s,  u"Uacute"_s, u"Ucirc"_s,  u"Ugrave"_s, u"Uuml"_s,
        u"Yacute"_s, u"aacute"_s, u"acirc"_s,  u"acute"_s,  u"aelig"_s,  u"agrave"_s, u"amp"_s,
        u"aring"_s,  u"atilde"_s, u"auml"_s,   u"brvbar"_s, u"ccedil"_s, u"cedil"_s,  u"cent"_s,
        u"copy"_s,   u"curren"_s, u"deg"_s,    u"divide"_s, u"eacute"_s, u"ecirc"_s,  u"egrave"_s,
        u"eth"_s,    u"euml"_s,   u"frac12"_s, u"frac14"_s, u"frac34"_s, u"gt"_s,     u"iacute"_s,
        u"icirc"_s,  u"iexcl"_s,  u"igrave"_s, u"iquest"_s, u"iuml"_s,   u"laquo"_s,  u"lt"_s,
        u"macr"_s,   u"micro"_s,  u"middot"_s, u"nbsp"_s,   u"not"_s,    u"ntilde"_s, u"oacute"_s,
        u"ocirc"_s,  u"ograve"_s, u"ordf"_s,   u"ordm"_s,   u"oslash"_s, u"otilde"_s, u"ouml"_s,
        u"para"_s,   u"plusmn"_s, u"pound"_s,  u"quot"_s,   u"raquo"_s,  u"reg"_s,    u"sect"_s,
        u"shy"_s,    u"sup1"_s,   u"sup2"_s,   u"sup3"_s,   u"szlig"_s,  u"thorn"_s,  u"times"_s,
        u"uacute"_s, u"ucirc"_s,  u"ugrave"_s, u"uml"_s,    u"uuml"_s,   u"yacute"_s, u"yen"_s,
        u"yuml"_s};
    for (const QString& name : names) {
        if (letters.startsWith(name))
            return true;
    }
    return false;
}

// Whether the "&" at `at` starts a character reference that a browser
// decodes in ordinary text.
bool startsReference(const QString& text, qsizetype at)
{
    qsizetype end = at + 1;
    if (end < text.size() && text.at(end) == u'#')
        return true;
    while (end < text.size() && end - at <= 32 && isAsciiLetterOrDigit(text.at(end)))
        ++end;
    const QStringView letters = QStringView(text).sliced(at + 1, end - at - 1);
    if (letters.isEmpty())
        return false;
    return (end < text.size() && text.at(end) == u';') || startsWithLegacyEntity(letters);
}

// Style sheet text that reads the same as an element's raw text and as
// ordinary text (inside an SVG drawing, where character references count):
// "<" and the "&" of a reference written as CSS escapes.
QString asStyleElementText(const QString& css)
{
    QString text;
    text.reserve(css.size());
    for (qsizetype at = 0; at < css.size(); ++at) {
        const QChar character = css.at(at);
        if (character == u'<')
            text += u"\\3c "_s;
        else if (character == u'&' && startsReference(css, at))
            text += u"\\26 "_s;
        else
            text += character;
    }
    return text;
}

class Cleaner
{
public:
    explicit Cleaner(const QString& html) : m_html(html), m_tokens(html) {}

    QString run()
    {
        using Kind = HtmlTokens::Token::Kind;
        while (!m_tokens.atEnd()) {
            const HtmlTokens::Token token = m_tokens.next();
            switch (token.kind) {
            case Kind::text:
                m_out += sourceOf(token).toString().replace(u'<', u"&lt;"_s);
                break;
            case Kind::comment:
                break;
            case Kind::declaration:
                if (token.isDoctype)
                    m_out += u"<!doctype html>"_s;
                break;
            case Kind::startTag:
                startTag(token);
                break;
            case Kind::endTag:
                endTag(token);
                break;
            case Kind::rawText:
                rawText(token);
                break;
            }
        }
        return m_out;
    }

    const QStringList& removed() const { return m_removed; }

    // A style sheet or a style attribute without outside addresses.
    static QString cleanCss(const QString& css, QStringList& removed)
    {
        // An escape that stands for a letter, digit or punctuation of a name
        // or address only hides it ("\\75rl(" is "url("): taken out.
        static const QRegularExpression hidingEscape(
            u"\\\\(?:0{0,4}(?:[46][1-9a-fA-F]|[57][0-9aA]|3[0-9aA]|2[89eEfF]|40)(?![0-9a-fA-F])(?:\\r\\n|[ \\t\\r\\n\\f])?|[g-zG-Z():/@.])"_s);
        const QString cleaned =
            replaceEach(css, hidingEscape, [&removed](const QRegularExpressionMatch& match) {
                removed.append(u"escaped name in a style \"%1\""_s.arg(match.captured(0)));
                return QString();
            });
        return withoutRemoteStrings(withoutRemoteImportsAndUrls(cleaned, removed), removed);
    }

private:
    QStringView sourceOf(const HtmlTokens::Token& token) const
    {
        return QStringView(m_html).sliced(token.start, token.end - token.start);
    }

    void startTag(const HtmlTokens::Token& token)
    {
        const QString& name = token.name;
        if (!token.finished) {
            m_removed.append(u"unfinished tag <%1"_s.arg(name));
            return;
        }
        if (isOddName(name)) {
            m_removed.append(u"tag with an odd name"_s);
            m_skipRawText = HtmlTokens::isRawTextElement(name);
            return;
        }
        if (droppedWithContent.contains(name)) {
            m_removed.append(name == u"script"_s ? u"script element"_s : u"<%1> element"_s.arg(name));
            m_skipRawText = true;
            return;
        }
        if (droppedTags.contains(name)) {
            m_removed.append(u"<%1> element"_s.arg(name));
            return;
        }
        if (name == u"link"_s && !isFontLink(token.attributes)) {
            m_removed.append(u"<link> to an outside resource"_s);
            return;
        }
        if ((name == u"set"_s || name == u"animate"_s) && animatesAddress(token.attributes)) {
            m_removed.append(u"<%1> of an address"_s.arg(name));
            return;
        }
        if (name == u"meta"_s && isRefresh(token.attributes)) {
            m_removed.append(u"refresh"_s);
            return;
        }
        m_out += u'<' + token.written;
        for (const HtmlTokens::Attribute& attribute : token.attributes) {
            if (const std::optional<QString> kept = keptAttribute(name, attribute))
                m_out += u' ' + *kept;
        }
        m_out += token.selfClosing ? u"/>"_s : u">"_s;
    }

    void endTag(const HtmlTokens::Token& token)
    {
        const QString& name = token.name;
        if (!token.finished || isOddName(name) || droppedWithContent.contains(name) ||
            droppedTags.contains(name) || name == u"link"_s)
            return;
        m_out += u"</"_s + token.written + u'>';
    }

    // The content of style, title and textarea, written so that no tag can
    // start in it, and closed even when its end tag is missing.
    void rawText(const HtmlTokens::Token& token)
    {
        if (std::exchange(m_skipRawText, false))
            return;
        const QString content = sourceOf(token).toString();
        if (token.name == u"style"_s)
            m_out += asStyleElementText(cleanCss(content, m_removed));
        else
            m_out += QString(content).replace(u'<', u"&lt;"_s);
        if (!token.finished)
            m_out += u"</"_s + token.name + u'>';
    }

    std::optional<QString> keptAttribute(const QString& element, const HtmlTokens::Attribute& attribute)
    {
        const QString& name = attribute.name;
        if (isOddName(name)) {
            m_removed.append(u"attribute with an odd name"_s);
            return std::nullopt;
        }
        if (name.startsWith(u"on"_s)) {
            m_removed.append(u"event handler \"%1\""_s.arg(name));
            return std::nullopt;
        }
        if (name == u"srcdoc"_s) {
            m_removed.append(u"srcdoc"_s);
            return std::nullopt;
        }
        const QString compact = addressText(attribute.value);
        const bool followed = element == u"a"_s || element == u"area"_s || linkAttributes.contains(name);
        const bool isHref = name == u"href"_s || name == u"xlink:href"_s;
        if ((isHref && followed) || linkAttributes.contains(name)) {
            if (isScriptAddress(compact)) {
                m_removed.append(u"script address in \"%1\""_s.arg(name));
                return std::nullopt;
            }
            return writtenBack(attribute);
        }
        if (name == u"srcset"_s || name == u"imagesrcset"_s) {
            if (!isInlineSourceSet(attribute.value)) {
                m_removed.append(u"remote resource \"%1\""_s.arg(attribute.value));
                return std::nullopt;
            }
            return writtenBack(attribute);
        }
        if (isHref || resourceAttributes.contains(name)) {
            const bool allowed = (element == u"link"_s && isFontAddress(attribute.value)) ||
                                 (isInlineAddress(compact) && !isScriptAddress(compact));
            if (!allowed) {
                m_removed.append(u"remote resource \"%1\""_s.arg(attribute.value));
                return std::nullopt;
            }
            return writtenBack(attribute);
        }
        if (name == u"style"_s)
            return u"style="_s + quotedAttribute(cleanCss(decodedReferences(attribute.value), m_removed));
        return writtenBack(attribute);
    }

    // As written, unless its value holds "<" or ">" or a quote that could end
    // it elsewhere: then between double quotes with those as references.
    static QString writtenBack(const HtmlTokens::Attribute& attribute)
    {
        const QString& value = attribute.value;
        const bool plain = !value.contains(u'<') && !value.contains(u'>') &&
                           (!attribute.quote.isNull() || (!value.contains(u'"') && !value.contains(u'\'') &&
                                                          !value.contains(u'`') && !value.contains(u'=')));
        if (!attribute.hasValue || plain)
            return attribute.text;
        QString escaped = value;
        escaped.replace(u'"', u"&quot;"_s).replace(u'<', u"&lt;"_s).replace(u'>', u"&gt;"_s);
        return attribute.name + u"=\""_s + escaped + u'"';
    }

    static std::optional<QString> valueOf(const QList<HtmlTokens::Attribute>& attributes, const QString& name)
    {
        for (const HtmlTokens::Attribute& attribute : attributes) {
            if (attribute.name == name)
                return attribute.value;
        }
        return std::nullopt;
    }

    static bool isFontLink(const QList<HtmlTokens::Attribute>& attributes)
    {
        const std::optional<QString> href = valueOf(attributes, u"href"_s);
        return href && isFontAddress(*href);
    }

    // An animation that sets a link or picture address, which no check sees.
    static bool animatesAddress(const QList<HtmlTokens::Attribute>& attributes)
    {
        const QString target =
            valueOf(attributes, u"attributename"_s).value_or(QString()).trimmed().toLower();
        return target == u"href"_s || target == u"xlink:href"_s || target == u"src"_s;
    }

    static bool isRefresh(const QList<HtmlTokens::Attribute>& attributes)
    {
        const std::optional<QString> equiv = valueOf(attributes, u"http-equiv"_s);
        return equiv && equiv->trimmed().toLower() == u"refresh"_s;
    }

    const QString& m_html;
    HtmlTokens::Tokenizer m_tokens;
    QString m_out;
    QStringList m_removed;
    // The start tag of a raw-text element was taken out: so is its content.
    bool m_skipRawText = false;
};

} // namespace

namespace TemplateCheck {

Outcome clean(const QString& html)
{
    Cleaner cleaner(html);
    QString cleaned = cleaner.run();
    return {std::move(cleaned), QString(), cleaner.removed()};
}

Outcome forUse(const QString& html)
{
    if (html.size() > largestTemplate)
        return {std::nullopt, DesignMessages::templateTooLarge(largestTemplate / 1024), {}};
    if (html.trimmed().isEmpty())
        return {std::nullopt, DesignMessages::templateEmpty(), {}};
    Outcome cleaned = clean(html);
    // What the first pass put together (a tag split by a removed one) must
    // not survive: a clean template has nothing left to take out.
    if (!clean(*cleaned.html).removed.isEmpty())
        return {std::nullopt, DesignMessages::templateStillUnsafe(), cleaned.removed};
    const QString onGrid = TemplateGrid::enforceHeaderFooterGrid(*cleaned.html);
    if (!TemplateGrid::hasGrid(onGrid))
        return {std::nullopt, DesignMessages::templateNoGrid(), cleaned.removed};
    // The header and footer went in at tags; what comes out is checked again.
    if (!clean(onGrid).removed.isEmpty())
        return {std::nullopt, DesignMessages::templateStillUnsafe(), cleaned.removed};
    cleaned.html = onGrid;
    return cleaned;
}

} // namespace TemplateCheck
