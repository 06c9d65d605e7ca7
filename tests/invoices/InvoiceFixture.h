#pragma once

// One invoice that shows most of what a layout must cope with: seventy lines
// (three A4 pages), two VAT rates, US dollars, and a client whose name holds
// <, & and both quotes.
#include "invoices/InvoiceText.h"
#include "invoices/views/InvoiceRendering.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>

namespace InvoiceFixture {

using namespace Qt::StringLiterals;

inline QString clientName()
{
    return u"O'Neil & <Sons> \"Quoted\""_s;
}

inline InvoiceRenderInputs invoice(int lineCount = 70)
{
    InvoiceRenderInputs inputs;
    const QTimeZone amsterdam("Europe/Amsterdam");
    inputs.draft.projectName = u"Harbour <redesign>"_s;
    inputs.draft.from = QDateTime(QDate(2026, 3, 1), QTime(9, 0), amsterdam);
    inputs.draft.to = QDateTime(QDate(2026, 3, 31), QTime(17, 0), amsterdam);
    inputs.draft.currency = u"USD"_s;
    inputs.draft.prose = u"Work for the spring release.\nSecond line of the explanation."_s;
    for (int i = 1; i <= lineCount; ++i) {
        DraftLine line;
        line.title = u"Task %1 & review"_s.arg(i, 2, 10, QLatin1Char('0'));
        line.hours = 1.5;
        line.rate = 80;
        line.unit = u"uur"_s;
        line.amount = 120 + i;
        inputs.draft.lines.append(line);
    }
    DraftLine excluded;
    excluded.title = u"Left off this invoice"_s;
    excluded.amount = 999;
    excluded.included = false;
    inputs.draft.lines.append(excluded);

    InvoiceStyle style;
    style.company = u"Studio Noord & Zn"_s;
    style.address = u"Kade 1\n1011 AB Amsterdam"_s;
    style.email = u"hallo@studionoord.example"_s;
    style.kvk = u"12345678"_s;
    style.btw = u"NL001234567B01"_s;
    style.iban = u"NL91ABNA0417164300"_s;
    style.vornelo_footer = true;
    inputs.style = style;
    inputs.brand.fonts.display = u"Playfair Display"_s;
    inputs.brand.fonts.body = u"Inter"_s;
    inputs.currency = u"USD"_s;

    const double subtotal = inputs.draft.totalAmount();
    const double first = std::round(subtotal * 0.6 * 100) / 100;
    const double second = subtotal - first;
    inputs.metadata.number = u"2026-014"_s;
    inputs.metadata.issued = QDateTime(QDate(2026, 4, 2), QTime(10, 0), amsterdam);
    inputs.metadata.due = QDateTime(QDate(2026, 4, 16), QTime(10, 0), amsterdam);
    inputs.metadata.clientName = clientName();
    inputs.metadata.clientAddress = u"Dam 2\nAmsterdam"_s;
    inputs.metadata.clientEmail = u"ap@oneil.example"_s;
    inputs.metadata.notes = u"Thank you & see you soon"_s;
    inputs.metadata.vatGroups = {{21, first, std::round(first * 21) / 100},
                                 {9, second, std::round(second * 9) / 100}};
    inputs.metadata.vatAmount = inputs.metadata.vatGroups[0].amount + inputs.metadata.vatGroups[1].amount;
    return inputs;
}

// The texts that every rendering of the invoice must hold.
inline QStringList expectedTexts(const InvoiceRenderInputs& inputs)
{
    QStringList texts;
    for (const DraftLine& line : inputs.draft.lines) {
        if (line.included)
            texts.append(line.title);
    }
    const auto money = [&inputs](double amount) { return InvoiceText::money(amount, inputs.currency); };
    texts.append(money(inputs.draft.totalAmount()));
    texts.append(money(inputs.draft.totalAmount() + inputs.metadata.vatAmount));
    for (const InvoiceMetadata::VatRow& row : inputs.metadata.vatRows()) {
        texts.append(InvoiceMetadata::vatLabel(row, money));
        texts.append(money(row.amount));
    }
    return texts;
}

// The text without blanks and commas, so that texts compare across line
// breaks, the narrow spaces and group separators of money texts (which some
// fallback fonts print without a text mapping) and the gaps that letter
// spacing leaves.
inline QString flattened(const QString& text)
{
    static const QRegularExpression blanks(u"[\\s\\x{00A0}\\x{202F},]+"_s);
    return QString(text).remove(blanks);
}

// The text of each page of a PDF file as pdftotext reads it, blanks and
// line breaks kept; empty when it could not be read.
inline QStringList pdfPagesAsRead(const QString& path)
{
    QProcess pdftotext;
    pdftotext.start(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, path, u"-"_s});
    if (!pdftotext.waitForFinished(60000) || pdftotext.exitCode() != 0)
        return {};
    // Each page ends with a form feed.
    QStringList pages = QString::fromUtf8(pdftotext.readAllStandardOutput()).split(u'\f');
    pages.removeLast();
    return pages;
}

// The text of each page of a PDF file as pdftotext reads it, without blanks;
// empty when it could not be read.
inline QStringList pdfPageTexts(const QString& path)
{
    QStringList pages = pdfPagesAsRead(path);
    for (QString& page : pages)
        page = flattened(page);
    return pages;
}

// The text of a PDF file as pdftotext reads it, without blanks; null when it could not be read.
inline QString pdfText(const QString& path)
{
    QProcess pdftotext;
    pdftotext.start(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, path, u"-"_s});
    if (!pdftotext.waitForFinished(60000) || pdftotext.exitCode() != 0)
        return QString();
    return flattened(QString::fromUtf8(pdftotext.readAllStandardOutput()));
}

} // namespace InvoiceFixture
