#include "earnings/RecentInvoices.h"

#include <algorithm>

namespace RecentInvoices {

namespace {

QString changeTitle(InvoiceStatus target)
{
    switch (target) {
    case InvoiceStatus::draft:
        return QStringLiteral("Markeer als concept");
    case InvoiceStatus::sent:
        return QStringLiteral("Markeer als verzonden");
    case InvoiceStatus::paid:
        return QStringLiteral("Markeer als betaald");
    case InvoiceStatus::voided:
        break;
    }
    return {};
}

} // namespace

QList<Invoice> shown(const QList<Invoice>& invoices)
{
    return invoices.first(std::min<qsizetype>(invoices.size(), shownCount));
}

QString subtitle(const Invoice& invoice, const QList<Project>& projects)
{
    QStringList parts;
    if (invoice.project_id) {
        const auto project = std::find_if(projects.begin(), projects.end(),
                                          [&](const Project& p) { return p.id == *invoice.project_id; });
        if (project != projects.end())
            parts << project->name;
    }
    if (invoice.client_name)
        parts << *invoice.client_name;
    return parts.join(QStringLiteral(" · "));
}

QString statusLabel(InvoiceStatus status)
{
    switch (status) {
    case InvoiceStatus::draft:
        return QStringLiteral("CONCEPT");
    case InvoiceStatus::sent:
        return QStringLiteral("VERSTUURD");
    case InvoiceStatus::paid:
        return QStringLiteral("BETAALD");
    case InvoiceStatus::voided:
        return QStringLiteral("ONGELDIG");
    }
    return {};
}

QList<MenuItem> menu(InvoiceStatus status, bool canOpenInvoices, const QString& voidTitle)
{
    using Kind = MenuItem::Kind;
    QList<MenuItem> items;
    for (InvoiceStatus target : statusActions(status))
        items.append({Kind::status, changeTitle(target), target});
    if (!items.isEmpty())
        items.append({Kind::divider, {}, {}});
    if (canOpenInvoices)
        items.append({Kind::open, QStringLiteral("Open in factuur tab"), {}});
    if (status != InvoiceStatus::voided) {
        if (items.isEmpty() || items.last().kind != Kind::divider)
            items.append({Kind::divider, {}, {}});
        items.append({Kind::voidInvoice, voidTitle, {}});
    }
    return items;
}

} // namespace RecentInvoices
