#pragma once

#include "Theme.h"

#include <QWidget>

// A small capsule label: bold 10-point text in its tint on the tint at 14 %.
// The label is shown as given, never looked up as a text key.
class Tag : public QWidget
{
    Q_OBJECT

public:
    Tag(const QString& label, const ThemeColor& tint, QWidget* parent = nullptr);

    QString label() const { return m_label; }
    void setLabel(const QString& label);

    ThemeColor tint() const { return m_tint; }
    void setTint(const ThemeColor& tint);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_label;
    ThemeColor m_tint;
};
