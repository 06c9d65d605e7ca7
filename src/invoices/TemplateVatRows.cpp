#include "invoices/TemplateVatRows.h"

#include "invoices/HtmlTokens.h"
#include "invoices/InvoiceText.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;
using HtmlTokens::Token;
using InvoiceText::escape;

namespace {

// Elements that hold one line of a totals block.
bool isTotalsLine(const QString& name)
{
    static const QSet<QString> lines{u"tr"_s, u"div"_s, u"p"_s,       u"li"_s,
                                     u"dd"_s, u"dt"_s,  u"section"_s, u"article"_s};
    return lines.contains(name);
}

bool isVoidElement(const QString& name)
{
    static const QSet<QString> names{u"area"_s,  u"base"_s,   u"br"_s,    u"col"_s,  u"embed"_s,
                                     u"hr"_s,    u"img"_s,    u"input"_s, u"link"_s, u"meta"_s,
                                     u"param"_s, u"source"_s, u"track"_s, u"wbr"_s};
    return names.contains(name);
}

bool opensElement(const Token& token)
{
    return token.kind == Token::Kind::startTag && !token.selfClosing && !isVoidElement(token.name);
}

QList<Token> tokensOf(const QString& html)
{
    QList<Token> tokens;
    for (HtmlTokens::Tokenizer tokenizer(html); !tokenizer.atEnd();)
        tokens.append(tokenizer.next());
    return tokens;
}

// The class and style attributes of a tag, as written, each after a blank.
QString lookOf(const Token& tag)
{
    QString look;
    for (const HtmlTokens::Attribute& attribute : tag.attributes) {
        if (attribute.name == u"class"_s || attribute.name == u"style"_s)
            look += u' ' + attribute.text;
    }
    return look;
}

int columnSpan(const Token& cell)
{
    for (const HtmlTokens::Attribute& attribute : cell.attributes) {
        bool ok = false;
        const int span = attribute.value.trimmed().toInt(&ok);
        if (attribute.name == u"colspan"_s && ok && span > 0)
            return std::min(span, 1000);
    }
    return 1;
}

// Where the element that an end tag of `name` closes stands among the open
// ones; -1 when none of the innermost has that name (a browser then ignores
// the end tag). Only the innermost are searched, so that a template of many
// unclosed elements is still read in one pass.
qsizetype closedBy(const QStringList& open, const QString& name)
{
    constexpr qsizetype searched = 64;
    for (qsizetype at = open.size() - 1; at >= 0 && at >= open.size() - searched; --at) {
        if (open[at] == name)
            return at;
    }
    return -1;
}

QString element(const QString& name, const QString& look, const QString& content)
{
    return u'<' + name + look + u'>' + content + u"</"_s + name + u'>';
}

// The line of a totals block that holds a placeholder: its start tag, where
// it ends, and the elements inside it that the rows copy.
struct TotalsLine
{
    Token start;
    std::optional<qsizetype> end; // none when the template never closes it
    QList<Token> children;        // direct children; of a table row, its cells
    int columns = 0;              // a table row's cells, their spans counted
    bool holdsTable = false;

    // Whether the element holds more than a line of the totals: the lines of
    // the invoice, a table, or one of `others` (such as the grand total). A
    // page's wrapper is such an element; a copy of it per rate would repeat
    // the whole sheet.
    bool holdsMoreThanALine(const QString& body, const QStringList& others) const
    {
        if (holdsTable)
            return true;
        const QStringView content =
            QStringView(body).sliced(start.end, end.value_or(body.size()) - start.end);
        if (content.contains(u"{{line_rows_html}}"_s))
            return true;
        return std::any_of(others.begin(), others.end(),
                           [&content](const QString& other) { return content.contains(other); });
    }

