#include "design/InvoiceTextRules.h"

#include <QRegularExpression>

using namespace Qt::Literals::StringLiterals;

namespace {

bool isHorizontalSpace(QChar ch)
{
    return ch == u'\t' || ch.category() == QChar::Separator_Space;
}

bool isLineBreak(QChar ch)
{
    switch (ch.unicode()) {
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0085:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

QString trimmedHorizontally(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isHorizontalSpace(text.at(start)))
        ++start;
    while (end > start && isHorizontalSpace(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

void fillFromPattern(QString& field, const QString& text, const QString& pattern)
{
    if (!field.isEmpty())
        return;
    if (const std::optional<QString> value = InvoiceTextRules::firstMatch(text, pattern))
        field = *value;
}

} // namespace

namespace InvoiceTextRules {

namespace Patterns {

QString kvk()
{
    return uR"((?i)KvK[^\d]*(\d{6,10}))"_s;
}

QString btw()
{
    return uR"((?i)(?:BTW|VAT)[^A-Z0-9]*([A-Z]{2}\d{9}B\d{2}))"_s;
}

QString iban()
{
    return uR"(\b(NL\d{2}[A-Z]{4}\s?\d{4}\s?\d{4}\s?\d{2})\b)"_s;
}

QString email()
{
    return uR"(\b([A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,})\b)"_s;
}

QString phone()
{
    return uR"((\+?\d[\d\s().-]{7,}))"_s;
}

QString website()
{
    return uR"(\b((?:[a-zA-Z0-9-]+\.)+(?:nl|com|net|org|io|app|co|eu))\b)"_s;
}

QString bankName()
{
    return uR"((?i)(ING Bank[^\n]*|Rabobank[^\n]*|ABN AMRO[^\n]*|SNS Bank[^\n]*|Knab[^\n]*|Triodos[^\n]*|Bunq[^\n]*))"_s;
}

} // namespace Patterns

std::optional<QString> firstMatch(const QString& text, const QString& pattern)
{
    // Unicode classes, as \d, \s and \b mean in the patterns' own syntax.
    const QRegularExpression expression(pattern, QRegularExpression::UseUnicodePropertiesOption);
    if (!expression.isValid() || expression.captureCount() < 1)
        return std::nullopt;
    const QRegularExpressionMatch match = expression.match(text);
    if (!match.hasMatch() || match.capturedStart(1) < 0)
        return std::nullopt;
    return trimmedHorizontally(match.captured(1));
}

QStringList usableLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isLineBreak(text.at(i)))
            continue;
        const QString line = trimmedHorizontally(text.mid(start, i - start));
        if (line.size() >= 2)
            lines.append(line);
        start = i + 1;
    }
    return lines;
}

void fillIdentity(BrandDesign& design, const QString& text)
{
    const QStringList lines = usableLines(text);
    if (design.company.isEmpty() && !lines.isEmpty())
        design.company = lines.first();
    if (design.footer.isEmpty()) {
        for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
            if (line->size() > 3) {
                design.footer = *line;
                break;
            }
        }
    }
    fillFromPattern(design.kvk, text, Patterns::kvk());
    fillFromPattern(design.btw, text, Patterns::btw());
    fillFromPattern(design.iban, text, Patterns::iban());
    fillFromPattern(design.email, text, Patterns::email());
    fillFromPattern(design.phone, text, Patterns::phone());
    fillFromPattern(design.website, text, Patterns::website());
    fillFromPattern(design.bankName, text, Patterns::bankName());
}

} // namespace InvoiceTextRules
