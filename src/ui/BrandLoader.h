#pragma once

#include <QWidget>

#include <optional>

class QSequentialAnimationGroup;
class QVariantAnimation;

// The loading indicator: a breathing orange disc with a stopwatch, an arc that
// turns around it once every 0.85 s, and a short text below ("Loading…" in the
// interface language unless a label is given). The motion starts afresh each
// time the loader is shown and stops while it is hidden.
class BrandLoader : public QWidget
{
    Q_OBJECT

public:
    explicit BrandLoader(const std::optional<QString>& label = std::nullopt, QWidget* parent = nullptr);

    // The text shown below the disc.
    QString text() const;

    // The arc's turn in degrees and the disc's scale, for the current frame.
    qreal spinAngle() const { return m_angle; }
    qreal pulseScale() const { return m_scale; }
    bool isAnimating() const;

    QSize sizeHint() const override;

    static constexpr qreal discSize = 52;
    static constexpr qreal arcFrame = 68;
    static constexpr qreal spacing = 14;
    static constexpr qreal verticalPadding = 48;
    static constexpr int spinMilliseconds = 850;
    static constexpr int pulseMilliseconds = 900;
    static constexpr qreal restingScale = 0.95;
    static constexpr qreal fullScale = 1.05;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rest();

    std::optional<QString> m_label;
    QVariantAnimation* m_spin;
    QSequentialAnimationGroup* m_pulse;
    qreal m_angle = 0;
    qreal m_scale = restingScale;
};