    // One row written in the line's own elements.
    QString rowLike(const QString& label, const QString& amount) const
    {
        const QString look = lookOf(start);
        if (children.isEmpty())
            return element(start.name, look, label + u": "_s + amount);
        const Token& first = children.first();
        const Token& last = children.last();
        if (start.name == u"tr"_s) {
            if (columns < 2)
                return element(start.name, look, element(last.name, lookOf(last), label + u": "_s + amount));
            const QString span = u" colspan=\"%1\""_s.arg(columns - 1);
            return element(start.name, look,
                           element(first.name, lookOf(first) + span, label) +
                               element(last.name, lookOf(last), amount));
        }
        if (children.size() < 2)
            return element(start.name, look, label + u": "_s + amount);
        return element(start.name, look,
                       element(first.name, lookOf(first), label) + element(last.name, lookOf(last), amount));
    }
};

// The innermost totals line open at `position`, read from the tokens.
std::optional<TotalsLine> lineAround(const QList<Token>& tokens, qsizetype position)
{
    QList<qsizetype> open; // token indexes of the open elements, outermost first
    QStringList openNames;
    for (qsizetype at = 0; at < tokens.size() && tokens[at].end <= position; ++at) {
        const Token& token = tokens[at];
        if (opensElement(token)) {
            open.append(at);
            openNames.append(token.name);
        } else if (token.kind == Token::Kind::endTag) {
            if (const qsizetype closed = closedBy(openNames, token.name); closed >= 0) {
                open.resize(closed);
                openNames.resize(closed);
            }
        }
    }
    qsizetype innermost = open.size() - 1;
    while (innermost >= 0 && !isTotalsLine(tokens[open[innermost]].name))
        --innermost;
    if (innermost < 0)
        return std::nullopt;

    TotalsLine line;
    line.start = tokens[open[innermost]];
    QSet<QString> enclosing;
    for (qsizetype i = 0; i < innermost; ++i)
        enclosing.insert(tokens[open[i]].name);
    const bool tableRow = line.start.name == u"tr"_s;
    QStringList inside; // elements open inside the line
    int nestedTables = 0;
    for (qsizetype i = open[innermost] + 1; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        if (token.kind == Token::Kind::startTag) {
            if (tableRow && (token.name == u"td"_s || token.name == u"th"_s) && nestedTables == 0) {
                line.children.append(token);
                line.columns += columnSpan(token);
            } else if (!tableRow && inside.isEmpty() && !isVoidElement(token.name)) {
                line.children.append(token);
            }
            if (token.name == u"table"_s) {
                line.holdsTable = true;
                if (opensElement(token))
                    ++nestedTables;
            }
            if (opensElement(token))
                inside.append(token.name);
            continue;
        }
        if (token.kind != Token::Kind::endTag)
            continue;
        if (token.name == u"table"_s && nestedTables > 0)
            --nestedTables;
        const qsizetype match = closedBy(inside, token.name);
        if (match >= 0) {
            inside.resize(match);
        } else if (token.name == line.start.name) {
            line.end = token.end;
            break;
        } else if (enclosing.contains(token.name)) {
            line.end = token.start; // closed by its parent's end tag
            break;
        }
    }
    return line;
}

// Where `placeholder` stands in the text of the page, not in a tag, comment,
// script or style, in order.
QList<qsizetype> placeholdersInText(const QString& body, const QList<Token>& tokens,
                                    const QString& placeholder)
{
    QList<qsizetype> found;
    for (const Token& token : tokens) {
        if (token.kind != Token::Kind::text)
            continue;
        const QStringView text = QStringView(body).sliced(token.start, token.end - token.start);
        for (qsizetype at = text.indexOf(placeholder); at >= 0; at = text.indexOf(placeholder, at + 1))
            found.append(token.start + at);
    }
    return found;
}

// Where the last `placeholder` stands in the text of the page; -1 when it stands in none.
qsizetype lastPlaceholderInText(const QString& body, const QList<Token>& tokens, const QString& placeholder)
{
    const QList<qsizetype> found = placeholdersInText(body, tokens, placeholder);
    return found.isEmpty() ? -1 : found.last();
}

// The text a line shows besides its placeholders, in letters and digits.
qsizetype wordsOfLine(const QString& body, const QList<Token>& tokens, qsizetype from, qsizetype to)
{
    static const QRegularExpression placeholder(u"\\{\\{[a-zA-Z_]+\\}\\}"_s);
    qsizetype letters = 0;
    for (const Token& token : tokens) {
        if (token.kind != Token::Kind::text || token.end <= from || token.start >= to)
            continue;
        const qsizetype start = std::max(token.start, from);
        QString text = body.sliced(start, std::min(token.end, to) - start);
        text.remove(placeholder);
        letters += std::count_if(text.cbegin(), text.cend(), [](QChar c) { return c.isLetterOrNumber(); });
    }
    return letters;
}

// The letters and digits that a line of the totals shows beside its amount at most: "BTW 21% verlegd".
constexpr qsizetype longestTotalsLabel = 24;

QString insertedAt(const QString& text, qsizetype at, const QString& inserted)
{
    return QString(text).insert(at, inserted);
}

} // namespace

