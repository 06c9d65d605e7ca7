#pragma once

#include <QByteArray>
#include <QString>

namespace Utf8Text {

// The bytes as UTF-8 text; empty when they are not valid UTF-8.
QString decode(const QByteArray& bytes);

} // namespace Utf8Text
