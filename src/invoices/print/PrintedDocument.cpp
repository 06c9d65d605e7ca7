/*
 * Checks that a PDF shows the text that the laid-out web page showed. script() builds JavaScript
 * around the block finder of blocksFunction() that answers the page's blocks as JSON; fromJson()
 * turns that answer into parts, and check() looks the parts up in the text of the PDF's pages.
 * Both sides go through comparable(), the document's text by way of pieces(), so a change there
 * shifts both. A line that is found is taken off its page's count, so equal lines must be printed
 * as often as they are shown.
 */
#include "invoices/print/PrintedDocument.h"

#include "invoices/print/InvoiceHTMLRenderer.h"

#include <QBuffer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPdfDocument>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

// With `tallest` 1000, a paragraph 1200 high is answered with `whole` false. A div of 250 that
// holds blocks but no table is one block, while one of 251 is opened up and its children visited,
// unless it is a flex row, has several grid columns or matches `kept`. A table row is answered as
// it is and not entered, so a table nested in a cell adds no rows of its own. An empty `kept` is
// falsy in JavaScript and matches nothing.
QString PrintedDocument::blocksFunction()
{
    // A block is kept whole when it is no taller than `tallest` and holds no
    // block of its own, or is no taller than a quarter of that and holds no
    // table (a row of lines, an address), or lays its content side by side (a row of flex
    // items or grid columns), or matches `kept`. Tables are read row by row;
    // text that stands beside blocks in the same element is a block of its own.
    return uR"js(function (tallest, kept) {
  var found = [], forced = false;
  var HTML = 'http://www.w3.org/1999/xhtml';
  var SKIPPED = /^(SCRIPT|STYLE|NOSCRIPT|TEMPLATE|HEAD|TITLE|META|LINK|SELECT|TEXTAREA|IFRAME|OBJECT|EMBED|VIDEO|AUDIO|CANVAS|BUTTON|INPUT)$/;
  var BLOCK_LEVEL = /^(block|flex|grid|table|list-item|flow-root|table-caption)$/;
  var BREAK = /^(page|always|left|right|recto|verso)$/;
  var sideBySide = function (style) {
    if (/^(inline-)?flex$/.test(style.display)) return style.flexDirection.indexOf('column') < 0;
    if (/^(inline-)?grid$/.test(style.display)) return style.gridTemplateColumns.trim().split(/\s+/).length > 1;
    return false;
  };
  var visit = function (element, inTable) {
    if (element.namespaceURI !== HTML || SKIPPED.test(element.tagName)) return;
    var style = getComputedStyle(element);
    if (style.display === 'none') return;
    if (BREAK.test(style.breakBefore) || BREAK.test(style.breakAfter)) forced = true;
    var tag = element.tagName;
    if (tag === 'TR') {
      var rowHeight = element.getBoundingClientRect().height;
      found.push({ kind: 'row', element: element, whole: rowHeight <= tallest });
      return;
    }
    if (tag === 'TABLE' && !inTable) found.push({ kind: 'table', element: element });
    var table = tag === 'TABLE' || tag === 'THEAD' || tag === 'TBODY' || tag === 'TFOOT';
    if (!table && style.display !== 'contents') {
      if (element.getClientRects().length === 0) return;
      var blocks = false;
      for (var c = 0; c < element.children.length && !blocks; c++) {
        var child = element.children[c];
        if (child.namespaceURI === HTML && !SKIPPED.test(child.tagName))
          blocks = BLOCK_LEVEL.test(getComputedStyle(child).display);
      }
      var height = element.getBoundingClientRect().height;
      var small = height > 0 && height <= tallest;
      var compact = height <= tallest / 4 && element !== document.body && !element.querySelector('table');
      if (!blocks || (small && (compact || sideBySide(style) || (kept && element.matches(kept))))) {
        found.push({ kind: 'block', element: element, whole: small });
        return;
      }
    }
    for (var node = element.firstChild; node; node = node.nextSibling) {
      if (node.nodeType === Node.ELEMENT_NODE) visit(node, inTable || table);
      else if (node.nodeType === Node.TEXT_NODE && /\S/.test(node.data) && !table)
        found.push({ kind: 'text', node: node, whole: false });
    }
  };
  if (document.body) visit(document.body, false);
  return { blocks: found, forced: forced };
})js"_s;
}

