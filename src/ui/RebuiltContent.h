#pragma once

#include <functional>

class QBoxLayout;
class QWidget;

// Replaces a part of `owner` that is built anew on every change: the old
// `content` is hidden and deleted later (it may hold the button whose click
// got us here), what `build` makes takes its place at the end of `layout`,
// and the focus goes back to the control of the same accessible name.
void rebuildContent(QWidget* owner, QWidget*& content, QBoxLayout* layout,
                    const std::function<QWidget*()>& build);