namespace TemplateVatRows {

QString rowsHtml(const QList<InvoiceMetadata::VatRow>& rows, const Money& money)
{
    QString html;
    for (const InvoiceMetadata::VatRow& row : rows) {
        html += u"<div class='vat-row'><span class='vat-label'>"_s +
                escape(InvoiceMetadata::vatLabel(row, money)) + u"</span> <span class='vat-amt'>"_s +
                escape(money(row.amount)) + u"</span></div>"_s;
    }
    return html;
}

QString withRowsPlaced(const QString& body, const QList<InvoiceMetadata::VatRow>& rows, const Money& money)
{
    if (rows.size() < 2)
        return body;
    const QList<Token> tokens = tokensOf(body);
    // A placeholder of the rows in a comment, a tag or a script shows none of them.
    if (!placeholdersInText(body, tokens, u"{{vat_rows_html}}"_s).isEmpty())
        return body;
    const auto writtenLike = [&rows, &money](const TotalsLine& line) {
        QString html;
        for (const InvoiceMetadata::VatRow& row : rows)
            html += line.rowLike(escape(InvoiceMetadata::vatLabel(row, money)), escape(money(row.amount)));
        return html;
    };

    const QString vatAmount = u"{{vat_amount}}"_s;
    const QString grand = u"{{grand}}"_s;
    // The VAT total of the totals: a line that says little besides it, not a
    // sentence that names the total too (such as a note on the VAT in the
    // footer); the last such, else the last one.
    const QList<qsizetype> totals = placeholdersInText(body, tokens, vatAmount);
    for (auto at = totals.crbegin(); at != totals.crend(); ++at) {
        const std::optional<TotalsLine> line = lineAround(tokens, *at);
        if (line && line->end && !line->holdsMoreThanALine(body, {grand}) &&
            wordsOfLine(body, tokens, line->start.end, *line->end) <= longestTotalsLabel)
            return insertedAt(body, *line->end, writtenLike(*line));
    }
    if (!totals.isEmpty()) {
        const qsizetype at = totals.last();
        const std::optional<TotalsLine> line = lineAround(tokens, at);
        if (line && line->end && !line->holdsMoreThanALine(body, {grand}))
            return insertedAt(body, *line->end, writtenLike(*line));
        return insertedAt(body, at + vatAmount.size(), rowsHtml(rows, money));
    }
    if (const qsizetype at = lastPlaceholderInText(body, tokens, grand); at >= 0) {
        const std::optional<TotalsLine> line = lineAround(tokens, at);
        if (line && !line->holdsMoreThanALine(body, {}))
            return insertedAt(body, line->start.start, writtenLike(*line));
        return insertedAt(body, at, rowsHtml(rows, money));
    }
    return body;
}

} // namespace TemplateVatRows