// Body rows are numbered before blank ones are skipped, so a reported number is the row's place in
// the document. With `firstPageOnly` and a page of 1000, a block ending at 1001 still counts and
// one ending at 1002 is left out; a row that begins at 999 counts whatever its end, and one at
// 1000 goes to `outside`. Marks are sorted by top edge, ties by document order, which is the order
// check() searches in. blocksFunction() goes in with the last arg(), so no later arg() reads its
// text for place markers.
QString PrintedDocument::script(double pageHeight, double tallestWhole, bool firstPageOnly)
{
    // Blocks beside or above the page, or of a pixel, are not printed: only
    // rows count there, as rows that lie outside the pages.
    return uR"js((function () {
  var PAGE = %1, FIRST_ONLY = %3, WIDTH = document.documentElement.clientWidth;
  var read = (%4)(%2, '');
  var outside = 0, marks = [], bodyRows = 0;
  for (var i = 0; i < read.blocks.length; i++) {
    var block = read.blocks[i];
    if (block.kind === 'table') continue;
    var number = 0;
    if (block.kind === 'row' && !/^(THEAD|TFOOT)$/.test(block.element.parentElement.tagName)) number = ++bodyRows;
    var box;
    if (block.kind === 'text') {
      var range = document.createRange();
      range.selectNodeContents(block.node);
      box = range.getBoundingClientRect();
    } else {
      box = block.element.getBoundingClientRect();
    }
    var top = box.top + window.scrollY, bottom = box.bottom + window.scrollY;
    var text = block.kind === 'text' ? block.node.data : block.element.innerText;
    if (!/[\p{L}\p{N}]/u.test(text)) continue;
    var cells = [];
    if (block.kind === 'row') {
      if (top < 0 || (FIRST_ONLY && top >= PAGE)) { outside++; continue; }
      for (var c = 0; c < block.element.cells.length; c++) cells.push(block.element.cells[c].innerText);
      text = cells.join('\n');
    } else {
      if (bottom <= 0 || box.right <= 0 || box.left >= WIDTH || (box.width <= 1 && box.height <= 1)) continue;
      if (FIRST_ONLY && bottom > PAGE + 1) continue;
      cells.push(text);
    }
    marks.push({ top: top, order: marks.length, row: block.kind === 'row', number: number, whole: block.whole,
                 cells: cells });
  }
  marks.sort(function (a, b) { return a.top - b.top || a.order - b.order; });
  var body = document.body;
  return JSON.stringify({ outside: outside, blocks: marks, forced: read.forced,
                          text: !!body && /[\p{L}\p{N}]/u.test(body.innerText) });
})())js"_s.arg(pageHeight)
        .arg(tallestWhole)
        .arg(firstPageOnly ? u"true"_s : u"false"_s)
        .arg(blocksFunction());
}

namespace {

bool isRightToLeft(QChar character)
{
    return character.direction() == QChar::DirR || character.direction() == QChar::DirAL;
}

bool holdsRightToLeft(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar character) { return isRightToLeft(character); });
}

} // namespace

// A line without letters or digits gives an empty list. "€ 70,00 / uur" gives the one piece
// "7000uur"; beside right-to-left text it gives 7, 0, 0, 0, u, u, r, so that only how often each
// character occurs on the page matters, not the order.
QStringList PrintedDocument::pieces(const QString& line, bool besideRightToLeft)
{
    const QString kept = comparable(line);
    if (!besideRightToLeft && !holdsRightToLeft(line))
        return kept.isEmpty() ? QStringList() : QStringList{kept};
    QStringList found;
    for (const char32_t character : QStringView(kept).toUcs4())
        found.append(QString::fromUcs4(&character, 1));
    return found;
}

