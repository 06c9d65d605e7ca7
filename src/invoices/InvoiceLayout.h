#pragma once

#include "records/InvoiceTemplate.h"

#include <QList>
#include <QString>

#include <optional>

// The nine invoice layouts: the slot of an AI-made template and eight built-in
// layouts, in the order a layout picker lists them.
enum class InvoiceLayout {
    aiCustom,
    lightMinimalAccent,
    editorialMono,
    modernRibbon,
    signatureEditorial,
    boldDark,
    editorial,
    pastelModern,
    minimalistMono,
};

namespace InvoiceLayouts {

const QList<InvoiceLayout>& all();

// The stored name of a layout ("lightMinimalAccent").
QString rawName(InvoiceLayout layout);

// The layout of an exact, case-sensitive stored name; none for any other text.
std::optional<InvoiceLayout> fromRawName(const QString& name);

// The layout to render a stored style with: the style's named layout (the AI
// slot only with its AI-made HTML), else signatureEditorial for a
// dark-header style, else lightMinimalAccent.
InvoiceLayout resolved(const std::optional<InvoiceStyle>& style);

} // namespace InvoiceLayouts
