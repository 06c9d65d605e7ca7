#include "invoices/print/PrintedDocument.h"

#include <QBuffer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPdfDocument>

#include <algorithm>

using namespace Qt::StringLiterals;

QString PrintedDocument::script(int pages, double pageHeight)
{
    // Rows without letters or digits, and rows that are not drawn, carry nothing to check;
    // the pagination's own spacer rows are left out.
    return uR"js((function () {
  var PAGE = %1, LIMIT = %2 * %1;
  var outside = 0, first = null, last = null;
  var rows = document.querySelectorAll('table tbody tr');
  for (var i = 0; i < rows.length; i++) {
    var row = rows[i];
    if (row.hasAttribute('data-vornelo-spacer') || !/[A-Za-z0-9]/.test(row.textContent)) continue;
    if (row.getClientRects().length === 0) continue;
    var top = row.getBoundingClientRect().top + window.scrollY;
    if (top < 0 || top >= LIMIT) { outside++; continue; }
    var entry = { page: Math.floor(top / PAGE), row: row };
    if (!first) first = entry;
    last = entry;
  }
  var mark = function (entry) {
    return { page: entry.page, cells: Array.prototype.map.call(entry.row.cells, function (cell) { return cell.innerText; }) };
  };
  var marks = first ? (first === last ? [mark(first)] : [mark(first), mark(last)]) : [];
  var body = document.body;
  return JSON.stringify({ outside: outside, marks: marks, text: !!body && /[A-Za-z0-9]/.test(body.innerText) });
})())js"_s.arg(pageHeight)
        .arg(pages);
}

std::optional<PrintedDocument> PrintedDocument::fromJson(const QString& json, int pages)
{
    const QJsonDocument parsed = QJsonDocument::fromJson(json.toUtf8());
    if (!parsed.isObject())
        return std::nullopt;
    const QJsonObject object = parsed.object();
    if (!object.value(u"outside"_s).isDouble() || !object.value(u"marks"_s).isArray() ||
        !object.value(u"text"_s).isBool())
        return std::nullopt;
    PrintedDocument document;
    document.pages = pages;
    document.rowsOutside = object.value(u"outside"_s).toInt();
    document.hasText = object.value(u"text"_s).toBool();
    for (const QJsonValue& value : object.value(u"marks"_s).toArray()) {
        Row row;
        row.page = value.toObject().value(u"page"_s).toInt(-1);
        if (row.page < 0 || row.page >= pages)
            return std::nullopt;
        for (const QJsonValue& cell : value.toObject().value(u"cells"_s).toArray())
            row.cells.append(cell.toString());
        document.marks.append(row);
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
    // The engine may set a line a little higher or lower than the page
    // showed it: a row is looked for on its page first, then on those around it.
    QHash<int, QString> texts;
    const auto textOf = [&](int page) {
        if (!texts.contains(page))
            texts.insert(page, comparable(document.getAllText(page).text()));
        return texts.value(page);
    };
    for (const Row& row : marks) {
        bool found = false;
        for (int step = 0; !found && step < 2 * pages; ++step) {
            const int page = row.page + (step % 2 == 0 ? step / 2 : -(step + 1) / 2);
            if (page < 0 || page >= pages)
                continue;
            const QString printed = textOf(page);
            found = std::all_of(row.cells.cbegin(), row.cells.cend(),
                                [&](const QString& cell) { return printed.contains(comparable(cell)); });
        }
        if (!found)
            return u"the printed PDF misses the row \"%1\""_s.arg(row.cells.join(u' ').simplified());
    }
    return QString();
}
