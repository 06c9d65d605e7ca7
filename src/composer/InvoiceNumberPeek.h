#pragma once

#include "records/Invoice.h"

#include <QList>
#include <QString>

// The number the next invoice of the year will most likely get, read from
// the invoices at hand without asking the backend for one: opening a
// composer uses up no number. The backend hands out the real number when
// the invoice is saved. Numbers are "<year>-" and at least four digits, one
// above the highest of the user's numbers of that year.
QString peekInvoiceNumber(const QList<Invoice>& invoices, const QString& userId, int year);
