#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The check an AI-made invoice template passes before it is used. The HTML
// came from outside (a model that read a customer's website or invoice), so
// it keeps nothing that runs or reaches out: script elements, event-handler
// attributes, "javascript:" addresses, frames and embedded objects, refreshes
// and base addresses are removed, and so is every address of a picture,
// style sheet or other resource outside the page, except the web-font
// service's style sheets and fonts. Then the A4 grid is enforced
// (TemplateGrid); a template that cannot carry it, or that still holds
// something forbidden after cleaning, is refused.
namespace TemplateCheck {

struct Outcome
{
    // The template to use; none when it is refused.
    std::optional<QString> html;
    // Why it was refused (a sentence for the user); empty when it was not.
    QString refusal;
    // What cleaning took out, one short English description each.
    QStringList removed;
};

// The longest template checked, in characters: an invoice's page with a logo
// inside it fits many times over.
inline constexpr qsizetype largestTemplate = 1024 * 1024;

// Cleans `html`, then enforces the A4 grid; a template longer than
// `largestTemplate` is refused unread. It takes time in proportion to the
// template: call it off the UI thread.
Outcome forUse(const QString& html);

// Only the cleaning step: the HTML without what may run or reach out.
Outcome clean(const QString& html);

} // namespace TemplateCheck
