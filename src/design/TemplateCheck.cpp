#include "design/TemplateCheck.h"

namespace TemplateCheck {

Outcome clean(const QString& html)
{
    return {html, {}, {}};
}

Outcome forUse(const QString& html)
{
    return clean(html);
}

} // namespace TemplateCheck
