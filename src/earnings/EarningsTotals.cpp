#include "earnings/EarningsTotals.h"

#include "pricing/InvoiceLines.h"

#include <cmath>

namespace EarningsTotals {

double unbilledTotal(const QList<TimeEntry>& entries, const QList<Project>& projects,
                     const QHash<QString, QList<TaskItem>>& tasksByProject,
                     const QSet<QString>& priorBilledTasks, const QSet<QString>& priorBilledPools,
                     double defaultHourlyRate)
{
    QHash<QString, Project> projectsById;
    projectsById.reserve(projects.size());
    for (const Project& project : projects) {
        if (project.status != ProjectStatus::archived)
            projectsById.insert(project.id, project);
    }
    QHash<QString, TaskItem> tasks;
    tasks.reserve(tasksByProject.size() * 8);
    for (auto project = projectsById.cbegin(); project != projectsById.cend(); ++project) {
        const auto list = tasksByProject.constFind(project.key());
        if (list == tasksByProject.cend())
            continue;
        for (const TaskItem& task : *list)
            tasks.insert(task.id, task);
    }
    const QList<Earnings::ComposerTask> candidates =
        Earnings::composerTasks(entries, tasks, projectsById, std::nullopt);
    return Earnings::buildInvoiceLines(candidates, defaultHourlyRate, priorBilledTasks, priorBilledPools, {},
                                       Earnings::LineLabels::fixedDutch(), false)
        .subtotal;
}

std::optional<double> toBill(const EarningsFigures::Inputs& inputs)
{
    if (!inputs.unbilledEntries)
        return std::nullopt;
    return unbilledTotal(*inputs.unbilledEntries, inputs.projects, inputs.tasksByProject,
                         inputs.priorBilledTasks, inputs.priorBilledPools,
                         EarningsFigures::defaultRate(inputs.profile));
}

Totals sum(const QList<EarningsFigures::ProjectEarn>& rows)
{
    Totals totals;
    for (const auto& row : rows) {
        totals.total += row.earnings;
        totals.billed += row.billed;
        totals.unbilled += row.unbilled;
        totals.seconds += row.seconds;
    }
    return totals;
}

QString CurrencySums::code(const QString& currency)
{
    return currency.trimmed().toUpper();
}

void CurrencySums::add(const QString& currency, double amount)
{
    m_sums[code(currency)] += amount;
}

double CurrencySums::in(const QString& currency) const
{
    return m_sums.value(code(currency), 0.0);
}

QList<std::pair<QString, double>> CurrencySums::besides(const QString& currency) const
{
    const QString own = code(currency);
    QList<std::pair<QString, double>> others;
    for (auto sum = m_sums.cbegin(); sum != m_sums.cend(); ++sum) {
        if (sum.key() != own)
            others.append({sum.key(), sum.value()});
    }
    return others;
}

InvoiceAmounts invoiceAmounts(const QList<Invoice>& invoices)
{
    InvoiceAmounts amounts;
    for (const Invoice& invoice : invoices) {
        if (invoice.status == InvoiceStatus::draft || invoice.status == InvoiceStatus::sent)
            amounts.open.add(invoice.currency, invoice.total);
        else if (invoice.status == InvoiceStatus::paid)
            amounts.paid.add(invoice.currency, invoice.total);
    }
    return amounts;
}

Split split(double billed, double unbilled)
{
    double whole = billed + unbilled;
    if (!(whole >= 0.0001))
        whole = 0.0001;
    Split result;
    result.billedShare = billed / whole;
    result.unbilledShare = unbilled / whole;
    auto percent = [](double share) {
        const double value = std::round(share * 100); // halves away from zero
        return std::isfinite(value) ? int(value) : 0;
    };
    result.billedPercent = percent(result.billedShare);
    result.unbilledPercent = percent(result.unbilledShare);
    return result;
}

bool leftToBill(double amount)
{
    return amount > 0.01;
}

} // namespace EarningsTotals
