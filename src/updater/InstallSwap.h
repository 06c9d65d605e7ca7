#pragma once

#include <QString>

#include <optional>

// Puts a freshly unpacked installation in the place of the installed one by
// two renames in the same parent folder: the old folder steps aside, the new
// one takes its name, and only then is the old removed. When the second rename
// fails the old folder is put back, so there is always a working installation
// under the name.
namespace InstallSwap {

// Replaces `root` by `fresh` (a sibling of `root`). Nothing on success, else why not.
std::optional<QString> replace(const QString& root, const QString& fresh);

} // namespace InstallSwap
