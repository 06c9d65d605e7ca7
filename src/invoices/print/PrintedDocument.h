#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What a loaded invoice document shows, read from the page before it is
// printed: where its table rows lie and the lines of text each row shows.
// check() then tells whether a printed PDF holds it all: the pages asked for,
// every row whole on one page (all its lines there together: its own page, or
// the one after or before it), and some text when the document has any.
class PrintedDocument
{
public:
    struct Row
    {
        int page = 0; // from 0
        QStringList lines;
    };

    int pages = 1;
    // Rows that begin above the first page or below the last.
    int rowsOutside = 0;
    QList<Row> rows;
    bool hasText = false;

    // The script that reads it, as JSON text, for a print of `pages` pages
    // of `pageHeight` CSS pixels each.
    static QString script(int pages, double pageHeight);
    // The script's answer; none when it is not one.
    static std::optional<PrintedDocument> fromJson(const QString& json, int pages);

    // Why `pdf` does not hold the document; empty when it does.
    QString check(const QByteArray& pdf) const;

    // The text as the check compares it: compatibility forms, and nothing but
    // ASCII letters and digits (blanks, separators and signs print in ways
    // that do not read back alike).
    static QString comparable(const QString& text);
};
