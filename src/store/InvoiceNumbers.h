#pragma once

#include "records/Invoice.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <exception>

// An invoice number is a legal record: one user never gives two invoices the
// same one. Two numbers are the same when they differ only in letter case or
// in blanks around them; an empty number is no number and never taken.
namespace InvoiceNumbers {

bool same(const QString& a, const QString& b);

// Whether one of the user's invoices in `invoices` carries the number.
bool takenIn(const QList<Invoice>& invoices, const QString& userId, const QString& number);

// Whether one of the user's invoices on the backend carries the number,
// read in pages of `pageSize`. Throws what the backend client throws.
QCoro::Task<bool> takenOnBackend(QString token, QString userId, QString number, qint64 pageSize);

// Whether an invoice insert failed because the number is on another of the
// user's invoices: the backend's unique rule refused it (23505).
bool isTakenError(const std::exception_ptr& error);

// Why a number cannot be used, in the interface language.
QString takenMessage(const QString& number);

} // namespace InvoiceNumbers
