#pragma once

#include <QLineEdit>

// One text entry of the account screens: 14-point text with 12 points of
// space left and right and 11 above and below, on the warm surface in a
// continuous rounded rectangle of radius 8 outlined by the divider colour.
// Return goes no further than the field: it neither submits the window nor
// triggers a default button (a field that acts on Return connects to
// returnPressed()).
class AuthField : public QLineEdit
{
    Q_OBJECT

public:
    AuthField(const QString& placeholder, bool secure, QWidget* parent = nullptr);

    // Draws the field in the light look whatever the application's look is,
    // as the sign-up pages do.
    void setAlwaysLight(bool alwaysLight);
    bool isAlwaysLight() const { return m_alwaysLight; }

    // The placeholder doubles as the accessible name.
    void setTitle(const QString& title);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr qreal cornerRadius = 8;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void restyle();

    bool m_alwaysLight = false;
};
