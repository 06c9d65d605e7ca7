#include "design/InvoiceTextRules.h"

#include <QRegularExpression>

#include <algorithm>
#include <initializer_list>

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

// Each pattern starts only where its value can start (a look-behind refuses
// the middle of a run) and repeats only bounded or possessively, so a search
// reads the text a fixed number of times however long it is.

QString kvk()
{
    return uR"((?i)\bKvK[^\d\n]{0,30}+(\d{6,10})(?!\d))"_s;
}

QString btw()
{
    return uR"((?i)\b(?:BTW|VAT)(?:[- ]?(?:nummer|nr|id|number|no))?\.?[^A-Z0-9\n]{0,10}+([A-Z]{2}[0-9]{9}B[0-9]{2})(?![0-9]))"_s;
}

QString dutchVatNumber()
{
    return uR"((?<![A-Za-z0-9])(NL[0-9]{9}B[0-9]{2})(?![0-9]))"_s;
}

QString iban()
{
    return uR"(\b(NL[0-9]{2} ?[A-Z]{4}(?: ?[0-9]{4}){2} ?[0-9]{2})\b)"_s;
}

QString email()
{
    return uR"((?<![A-Za-z0-9._%+-])([A-Za-z0-9._%+-]++@(?:[A-Za-z0-9-]++\.(?=[A-Za-z0-9-]))++[A-Za-z]{2,}+)(?![A-Za-z0-9-]))"_s;
}

QString labelledPhone()
{
    return uR"((?i)(?<![\p{L}\p{N}])(?:tel(?:efoon|ephone)?(?:nummer|nr)?|phone|mob(?:iel|ile)?|gsm|t)\.?[ \t]*+[:.]?[ \t]*+(\+?[0-9(][0-9 ().-]{6,40}[0-9])(?![0-9]))"_s;
}

QString phone()
{
    return uR"((?<![\p{L}\p{N}+])((?:\+31|0031)[ .-]?(?:\(0\)[ .-]?)?[1-9](?:[ .-]?[0-9]){8}|0[1-9](?:[ .-]?[0-9]){8})(?![0-9]))"_s;
}

QString website()
{
    return uR"((?<![A-Za-z0-9.-])((?:[a-zA-Z0-9-]++\.(?=[a-zA-Z0-9-]))++(?:nl|com|net|org|io|app|co|eu))\b)"_s;
}

QString standaloneWebsite()
{
    return uR"((?<![A-Za-z0-9.@-])((?:[a-zA-Z0-9-]++\.(?=[a-zA-Z0-9-]))++(?:nl|com|net|org|io|app|co|eu))\b)"_s;
}

QString bankName()
{
    return uR"((?i)\b(ING Bank[^\n]*|Rabobank[^\n]*|ABN AMRO[^\n]*|SNS Bank[^\n]*|Knab[^\n]*|Triodos[^\n]*|Bunq[^\n]*))"_s;
}

