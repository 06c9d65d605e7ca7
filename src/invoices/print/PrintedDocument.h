#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What a loaded invoice document shows, read from the page before it is
// printed: its blocks of text in the order they are laid out (table rows,
// rows laid out otherwise, and every other block that holds text), each with
// the text it shows. check() then tells whether a printed PDF holds it all:
// every block in order, each whole on one page (a block taller than a page
// word by word), and some text when the document has any.
class PrintedDocument
{
public:
    struct Block
    {
        bool row = false; // a table row
        // A row of a table's body: its place among them in the document, from 1.
        int number = 0;
        // What must be found together on one page: the block's lines, or
        // for a block taller than a page, each of its words on its own.
        QList<QStringList> parts;
        // The parts that begin the cells of a row taller than a page after
        // its first: each cell is looked for from the page the row begins
        // on, where its cells begin.
        QList<qsizetype> cellStarts;
        QString shown; // the block's text, for the reason of a failure
    };

    // Table rows that begin above the first page (or below it, when only
    // the first page is printed).
    int rowsOutside = 0;
    QList<Block> blocks;
    bool hasText = false;
    // Whether the document asks for a page break of its own.
    bool breaksPages = false;

    // The script that finds a document's blocks of text: a function of two
    // arguments, the tallest block kept whole on a page and a selector of
    // further blocks kept whole, that answers the blocks (kind "table",
    // "row", "block" or "text", with the element or text node, and whether
    // a block is kept whole) in document order and whether the document
    // breaks pages itself (forced). Shared with the pagination.
    static QString blocksFunction();
    // The script that reads the document, as JSON text: all of it, or with
    // `firstPageOnly` what lies wholly on the first page of `pageHeight`
    // CSS pixels, as a print of that one page shows it.
    static QString script(double pageHeight, double tallestWhole, bool firstPageOnly);
    // The script's answer; none when it is not one.
    static std::optional<PrintedDocument> fromJson(const QString& json);

    // Why `pdf` does not hold the document; empty when it does. With
    // `pages`, the PDF must have that many pages.
    QString check(const QByteArray& pdf, std::optional<int> pages = std::nullopt) const;

    // The text as the check compares it: compatibility forms (which also
    // undo the joined forms of Arabic letters), CJK radicals as the
    // ideographs they stand for, nothing of a character drawn as an emoji,
    // and nothing but letters and digits of any script (blanks, separators,
    // signs and accents print in ways that do not read back alike).
    static QString comparable(const QString& text);
    // What the check looks for of a line: the line as comparable(), or, in
    // a block that holds right-to-left text, each letter and digit on its
    // own. The PDF gives a printed line that holds right-to-left text back
    // in an order of its own: its words, the letters of a joined pair and
    // the numbers beside them come back in the order they are drawn, or
    // turned around.
    static QStringList pieces(const QString& line, bool besideRightToLeft);
};
