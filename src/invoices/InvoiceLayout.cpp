/*
 * Lists the layouts, converts them to and from their stored names, and chooses the one for a
 * stored style. fromRawName searches all() by rawName, so a new layout needs an entry in both
 * before a style can name it.
 */
#include "invoices/InvoiceLayout.h"

using namespace Qt::StringLiterals;

namespace InvoiceLayouts {

const QList<InvoiceLayout>& all()
{
    static const QList<InvoiceLayout> layouts = {
        InvoiceLayout::aiCustom,     InvoiceLayout::lightMinimalAccent, InvoiceLayout::editorialMono,
        InvoiceLayout::modernRibbon, InvoiceLayout::signatureEditorial, InvoiceLayout::boldDark,
        InvoiceLayout::editorial,    InvoiceLayout::pastelModern,       InvoiceLayout::minimalistMono,
    };
    return layouts;
}

// Stored styles hold these texts: changing one would make fromRawName miss the styles saved with
// it.
QString rawName(InvoiceLayout layout)
{
    switch (layout) {
    case InvoiceLayout::aiCustom:
        return u"aiCustom"_s;
    case InvoiceLayout::lightMinimalAccent:
        return u"lightMinimalAccent"_s;
    case InvoiceLayout::editorialMono:
        return u"editorialMono"_s;
    case InvoiceLayout::modernRibbon:
        return u"modernRibbon"_s;
    case InvoiceLayout::signatureEditorial:
        return u"signatureEditorial"_s;
    case InvoiceLayout::boldDark:
        return u"boldDark"_s;
    case InvoiceLayout::editorial:
        return u"editorial"_s;
    case InvoiceLayout::pastelModern:
        return u"pastelModern"_s;
    case InvoiceLayout::minimalistMono:
        return u"minimalistMono"_s;
    }
    return QString();
}

std::optional<InvoiceLayout> fromRawName(const QString& name)
{
    for (const InvoiceLayout layout : all()) {
        if (rawName(layout) == name)
            return layout;
    }
    return std::nullopt;
}

// An unknown name falls through to the header_dark choice, just like a missing one.
InvoiceLayout resolved(const std::optional<InvoiceStyle>& style)
{
    if (!style)
        return InvoiceLayout::lightMinimalAccent;
    // The AI slot without its template is drawn as a preset, as a style that names no layout.
    const bool hasAITemplate = style->custom_template_html && !style->custom_template_html->isEmpty();
    if (style->html_template) {
        const std::optional<InvoiceLayout> named = fromRawName(*style->html_template);
        // The AI slot counts only with non-empty HTML; a style naming "aiCustom" without it and
        // with header_dark set gets signatureEditorial.
        if (named && (*named != InvoiceLayout::aiCustom || hasAITemplate))
            return *named;
    }
    if (style->header_dark.value_or(false))
        return InvoiceLayout::signatureEditorial;
    return InvoiceLayout::lightMinimalAccent;
}

} // namespace InvoiceLayouts
