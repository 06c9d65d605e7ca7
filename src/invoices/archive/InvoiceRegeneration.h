#pragma once

#include "invoices/views/InvoiceRendering.h"
#include "records/Invoice.h"
#include "records/InvoiceTemplate.h"
#include "records/Profile.h"
#include "records/Project.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>

#include <optional>

// A stored invoice made into render inputs again, from what the backend holds
// about it: its row, its lines, its template and the user's profile.
namespace InvoiceRegeneration {

// The inputs to render the invoice again. The issue date is the stored day
// (now when it does not read as one), the period the billed one as saved
// (the issue day for an invoice saved before the period was kept); a mixed-rate invoice gets its VAT
// groups back from the percents its lines kept, otherwise the one rate is
// inferred from the stored amounts, the style's rate tried first.
// `lineVatPercents`: the percent each line was taxed at, by line id.
InvoiceRenderInputs inputsFor(const Invoice& invoice, const QList<InvoiceLine>& lines,
                              const QHash<QString, double>& lineVatPercents,
                              const std::optional<InvoiceTemplate>& invoiceTemplate,
                              const std::optional<Profile>& profile, const QList<Project>& projects);

// The VAT percents that the invoice's lines kept, by line id; lines saved
// without one are left out. Read in the archive's ordered pages of
// `pageSize` lines. Throws what the backend client throws.
QCoro::Task<QHash<QString, double>> lineVatPercents(QString token, QString invoiceId, qint64 pageSize);

} // namespace InvoiceRegeneration
