#pragma once

#include "records/Invoice.h"
#include "records/Project.h"

#include <QList>
#include <QString>

#include <optional>

// What the earnings screen's card of recent invoices lists and offers.
namespace RecentInvoices {

// The store keeps invoices newest first; the card lists this many of them.
inline constexpr int shownCount = 8;
QList<Invoice> shown(const QList<Invoice>& invoices);

// The name of the invoice's project and its client, those present, joined
// by " · "; empty when neither is known.
QString subtitle(const Invoice& invoice, const QList<Project>& projects);

// The status label, in capitals.
QString statusLabel(InvoiceStatus status);

// One entry of an invoice's context menu.
struct MenuItem
{
    enum class Kind { status, divider, open, voidInvoice };

    Kind kind = Kind::divider;
    QString title;
    std::optional<InvoiceStatus> target; // for a status change

    bool operator==(const MenuItem&) const = default;
};

// The status changes the invoice allows; "open in the invoice window" when
// the screen can open it; and, unless the invoice is void, voiding it
// (titled `voidTitle`). One divider stands between groups.
QList<MenuItem> menu(InvoiceStatus status, bool canOpenInvoices, const QString& voidTitle);

} // namespace RecentInvoices
