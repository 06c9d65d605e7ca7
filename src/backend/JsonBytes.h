#pragma once

#include "records/Json.h"

#include <QByteArray>

// JSON text read straight from its bytes in one pass (with simdjson), for
// the backend's answers: much quicker than Qt's parser, which allocates for
// every value.
namespace JsonBytes {

// Calls `read` with the value of the JSON text and returns true. Returns
// false without calling it when the text is left to Qt's parser: when
// simdjson refuses it (invalid JSON, whose error Qt names, and what only Qt
// accepts: a UTF-8 byte order mark, a lone surrogate in a \u escape, a tab
// inside a text, an integer beyond 64 bits), and when a fraction in it reads
// as zero (simdjson reads 1e-400 as zero, Qt refuses it). The value lives
// until `read` returns, which must not call read() again.
bool read(const QByteArray& text, Json::Visit<const Json::Value&> read);

} // namespace JsonBytes