std::optional<PrintedDocument> PrintedDocument::fromJson(const QString& json)
{
    const QJsonDocument parsed = QJsonDocument::fromJson(json.toUtf8());
    if (!parsed.isObject())
        return std::nullopt;
    const QJsonObject object = parsed.object();
    // QJsonObject::value() answers a missing key with an undefined value that converts to 0, false
    // or empty, which would pass for an empty document, so the types are tested first. The fields
    // within a block are not tested and do fall back to those defaults.
    if (!object.value(u"outside"_s).isDouble() || !object.value(u"blocks"_s).isArray() ||
        !object.value(u"text"_s).isBool() || !object.value(u"forced"_s).isBool())
        return std::nullopt;
    PrintedDocument document;
    document.rowsOutside = object.value(u"outside"_s).toInt();
    document.hasText = object.value(u"text"_s).toBool();
    document.breaksPages = object.value(u"forced"_s).toBool();
    const QJsonArray blocks = object.value(u"blocks"_s).toArray();
    document.blocks.reserve(blocks.size());
    static const QRegularExpression blanks(u"\\s+"_s);
    for (const QJsonValue& value : blocks) {
        const QJsonObject read = value.toObject();
        Block block;
        block.row = read.value(u"row"_s).toBool();
        block.number = read.value(u"number"_s).toInt();
        QStringList cells;
        for (const QJsonValue& cell : read.value(u"cells"_s).toArray())
            cells.append(cell.toString());
        block.shown = cells.join(u'\n').simplified();
        // Judged on the whole block, since a Latin line or a number beside right-to-left text can
        // come back reordered too.
        const bool rightToLeft = holdsRightToLeft(block.shown);
        if (read.value(u"whole"_s).toBool()) {
            QStringList lines;
            for (const QString& cell : std::as_const(cells)) {
                for (const QString& line : cell.split(u'\n'))
                    lines.append(pieces(line, rightToLeft));
            }
            if (!lines.isEmpty())
                block.parts.append(lines);
        } else {
            for (const QString& cell : std::as_const(cells)) {
                // The size of `parts` is the index its next part will get: cells "a b" and "c"
                // give the parts a, b, c and `cellStarts` {2}. A cell that adds no part leaves an
                // index that the next cell repeats or that no part reaches; check() only asks
                // whether an index is in the list, so neither matters.
                if (!block.parts.isEmpty())
                    block.cellStarts.append(block.parts.size());
                for (const QString& word : cell.split(blanks, Qt::SkipEmptyParts)) {
                    const QStringList kept = pieces(word, rightToLeft);
                    if (kept.isEmpty())
                        continue;
                    // A word too long for its line breaks anywhere, also where a page ends.
                    if (word.size() < InvoiceHTMLRenderer::longestWord) {
                        block.parts.append(kept);
                        continue;
                    }
                    for (const QString& piece : kept) {
                        // A left-to-right word is one piece here and is split by character; the
                        // pieces of right-to-left text are single characters already.
                        for (const char32_t character : QStringView(piece).toUcs4())
                            block.parts.append(QStringList{QString::fromUcs4(&character, 1)});
                    }
                }
            }
        }
        // A block without parts must not get in: check() would find no page for it, fall back to
        // the first page and lose its place for the blocks after it.
        if (!block.parts.isEmpty())
            document.blocks.append(block);
    }
    return document;
}

