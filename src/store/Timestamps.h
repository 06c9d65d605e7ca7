#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// A time as the store writes it: UTC, whole seconds, "Z" ("2026-12-13T06:49:19Z").
QString timestampText(const QDateTime& time);

// A start time read back from the backend as the text to compare with "eq.":
// unchanged when it holds no "+", with a zero offset ("+00:00", "+0000",
// "+00") written as "Z"; none for any other positive offset, which cannot be
// compared exactly.
std::optional<QString> timestampFilterValue(const QString& startedAt);
