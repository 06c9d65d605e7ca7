#include "design/TemplateCheck.h"

#include "design/DesignMessages.h"
#include "design/TemplateGrid.h"
#include "invoices/InvoiceHosts.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// Elements whose tags are dropped (their inner content stays as ordinary markup).
const QSet<QString> droppedTags{u"iframe"_s, u"frame"_s, u"frameset"_s, u"object"_s,     u"embed"_s,
                                u"applet"_s, u"base"_s,  u"portal"_s,   u"fencedframe"_s};

// Attributes whose address the browser loads as a resource of the page.
const QSet<QString> resourceAttributes{u"src"_s,         u"srcset"_s,   u"poster"_s,  u"data"_s,
                                       u"background"_s,  u"lowsrc"_s,   u"dynsrc"_s,  u"ping"_s,
                                       u"manifest"_s,    u"codebase"_s, u"archive"_s, u"icon"_s,
                                       u"imagesrcset"_s, u"profile"_s,  u"longdesc"_s};

// Attributes whose address the browser follows when the user acts.
const QSet<QString> linkAttributes{u"action"_s, u"formaction"_s, u"cite"_s};

bool isNameCharacter(QChar character)
{
    return character.isLetterOrNumber() || character == u'-' || character == u':' || character == u'_';
}

bool isSpace(QChar character)
{
    return character == u' ' || character == u'\t' || character == u'\n' || character == u'\r' ||
           character == u'\f';
}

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

// An address as the browser reads it: references decoded, blanks and control
// characters (which the browser skips in a scheme) removed, in lower case.
QString addressText(const QString& value)
{
    QString compact;
    for (const QChar character : decodedReferences(value)) {
        if (character.unicode() > 0x20 && character.unicode() != 0x7f)
            compact += character;
    }
    return compact.toLower();
}