namespace {

constexpr uint emojiPresentation = 0xFE0F;
constexpr uint keycap = 0x20E3;

// The unified ideograph that a CJK radical of the supplement block stands
// for (those of the Kangxi block have compatibility forms): a font draws the
// two with one picture, and the PDF may name the picture by the radical
// ("⻅" for "见").
char32_t ideographOfRadical(char32_t character)
{
    // Kept in ascending order of the first number, which the binary search below relies on: an
    // entry out of place could hide itself and others.
    static constexpr std::pair<char32_t, char32_t> radicalsAsIdeographs[] = {
        {0x2E81, 0x5382},  {0x2E82, 0x4E5B},  {0x2E83, 0x4E5A},  {0x2E84, 0x4E59},  {0x2E85, 0x4EBB},
        {0x2E86, 0x5182},  {0x2E87, 0x20628}, {0x2E88, 0x5200},  {0x2E89, 0x5202},  {0x2E8A, 0x535C},
        {0x2E8B, 0x353E},  {0x2E8C, 0x5C0F},  {0x2E8D, 0x5C0F},  {0x2E8E, 0x5140},  {0x2E8F, 0x5C23},
        {0x2E90, 0x5C22},  {0x2E91, 0x21BC2}, {0x2E92, 0x5DF3},  {0x2E93, 0x5E7A},  {0x2E94, 0x5F51},
        {0x2E95, 0x2B739}, {0x2E96, 0x5FC4},  {0x2E97, 0x5FC3},  {0x2E98, 0x624C},  {0x2E99, 0x6535},
        {0x2E9B, 0x65E1},  {0x2E9C, 0x65E5},  {0x2E9D, 0x6708},  {0x2E9E, 0x6B7A},  {0x2E9F, 0x6BCD},
        {0x2EA0, 0x6C11},  {0x2EA1, 0x6C35},  {0x2EA2, 0x6C3A},  {0x2EA3, 0x706C},  {0x2EA4, 0x722B},
        {0x2EA5, 0x722B},  {0x2EA6, 0x4E2C},  {0x2EA7, 0x725B},  {0x2EA8, 0x72AD},  {0x2EA9, 0x738B},
        {0x2EAA, 0x24D14}, {0x2EAB, 0x76EE},  {0x2EAC, 0x793A},  {0x2EAD, 0x793B},  {0x2EAE, 0x25AD7},
        {0x2EAF, 0x7CF9},  {0x2EB0, 0x7E9F},  {0x2EB1, 0x7F53},  {0x2EB2, 0x7F52},  {0x2EB3, 0x34C1},
        {0x2EB4, 0x5197},  {0x2EB5, 0x2626B}, {0x2EB6, 0x7F8A},  {0x2EB7, 0x2634C}, {0x2EB8, 0x2634B},
        {0x2EB9, 0x8002},  {0x2EBA, 0x8080},  {0x2EBB, 0x807F},  {0x2EBC, 0x8089},  {0x2EBD, 0x26951},
        {0x2EBE, 0x8279},  {0x2EBF, 0x8279},  {0x2EC0, 0x8279},  {0x2EC1, 0x864E},  {0x2EC2, 0x8864},
        {0x2EC3, 0x8980},  {0x2EC4, 0x897F},  {0x2EC5, 0x89C1},  {0x2EC6, 0x89D2},  {0x2EC7, 0x278B2},
        {0x2EC8, 0x8BA0},  {0x2EC9, 0x8D1D},  {0x2ECA, 0x27FB7}, {0x2ECB, 0x8F66},  {0x2ECC, 0x8FB6},
        {0x2ECD, 0x8FB6},  {0x2ECE, 0x8FB6},  {0x2ECF, 0x9091},  {0x2ED0, 0x9485},  {0x2ED1, 0x9577},
        {0x2ED2, 0x9578},  {0x2ED3, 0x957F},  {0x2ED4, 0x95E8},  {0x2ED5, 0x28E0F}, {0x2ED6, 0x961D},
        {0x2ED7, 0x96E8},  {0x2ED8, 0x9752},  {0x2ED9, 0x97E6},  {0x2EDA, 0x9875},  {0x2EDB, 0x98CE},
        {0x2EDC, 0x98DE},  {0x2EDD, 0x98DF},  {0x2EDE, 0x2967F}, {0x2EDF, 0x98E0},  {0x2EE0, 0x9963},
        {0x2EE1, 0x29810}, {0x2EE2, 0x9A6C},  {0x2EE3, 0x9AA8},  {0x2EE4, 0x9B3C},  {0x2EE5, 0x9C7C},
        {0x2EE6, 0x9E1F},  {0x2EE7, 0x5364},  {0x2EE8, 0x9EA6},  {0x2EE9, 0x9EC4},  {0x2EEA, 0x9EFE},
        {0x2EEB, 0x6589},  {0x2EEC, 0x9F50},  {0x2EED, 0x6B6F},  {0x2EEE, 0x9F7F},  {0x2EEF, 0x7ADC},
        {0x2EF0, 0x9F99},  {0x2EF1, 0x9F9C},  {0x2EF2, 0x4E80},  {0x2EF3, 0x9F9F}};
    const auto* found = std::lower_bound(
        std::begin(radicalsAsIdeographs), std::end(radicalsAsIdeographs), character,
        [](const std::pair<char32_t, char32_t>& entry, char32_t wanted) { return entry.first < wanted; });
    // lower_bound() gives the first entry not below the character. For U+2E9A, which has no entry,
    // that is U+2E9B, so the comparison fails and the character comes back unchanged, as it does
    // past the end of the table.
    return found != std::end(radicalsAsIdeographs) && found->first == character ? found->second : character;
}

bool holdsText(QPdfDocument& document)
{
    for (int page = 0; page < document.pageCount(); ++page) {
        if (!PrintedDocument::comparable(document.getAllText(page).text()).isEmpty())
            return true;
    }
    return false;
}

// The lines of the printed pages not yet claimed by a block. Blocks often
// share lines ("€ 70,00 / uur"), so a line is counted on its page and each
// block takes its own: a row whose second line went to the next page leaves
// its page one short.
class PrintedLines
{
public:
    explicit PrintedLines(QPdfDocument& document) : m_document(document) {}

