/*
 * Refuses text that is too long for its column before the database sees it. requireFits() looks
 * the bound up by "table.column" through longest() and raises the error in the shape of a Postgres
 * check violation. Lengths are counted in characters, not in UTF-16 units.
 */
#include "TextLengths.h"

#include "PgError.h"

#include <QHash>

#include <algorithm>

namespace TextLengths {
namespace {

// The bounds are shared by size, not by meaning: address also limits trips.purpose, and code
// limits invoice_lines.unit. Changing one moves the bound of each column that uses it.
constexpr qsizetype name = 200;
constexpr qsizetype email = 320;
constexpr qsizetype code = 64;
constexpr qsizetype label = 500;
constexpr qsizetype address = 1000;

const QHash<QString, qsizetype>& bounds()
{
    static const QHash<QString, qsizetype> bounds{
        {QStringLiteral("profiles.email"), email},
        {QStringLiteral("profiles.display_name"), name},
        {QStringLiteral("profiles.currency"), code},
        {QStringLiteral("profiles.language"), code},
        {QStringLiteral("profiles.timezone"), code},
        {QStringLiteral("teams.name"), name},
        {QStringLiteral("team_members.email"), email},
        {QStringLiteral("projects.name"), name},
        {QStringLiteral("tasks.title"), label},
        {QStringLiteral("time_entries.logged_by_email"), email},
        {QStringLiteral("clients.name"), name},
        {QStringLiteral("clients.email"), email},
        {QStringLiteral("clients.phone"), code},
        {QStringLiteral("clients.address"), address},
        {QStringLiteral("clients.vat_id"), code},
        {QStringLiteral("clients.kvk"), code},
        {QStringLiteral("clients.iban"), code},
        {QStringLiteral("clients.color_hex"), code},
        {QStringLiteral("clients.place_label"), label},
        {QStringLiteral("trips.start_label"), label},
        {QStringLiteral("trips.end_label"), label},
        {QStringLiteral("trips.purpose"), address},
        {QStringLiteral("invoice_templates.name"), name},
        {QStringLiteral("invoice_templates.source_path"), address},
        {QStringLiteral("invoice_templates.content_type"), code},
        {QStringLiteral("invoices.number"), code},
        {QStringLiteral("invoices.currency"), code},
        {QStringLiteral("invoices.client_name"), name},
        {QStringLiteral("invoices.client_email"), email},
        {QStringLiteral("invoices.client_address"), address},
        {QStringLiteral("invoices.pdf_path"), address},
        {QStringLiteral("invoice_lines.title"), label},
        {QStringLiteral("invoice_lines.unit"), code},
    };
    return bounds;
}

// Characters as Postgres counts them: a pair of UTF-16 surrogates is one.
qsizetype characters(const QString& text)
{
    // Leaving out the low half of each pair counts the pair once: 200 emoji outside the basic
    // plane have a size() of 400 but are 200 characters.
    return text.size() -
           std::count_if(text.cbegin(), text.cend(), [](QChar c) { return c.isLowSurrogate(); });
}

} // namespace

qsizetype longest(const QString& table, const QString& column)
{
    // A column missing from the table yields 0, which requireFits() takes as no bound.
    return bounds().value(table + QLatin1Char('.') + column, 0);
}

void requireFits(const TableInfo& table, const ColumnInfo& column, const SqlValue& value)
{
    const QString* text = std::get_if<QString>(&value);
    // Values that hold no string, such as numbers, have no length to check.
    if (!text) {
        return;
    }
    const qsizetype most = longest(table.name, column.name);
    // size() is never below the character count, so text within the bound by size() needs no
    // counting. For teams.name, 200 such emoji pass this first test with 400 but fit by
    // characters, while 201 are refused.
    if (most > 0 && text->size() > most && characters(*text) > most) {
        throw PgError::database(
            QStringLiteral("23514"),
            QStringLiteral("new row for relation \"%1\" violates check constraint \"%1_%2_length\"")
                .arg(table.name, column.name),
            QStringLiteral("\"%1\" holds at most %2 characters.").arg(column.name).arg(most));
    }
}

} // namespace TextLengths
