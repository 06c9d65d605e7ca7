#pragma once

#include <QPushButton>

// The capsule chip of filters and choices, drawn by PillButtonStyle. Whether
// it is selected is the caller's alone: a click (mouse or keyboard) only emits
// clicked(), and the caller answers with setSelected(). It is checkable, with
// the selection as its checked state, so that assistive technology reads it.
class PillButton : public QPushButton
{
    Q_OBJECT

public:
    explicit PillButton(const QString& text, bool selected = false, QWidget* parent = nullptr);

    bool isSelected() const { return isChecked(); }
    void setSelected(bool selected) { setChecked(selected); }

protected:
    // A click leaves the selection as it is.
    void nextCheckState() override {}
};