QString postcodeLine()
{
    return uR"((?<![0-9A-Za-z])[1-9][0-9]{3} ?(?!SA|SD|SS)[A-Z]{2}(?![A-Za-z])[ \t,]*+\p{L})"_s;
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

namespace {

// A line that heads or labels the invoice itself, not its sender.
bool isInvoiceHeading(const QString& line)
{
    static const QRegularExpression heading(
        uR"(^(?:(?:pro ?forma\s*|credit\s*)?(?:factuur|invoice|nota|rekening|datum|date|pagina|page)\w*\b|(?:voor|aan|van|to|from|bill(?:ed)? to|factuur aan)\s*:?$))"_s,
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return heading.match(line).hasMatch();
}

// An amount, a total or a page number: what a layout prints last, but no footer.
bool isAmountOrPageLine(const QString& line)
{
    static const QRegularExpression amountOrPage(
        uR"(€|[0-9][.,][0-9]{2}(?![0-9])|^(?:pagina|page|blad)\s*[0-9]|^[0-9]+\s*(?:/|van|of)\s*[0-9]+$)"_s,
        QRegularExpression::CaseInsensitiveOption);
    return amountOrPage.match(line).hasMatch();
}

// A street and house number: words, then a number with an optional letter or addition.
bool isStreetLine(const QString& line)
{
    static const QRegularExpression street(
        uR"(^\p{L}[\p{L}\p{M} .'-]{1,60} [0-9]{1,5}(?:[ -]?[A-Za-z0-9]{1,4})?,?$)"_s,
        QRegularExpression::UseUnicodePropertiesOption);
    return street.match(line).hasMatch();
}

QString withoutAddressLabel(const QString& line)
{
    static const QRegularExpression label(uR"(^(?:adres|address|bezoekadres|postadres)\s*:?\s*)"_s,
                                          QRegularExpression::CaseInsensitiveOption);
    return QString(line).remove(label);
}

// The first Dutch address: a line with a postcode and a town, with the
// street line before it when it has one.
QString dutchAddress(const QStringList& lines)
{
    static const QRegularExpression postcode(InvoiceTextRules::Patterns::postcodeLine(),
                                             QRegularExpression::UseUnicodePropertiesOption);
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const QString& line = lines.at(index);
        const QRegularExpressionMatch match = postcode.match(line);
        if (!match.hasMatch())
            continue;
        if (match.capturedStart() > 0)
            return withoutAddressLabel(line); // "Kade 4, 1012 AB Amsterdam"
        if (index > 0 && isStreetLine(lines.at(index - 1)))
            return lines.at(index - 1) + u'\n' + line;
        return line;
    }
    return QString();
}

// International account numbers blanked, so that no digit group of one
// reads as a phone number.
QString withoutAccountNumbers(const QString& text)
{
    static const QRegularExpression account(
        uR"(\b[A-Z]{2}[0-9]{2}(?: ?[A-Z0-9]{4}){2,7}(?: ?[A-Z0-9]{1,3})?\b)"_s);
    QString masked = text;
    for (auto matches = account.globalMatch(text); matches.hasNext();) {
        const QRegularExpressionMatch match = matches.next();
        masked.replace(match.capturedStart(), match.capturedLength(), QString(match.capturedLength(), u' '));
    }
    return masked;
}

void fillFromPatterns(QString& field, const QString& text, std::initializer_list<QString> patterns)
{
    for (const QString& pattern : patterns) {
        if (!field.isEmpty())
            return;
        fillFromPattern(field, text, pattern);
    }
}

} // namespace

void fillIdentity(BrandDesign& design, const QString& wholeText)
{
    const QString text = wholeText.left(textBudget);
    const QStringList lines = usableLines(text);
    if (design.company.isEmpty()) {
        const auto sender = std::find_if(lines.cbegin(), lines.cend(),
                                         [](const QString& line) { return !isInvoiceHeading(line); });
        if (sender != lines.cend())
            design.company = *sender;
    }
    if (design.footer.isEmpty()) {
        for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
            if (line->size() > 3 && !isAmountOrPageLine(*line)) {
                design.footer = *line;
                break;
            }
        }
    }
    if (design.address.isEmpty())
        design.address = dutchAddress(lines);
    fillFromPattern(design.kvk, text, Patterns::kvk());
    fillFromPatterns(design.btw, text, {Patterns::btw(), Patterns::dutchVatNumber()});
    fillFromPattern(design.iban, text, Patterns::iban());
    fillFromPattern(design.email, text, Patterns::email());
    fillFromPatterns(design.phone, withoutAccountNumbers(text),
                     {Patterns::labelledPhone(), Patterns::phone()});
    fillFromPatterns(design.website, text, {Patterns::standaloneWebsite(), Patterns::website()});
    fillFromPattern(design.bankName, text, Patterns::bankName());
}

} // namespace InvoiceTextRules
