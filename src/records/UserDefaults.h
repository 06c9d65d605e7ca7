#pragma once

#include <QSettings>

// The user's stored preferences of the application. Every read and write of a
// preference goes through `UserDefaults::open()`, so the organisation and
// application names are written once.
namespace UserDefaults {

QSettings open();

} // namespace UserDefaults
