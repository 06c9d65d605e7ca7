#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

// PDF documents joined into one, their pages in the order given; none when
// one of them cannot be read or the result cannot be written.
namespace PdfJoin {

std::optional<QByteArray> join(const QList<QByteArray>& documents);

} // namespace PdfJoin
