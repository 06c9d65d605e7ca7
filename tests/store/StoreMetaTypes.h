#pragma once

// Types in the data tables of several store tests. The test files of a folder are compiled
// together, so a metatype they share is declared once, here.
#include <QMetaType>

#include <exception>
#include <optional>

Q_DECLARE_METATYPE(std::exception_ptr)
Q_DECLARE_METATYPE(std::optional<double>)