// An attribute value written back between double quotes.
QString quotedAttribute(const QString& value)
{
    QString escaped = value;
    escaped.replace(u'&', u"&amp;"_s).replace(u'"', u"&quot;"_s);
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

class Cleaner
{
public:
    explicit Cleaner(const QString& html) : m_html(html) {}

    QString run()
    {
        while (m_at < m_html.size()) {
            const qsizetype open = m_html.indexOf(u'<', m_at);
            if (open < 0) {
                m_out += QStringView(m_html).sliced(m_at);
                break;
            }
            m_out += QStringView(m_html).sliced(m_at, open - m_at);
            m_at = open;
            readMarkup();
        }
        return m_out;
    }

    const QStringList& removed() const { return m_removed; }

    // A style sheet or a style attribute without outside addresses.
    static QString cleanCss(const QString& css, QStringList& removed)
    {
        static const QRegularExpression import(
            u"@import\\s+(?:url\\(\\s*)?(['\"]?)([^'\"\\)\\s;]*)\\1\\s*\\)?[^;]*;?"_s,
            QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression urlFunction(u"url\\(\\s*(['\"]?)(.*?)\\1\\s*\\)"_s,
                                                    QRegularExpression::CaseInsensitiveOption);
        // An escape that stands for a letter, digit or punctuation of a name
        // or address only hides it ("\\75rl(" is "url("): taken out.
        static const QRegularExpression hidingEscape(
            u"\\\\(?:0{0,4}(?:[46][1-9a-fA-F]|[57][0-9aA]|3[0-9aA]|2[89eEfF]|40)(?![0-9a-fA-F])(?:\\r\\n|[ \\t\\r\\n\\f])?|[g-zG-Z():/@.])"_s);
        static const QRegularExpression remoteString(
            u"(['\"])\\s*((?:[a-zA-Z][a-zA-Z0-9+.-]*:)?//[^'\"]*)\\1"_s);
        QString cleaned = replaceEach(css, hidingEscape, [&removed](const QRegularExpressionMatch& match) {
            removed.append(u"escaped name in a style \"%1\""_s.arg(match.captured(0)));
            return QString();
        });
        cleaned = replaceEach(cleaned, import, [&removed](const QRegularExpressionMatch& match) {
            if (isFontAddress(match.captured(2)))
                return match.captured(0);
            removed.append(u"style sheet import \"%1\""_s.arg(match.captured(2)));
            return QString();
        });
        cleaned = replaceEach(cleaned, urlFunction, [&removed](const QRegularExpressionMatch& match) {
            const QString address = match.captured(2);
            if (isInlineAddress(addressText(address)) || isFontAddress(address))
                return match.captured(0);
            removed.append(u"remote resource \"%1\""_s.arg(address));
            return u"none"_s;
        });
        return replaceEach(cleaned, remoteString, [&removed](const QRegularExpressionMatch& match) {
            if (isFontAddress(match.captured(2)))
                return match.captured(0);
            removed.append(u"remote resource \"%1\""_s.arg(match.captured(2)));
            return match.captured(1) + match.captured(1);
        });
    }

private:
    struct Attribute
    {
        QString name; // lower case
        QString value;
        QString text; // as written
        QChar quote;  // null when unquoted or without value
    };

    template <typename Replace>
    static QString replaceEach(const QString& text, const QRegularExpression& expression, Replace replace)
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

    void readMarkup()
    {
        const QStringView rest = QStringView(m_html).sliced(m_at);
        if (rest.startsWith(u"<!--"_s)) {
            const qsizetype end = m_html.indexOf(u"-->"_s, m_at + 4);
            copyUntil(end < 0 ? m_html.size() : end + 3);
            return;
        }
        if (rest.startsWith(u"<!"_s) || rest.startsWith(u"<?"_s)) {
            const qsizetype end = m_html.indexOf(u'>', m_at);
            copyUntil(end < 0 ? m_html.size() : end + 1);
            return;
        }
        const bool closing = rest.startsWith(u"</"_s);
        qsizetype nameStart = m_at + (closing ? 2 : 1);
        qsizetype nameEnd = nameStart;
        while (nameEnd < m_html.size() && isNameCharacter(m_html.at(nameEnd)))
            ++nameEnd;
        if (nameEnd == nameStart || !m_html.at(nameStart).isLetter()) {
            // Not a tag: a lone "<" in text.
            m_out += u"&lt;"_s;
            ++m_at;
            return;
        }
        const QString written = m_html.sliced(nameStart, nameEnd - nameStart);
        if (closing)
            readClosingTag(written.toLower(), nameEnd);
        else
            readOpeningTag(written, nameEnd);
    }

    void copyUntil(qsizetype end)
    {
        m_out += QStringView(m_html).sliced(m_at, end - m_at);
        m_at = end;
    }

    void readClosingTag(const QString& name, qsizetype nameEnd)
    {
        const qsizetype end = m_html.indexOf(u'>', nameEnd);
        const qsizetype after = end < 0 ? m_html.size() : end + 1;
        if (droppedTags.contains(name) || name == u"script"_s || name == u"link"_s)
            m_at = after;
        else
            copyUntil(after);
    }

    void readOpeningTag(const QString& written, qsizetype nameEnd)
    {
        const QString name = written.toLower();
        qsizetype at = nameEnd;
        QList<Attribute> attributes;
        bool selfClosing = false;
        bool ended = false;
        while (at < m_html.size()) {
            const QChar character = m_html.at(at);
            if (character == u'>') {
                ended = true;
                ++at;
                break;
            }
            if (isSpace(character) || character == u'/') {
                selfClosing = character == u'/';
                ++at;
                continue;
            }
            selfClosing = false;
            attributes.append(readAttribute(at));
        }
        m_at = at;
        if (!ended) {
            m_removed.append(u"unfinished tag <%1"_s.arg(name));
            return;
        }
        if (name == u"script"_s) {
            m_removed.append(u"script element"_s);
            skipElementContent(name);
            return;
        }
        if (droppedTags.contains(name)) {
            m_removed.append(u"<%1> element"_s.arg(name));
            return;
        }
        if (name == u"link"_s && !isFontLink(attributes)) {
            m_removed.append(u"<link> to an outside resource"_s);
            return;
        }
        if ((name == u"set"_s || name == u"animate"_s) && animatesAddress(attributes)) {
            m_removed.append(u"<%1> of an address"_s.arg(name));
            return;
        }
        if (name == u"meta"_s && isRefresh(attributes)) {
            m_removed.append(u"refresh"_s);
            return;
        }
        m_out += u'<' + written;
        for (const Attribute& attribute : std::as_const(attributes)) {
            if (const std::optional<QString> kept = keptAttribute(name, attribute))
                m_out += u' ' + *kept;
        }
        m_out += selfClosing ? u"/>"_s : u">"_s;
        if (name == u"style"_s) {
            const qsizetype end = closingTagAt(name);
            m_out += cleanCss(m_html.sliced(m_at, end - m_at), m_removed);
            m_at = end;
        }
    }

    Attribute readAttribute(qsizetype& at)
    {
        const qsizetype start = at;
        while (at < m_html.size() && !isSpace(m_html.at(at)) && m_html.at(at) != u'=' &&
               m_html.at(at) != u'>' && !(m_html.at(at) == u'/' && at > start))
            ++at;
        Attribute attribute;
        attribute.name = m_html.sliced(start, at - start).toLower();
        qsizetype look = at;
        while (look < m_html.size() && isSpace(m_html.at(look)))
            ++look;
        if (look < m_html.size() && m_html.at(look) == u'=') {
            at = look + 1;
            while (at < m_html.size() && isSpace(m_html.at(at)))
                ++at;
            if (at < m_html.size() && (m_html.at(at) == u'"' || m_html.at(at) == u'\'')) {
                attribute.quote = m_html.at(at);
                const qsizetype close = m_html.indexOf(attribute.quote, at + 1);
                const qsizetype valueEnd = close < 0 ? m_html.size() : close;
                attribute.value = m_html.sliced(at + 1, valueEnd - at - 1);
                at = close < 0 ? m_html.size() : close + 1;
            } else {
                const qsizetype valueStart = at;
                while (at < m_html.size() && !isSpace(m_html.at(at)) && m_html.at(at) != u'>')
                    ++at;
                attribute.value = m_html.sliced(valueStart, at - valueStart);
            }
        }
        attribute.text = m_html.sliced(start, at - start);
        return attribute;
    }

    std::optional<QString> keptAttribute(const QString& element, const Attribute& attribute)
    {
        const QString& name = attribute.name;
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
            return attribute.text;
        }
        if (isHref || resourceAttributes.contains(name)) {
            const bool allowed = (element == u"link"_s && isFontAddress(attribute.value)) ||
                                 (isInlineAddress(compact) && !isScriptAddress(compact));
            if (!allowed) {
                m_removed.append(u"remote resource \"%1\""_s.arg(attribute.value));
                return std::nullopt;
            }
            return attribute.text;
        }
        if (name == u"style"_s)
            return u"style="_s + quotedAttribute(cleanCss(decodedReferences(attribute.value), m_removed));
        return attribute.text;
    }

    static std::optional<QString> valueOf(const QList<Attribute>& attributes, const QString& name)
    {
        for (const Attribute& attribute : attributes) {
            if (attribute.name == name)
                return attribute.value;
        }
        return std::nullopt;
    }

    static bool isFontLink(const QList<Attribute>& attributes)
    {
        const std::optional<QString> href = valueOf(attributes, u"href"_s);
        return href && isFontAddress(*href);
    }

    // An animation that sets a link or picture address, which no check sees.
    static bool animatesAddress(const QList<Attribute>& attributes)
    {
        const QString target =
            valueOf(attributes, u"attributename"_s).value_or(QString()).trimmed().toLower();
        return target == u"href"_s || target == u"xlink:href"_s || target == u"src"_s;
    }

    static bool isRefresh(const QList<Attribute>& attributes)
    {
        const std::optional<QString> equiv = valueOf(attributes, u"http-equiv"_s);
        return equiv && equiv->trimmed().toLower() == u"refresh"_s;
    }

    // Where the element's closing tag starts; the end of the text without one.
    qsizetype closingTagAt(const QString& name) const
    {
        const qsizetype close = m_html.indexOf(u"</"_s + name, m_at, Qt::CaseInsensitive);
        return close < 0 ? m_html.size() : close;
    }

    void skipElementContent(const QString& name)
    {
        const qsizetype close = closingTagAt(name);
        if (close >= m_html.size()) {
            m_at = m_html.size();
            return;
        }
        const qsizetype end = m_html.indexOf(u'>', close);
        m_at = end < 0 ? m_html.size() : end + 1;
    }

    const QString& m_html;
    qsizetype m_at = 0;
    QString m_out;
    QStringList m_removed;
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
    cleaned.html = onGrid;
    return cleaned;
}

} // namespace TemplateCheck
