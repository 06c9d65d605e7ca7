#include "design/TemplateGrid.h"

#include "invoices/HtmlTokens.h"

#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString headerBlock = u"\n"
                            u"<header style=\"padding:32px 44px 12px;background:var(--paper,#fff);\">\n"
                            u"  <div style=\"font:800 24px/1 Inter,sans-serif;letter-spacing:-0.6px;"
                            u"color:var(--ink,#0E0E0E);\">Factuur {{number}}</div>\n"
                            u"  <div style=\"font:600 11px Inter,sans-serif;color:var(--muted,#6C6C6C);"
                            u"margin-top:4px;\">{{company_upper}}</div>\n"
                            u"</header>"_s;

const QString footerBlock =
    u"\n"
    u"<footer style=\"background:var(--banner,#1B1F25);color:#fff;padding:18px 44px;display:grid;"
    u"grid-template-columns:repeat(4,1fr);gap:16px;font:9.5px/1.55 Inter,sans-serif;\">\n"
    u"  <div>\n"
    u"    <div style=\"font-weight:700;font-size:10.5px;\">{{company}}</div>\n"
    u"    <div>{{address_html}}</div>\n"
    u"  </div>\n"
    u"  <div>\n"
    u"    <div><b>KVK</b> {{kvk}}</div>\n"
    u"    <div><b>BTW</b> {{btw}}</div>\n"
    u"  </div>\n"
    u"  <div>\n"
    u"    <div><b>IBAN</b> {{iban}}</div>\n"
    u"    <div>{{bank_name}}</div>\n"
    u"  </div>\n"
    u"  <div style=\"text-align:right;\">\n"
    u"    <div>{{email}}</div>\n"
    u"    <div>{{website}}</div>\n"
    u"    <div>{{phone}}</div>\n"
    u"  </div>\n"
    u"</footer>"_s;

using HtmlTokens::Token;

// The first tag of the text (not one in a comment, an attribute value or a
// raw-text element's content) that `wanted` accepts.
template <typename Wanted>
std::optional<Token> firstTag(const QString& html, Wanted wanted)
{
    HtmlTokens::Tokenizer tokens(html);
    while (!tokens.atEnd()) {
        Token token = tokens.next();
        if ((token.kind == Token::Kind::startTag || token.kind == Token::Kind::endTag) && token.finished &&
            wanted(token))
            return token;
    }
    return std::nullopt;
}

QString withGridCss(const QString& html)
{
    const std::optional<Token> styleEnd = firstTag(
        html, [](const Token& tag) { return tag.kind == Token::Kind::endTag && tag.name == u"style"_s; });
    if (styleEnd) {
        return QString(html).insert(styleEnd->start, u"\n"_s + TemplateGrid::pageRule() + u'\n' +
                                                         TemplateGrid::gridRule() + u'\n');
    }
    const std::optional<Token> body = firstTag(
        html, [](const Token& tag) { return tag.kind == Token::Kind::startTag && tag.name == u"body"_s; });
    if (body) {
        return QString(html).replace(body->start, 5,
                                     u"<style>\n"_s + TemplateGrid::pageRule() + u'\n' +
                                         TemplateGrid::gridRule() + u"</style>\n<body"_s);
    }
    return html;
}

// After the first body tag written in lower case.
QString withHeader(const QString& html)
{
    if (html.toLower().contains(u"<header"_s))
        return html;
    const std::optional<Token> body = firstTag(
        html, [](const Token& tag) { return tag.kind == Token::Kind::startTag && tag.written == u"body"_s; });
    if (!body)
        return html;
    return QString(html).insert(body->end, headerBlock);
}

QString withFooter(const QString& html)
{
    if (html.toLower().contains(u"<footer"_s))
        return html;
    const std::optional<Token> bodyEnd = firstTag(
        html, [](const Token& tag) { return tag.kind == Token::Kind::endTag && tag.name == u"body"_s; });
    if (!bodyEnd)
        return html;
    return QString(html).insert(bodyEnd->start, footerBlock + u'\n');
}

} // namespace

namespace TemplateGrid {

QString pageRule()
{
    return u"html, body { width: 794px !important; height: 1123px !important; overflow: hidden !important; }"_s;
}

QString gridRule()
{
    return u"body { display: grid !important; grid-template-rows: auto 1fr auto !important; }"_s;
}

QString enforceHeaderFooterGrid(const QString& html)
{
    return withFooter(withHeader(withGridCss(html)));
}

bool hasGrid(const QString& html)
{
    return html.contains(pageRule()) && html.contains(gridRule());
}

} // namespace TemplateGrid
