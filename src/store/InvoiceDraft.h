#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// One line of an invoice being composed.
struct DraftLine
{
    std::optional<QString> taskId;
    QString title;
    double hours = 0;
    double amount = 0;
    double rate = 0;
    QString unit;
    QStringList entryIds;
    bool included = true;
    std::optional<QString> description;

    // The unit texts that mean hours, in lower case.
    static const QSet<QString>& hourUnits();

    bool operator==(const DraftLine&) const = default;
};

// An invoice being composed, before it is saved.
struct InvoiceDraft
{
    QString projectName;
    QDateTime from;
    QDateTime to;
    QList<DraftLine> lines;
    QString currency;
    QString prose;
    QSet<QString> coveredEntryIds;

    // The hours of the included lines in an hour unit (any letter case), unrounded.
    double totalHours() const;
    // The amounts of the included lines, whatever their unit, rounded to cents.
    double totalAmount() const;

    bool operator==(const InvoiceDraft&) const = default;
};
