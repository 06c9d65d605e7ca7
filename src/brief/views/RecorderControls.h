#pragma once

#include "platform/icons/Symbols.h"
#include "ui/Theme.h"

#include <QAbstractButton>
#include <QWidget>

// The round record / stop button: a 72-point disc (primary while idle,
// danger while recording) with the microphone or stop symbol, and while
// recording a ring whose size follows the microphone level. Drawn at 45 %
// while `dimmed` (AI consent declined), which does not disable it.
class RecordButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit RecordButton(QWidget* parent = nullptr);

    void setRecording(bool recording);
    bool recording() const { return m_recording; }
    void setLevel(float level);
    void setDimmed(bool dimmed);

    // The ring's diameter at `level`: 86 at silence, 112 at full level.
    static qreal ringDiameter(float level);

    QSize sizeHint() const override { return QSize(116, 116); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_recording = false;
    float m_level = 0;
    bool m_dimmed = false;
};

// A level meter: a title row (symbol, label, subtitle) over a bar of 22
// segments lit in the tint up to the level while active.
class LevelMeter : public QWidget
{
    Q_OBJECT

public:
    LevelMeter(SymbolName symbol, const QString& label, const ThemeColor& tint, QWidget* parent = nullptr);

    void setLevel(float level);
    void setActive(bool active);
    void setSubtitle(const QString& subtitle);
    QString subtitle() const { return m_subtitle; }
    // How many segments are lit.
    int litSegments() const { return litSegments(m_active, m_level); }

    static constexpr int segments = 22;
    // Segment i is lit when the meter is active and i / 22 is at most the level.
    static int litSegments(bool active, float level);

    QSize sizeHint() const override { return QSize(240, 58); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SymbolName m_symbol;
    QString m_label;
    ThemeColor m_tint;
    QString m_subtitle;
    float m_level = 0;
    bool m_active = false;
};
