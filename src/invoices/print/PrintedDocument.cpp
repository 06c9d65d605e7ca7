#include "invoices/print/PrintedDocument.h"

#include <QBuffer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPdfDocument>

using namespace Qt::StringLiterals;

QString PrintedDocument::script(int pages, double pageHeight)
{
    // Rows without letters or digits, and rows that are not drawn, carry nothing to check.
    return uR"js((function () {
  var PAGE = %1, LIMIT = %2 * %1;
  var outside = 0, marks = [];
  var rows = document.querySelectorAll('table tbody tr, table tfoot tr');
  for (var i = 0; i < rows.length; i++) {
    var row = rows[i];
    if (!/[A-Za-z0-9]/.test(row.textContent) || row.getClientRects().length === 0) continue;
    var top = row.getBoundingClientRect().top + window.scrollY;
    if (top < 0 || top >= LIMIT) { outside++; continue; }
    var lines = [];
    for (var c = 0; c < row.cells.length; c++)
      lines = lines.concat(row.cells[c].innerText.split('\n'));
    marks.push({ page: Math.floor(top / PAGE), lines: lines });
  }
  var body = document.body;
  return JSON.stringify({ outside: outside, rows: marks, text: !!body && /[A-Za-z0-9]/.test(body.innerText) });
})())js"_s.arg(pageHeight)
        .arg(pages);
}

std::optional<PrintedDocument> PrintedDocument::fromJson(const QString& json, int pages)
{
    const QJsonDocument parsed = QJsonDocument::fromJson(json.toUtf8());
    if (!parsed.isObject())
        return std::nullopt;
    const QJsonObject object = parsed.object();
    if (!object.value(u"outside"_s).isDouble() || !object.value(u"rows"_s).isArray() ||
        !object.value(u"text"_s).isBool())
        return std::nullopt;
    PrintedDocument document;
    document.pages = pages;
    document.rowsOutside = object.value(u"outside"_s).toInt();
    document.hasText = object.value(u"text"_s).toBool();
    const QJsonArray rows = object.value(u"rows"_s).toArray();
    document.rows.reserve(rows.size());
    for (const QJsonValue& value : rows) {
        Row row;
        row.page = value.toObject().value(u"page"_s).toInt(-1);
        if (row.page < 0 || row.page >= pages)
            return std::nullopt;
        for (const QJsonValue& line : value.toObject().value(u"lines"_s).toArray()) {
            const QString kept = comparable(line.toString());
            if (!kept.isEmpty())
                row.lines.append(kept);
        }
        document.rows.append(row);
    }
    return document;
}

namespace {

bool holdsText(QPdfDocument& document)
{
    for (int page = 0; page < document.pageCount(); ++page) {
        if (!PrintedDocument::comparable(document.getAllText(page).text()).isEmpty())
            return true;
    }
    return false;
}

// The lines of the printed pages not yet claimed by a row. Rows often share
// lines ("€ 70,00 / uur"), so a line is counted on its page and each row
// takes its own: a row whose second line went to the next page leaves its
// page one short.
class PrintedLines
{
public:
    explicit PrintedLines(QPdfDocument& document) : m_document(document) {}

    // Takes the row's lines from `page` when all of them are left there.
    bool take(int page, const QStringList& lines)
    {
        if (page < 0 || page >= m_document.pageCount())
            return false;
        QHash<QString, int> wanted;
        for (const QString& line : lines)
            ++wanted[line];
        for (auto line = wanted.cbegin(); line != wanted.cend(); ++line) {
            if (left(page, line.key()) < line.value())
                return false;
        }
        for (auto line = wanted.cbegin(); line != wanted.cend(); ++line)
            m_left[{page, line.key()}] -= line.value();
        return true;
    }

private:
    int left(int page, const QString& line)
    {
        const std::pair<int, QString> key{page, line};
        const auto found = m_left.constFind(key);
        if (found != m_left.cend())
            return *found;
        if (!m_texts.contains(page))
            m_texts.insert(page, PrintedDocument::comparable(m_document.getAllText(page).text()));
        const int count = int(m_texts.value(page).count(line));
        m_left.insert(key, count);
        return count;
    }

    QPdfDocument& m_document;
    QHash<int, QString> m_texts;
    QHash<std::pair<int, QString>, int> m_left;
};

} // namespace

QString PrintedDocument::comparable(const QString& text)
{
    QString kept;
    for (const QChar character : text.normalized(QString::NormalizationForm_KC)) {
        if (character.unicode() < 128 && character.isLetterOrNumber())
            kept.append(character);
    }
    return kept;
}

QString PrintedDocument::check(const QByteArray& pdf) const
{
    if (rowsOutside > 0)
        return u"%1 table rows lie outside the printed pages"_s.arg(rowsOutside);
    QByteArray bytes = pdf;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready)
        return u"the printed PDF cannot be read"_s;
    if (document.pageCount() != pages)
        return u"the printed PDF holds %1 pages instead of %2"_s.arg(document.pageCount()).arg(pages);
    if (hasText && !holdsText(document))
        return u"the printed PDF holds no text"_s;
    // The engine may set a row a little lower than the page showed it, or
    // higher: a row is looked for whole on its page, then on the next, then
    // on the one before.
    PrintedLines printed(document);
    for (qsizetype index = 0; index < rows.size(); ++index) {
        const Row& row = rows.at(index);
        if (row.lines.isEmpty())
            continue;
        if (!printed.take(row.page, row.lines) && !printed.take(row.page + 1, row.lines) &&
            !printed.take(row.page - 1, row.lines))
            return u"the printed PDF cuts or misses row %1 (\"%2\") of page %3"_s.arg(index + 1)
                .arg(row.lines.join(u' '))
                .arg(row.page + 1);
    }
    return QString();
}
