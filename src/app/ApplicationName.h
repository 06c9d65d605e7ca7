#pragma once

// The names under which both programs keep their settings and files, and the
// name their windows show.
namespace ApplicationName {

void apply();

} // namespace ApplicationName