    // Takes the lines from `page` when all of them are left there.
    bool take(int page, const QStringList& lines)
    {
        if (page < 0 || page >= m_document.pageCount())
            return false;
        // A block may show a line twice, say 10 as price and as total; it then needs two
        // occurrences on the page.
        QHash<QString, int> wanted;
        for (const QString& line : lines)
            ++wanted[line];
        // Every line is tested before any is deducted, so a page that lacks one keeps its counts,
        // and the block can be tried on the next page without having used anything up.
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
        // Page text has no blanks or line breaks after comparable(), so a line that wraps in print
        // is still one run. The lines asked for are not empty, as pieces() gives no empty ones; an
        // empty line would match everywhere.
        const int count = int(m_texts.value(page).count(line));
        m_left.insert(key, count);
        return count;
    }

    QPdfDocument& m_document;
    QHash<int, QString> m_texts;
    // What is still unclaimed, by page and line; a line with no entry has not been counted yet.
    QHash<std::pair<int, QString>, int> m_left;
};

QString shortened(const QString& text)
{
    constexpr qsizetype longest = 80;
    return text.size() <= longest ? text : text.left(longest) + u'…';
}

} // namespace

QString PrintedDocument::comparable(const QString& text)
{
    // Normalising comes before the filter because it can turn one character into several: the
    // ligature "ﬁ" becomes f and i, so both spellings compare equal.
    const QList<uint> characters = QStringView(text.normalized(QString::NormalizationForm_KC)).toUcs4();
    QString kept;
    for (qsizetype at = 0; at < characters.size(); ++at) {
        // A character drawn as an emoji (a keycap, "ℹ️") reads back as whatever the emoji font maps its
        // picture to.
        const uint next = characters.value(at + 1);
        // A keycap 1 is the digit, U+FE0F and U+20E3: the digit goes because U+FE0F follows,
        // U+FE0F because U+20E3 follows, and U+20E3 is no letter or number. Past the end `next` is
        // 0, which matches neither.
        if (next == emojiPresentation || next == keycap)
            continue;
        const char32_t character = ideographOfRadical(characters.at(at));
        if (QChar::isLetterOrNumber(character))
            kept.append(QString::fromUcs4(&character, 1));
    }
    return kept;
}

// Returns the first reason it meets. The tests run from the whole document down to the single
// block, so a file that cannot be read is not reported as a missing row.
QString PrintedDocument::check(const QByteArray& pdf, std::optional<int> pages) const
{
    // Such rows are not among `blocks`, so the search below would not notice them.
    if (rowsOutside > 0)
        return u"%1 table rows lie outside the printed pages"_s.arg(rowsOutside);
    QByteArray bytes = pdf;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&buffer);
    if (document.status() != QPdfDocument::Status::Ready)
        return u"the printed PDF cannot be read"_s;
    if (pages && document.pageCount() != *pages)
        return u"the printed PDF holds %1 pages instead of %2"_s.arg(document.pageCount()).arg(*pages);
    // `hasText` comes from all the text of the body, so this also catches a PDF without text when
    // `blocks` is empty.
    if (hasText && !holdsText(document))
        return u"the printed PDF holds no text"_s;
    // The blocks come in the order they are laid out, so each is looked for
    // from the page of the one before it on (or the page before that, for
    // blocks side by side), whole on one page. The next block is looked for
    // from the last page a block reaches.
    PrintedLines printed(document);
    int page = 0;
    for (const Block& block : blocks) {
        int first = 0;
        int reached = 0;
        for (qsizetype index = 0; index < block.parts.size(); ++index) {
            // A part may lie one page back from the last one found: after page 3 the search starts
            // at page 2. The start of a further cell goes back to the page its row began on, since
            // cells run side by side.
            int found = block.cellStarts.contains(index) ? first : std::max(0, page - 1);
            while (found < document.pageCount() && !printed.take(found, block.parts.at(index)))
                ++found;
            if (found == document.pageCount()) {
                const QString what = !block.row         ? u"a block"_s
                                     : block.number > 0 ? u"row %1"_s.arg(block.number)
                                                        : u"a row"_s;
                return u"the printed PDF cuts or misses %1 (\"%2\")"_s.arg(what, shortened(block.shown));
            }
            first = index == 0 ? found : first;
            page = found;
            // A row whose first cell runs from page 1 to 3 and whose last cell ends on page 1
            // leaves `page` at 1 but `reached` at 3, so the next block is looked for from page 2
            // on and not from page 0.
            reached = std::max(reached, found);
        }
        page = reached;
    }
    return QString();
}
