/*
 * Checks the switch and the text field look, partly by clicks and keys and partly by reading
 * single pixels from rendered pictures. Fixed pixel positions rely on each widget first being
 * resized to its size hint, or to a width of 200 for the fields. The colour tests take the scheme
 * from a data row and hold a SchemeScope while they draw. Tests without such a scope compare with
 * the light colours, so they need the light scheme to be in force when they start.
 */
#include "UiTestSupport.h"
#include "support/TestMain.h"
#include "ui/QELTextFieldStyle.h"
#include "ui/QELToggle.h"
#include "ui/Theme.h"

#include <QLineEdit>
#include <QSignalSpy>

using UiTest::picture;
using UiTest::pixel;

// The switch and the text field look.
class TestFields : public QObject
{
    Q_OBJECT

private slots:
    void toggleClickInvertsOnce();
    void toggleKnobFollowsTheValue();
    void toggleLook_data();
    void toggleLook();
    void toggleKeyboard();

    void textFieldOutline_data();
    void textFieldOutline();
    void textFieldInsetsAndFont();
    void textFieldTextFollowsTheAppearance();
};

// The signal count catches what the state alone would miss: a click that flipped the switch three
// times would still leave it on.
void TestFields::toggleClickInvertsOnce()
{
    QELToggle toggle;
    // The pixel positions in the other toggle tests are worked out from this 44 by 26 size and
    // have to change with it.
    QCOMPARE(toggle.sizeHint(), QSize(44, 26));
    toggle.resize(toggle.sizeHint());
    QCOMPARE(toggle.cursor().shape(), Qt::PointingHandCursor);
    QSignalSpy toggled(&toggle, &QAbstractButton::toggled);
    QTest::mouseClick(&toggle, Qt::LeftButton);
    QVERIFY(toggle.isOn());
    QCOMPARE(toggled.count(), 1);
    QTest::mouseClick(&toggle, Qt::LeftButton);
    QVERIFY(!toggle.isOn());
    QCOMPARE(toggled.count(), 2);
}

void TestFields::toggleKnobFollowsTheValue()
{
    QELToggle toggle;
    toggle.resize(toggle.sizeHint());
    const QRectF left(3, 3, 20, 20);
    // The right position mirrors the left one: 44 wide, less a margin of 3 and a knob of 20, gives
    // x = 21.
    const QRectF right(21, 3, 20, 20);
    QCOMPARE(toggle.knobRect(), left);

    // A click slides the knob over and it comes to rest on the right.
    QTest::mouseClick(&toggle, Qt::LeftButton);
    // The slide takes time, so this polls until the knob arrives; a single comparison would catch
    // it on the way.
    QTRY_COMPARE(toggle.knobRect(), right);

    // A change from outside moves it at once, also in the middle of a slide.
    toggle.setOn(false);
    QCOMPARE(toggle.knobRect(), left);
    QTest::mouseClick(&toggle, Qt::LeftButton);
    toggle.setOn(false);
    QCOMPARE(toggle.knobRect(), left);
    // A slide that was only covered up and not stopped would move the knob again during this wait,
    // and the comparison after it would fail.
    QTest::qWait(QELToggle::slideMilliseconds + 50); // as long as a slide would run
    QCOMPARE(toggle.knobRect(), left);
}

void TestFields::toggleLook_data()
{
    QTest::addColumn<ColorScheme>("scheme");
    QTest::addColumn<bool>("on");
    QTest::newRow("light off") << ColorScheme::light << false;
    QTest::newRow("light on") << ColorScheme::light << true;
    QTest::newRow("dark off") << ColorScheme::dark << false;
    QTest::newRow("dark on") << ColorScheme::dark << true;
}

void TestFields::toggleLook()
{
    QFETCH(ColorScheme, scheme);
    QFETCH(bool, on);
    UiTest::SchemeScope look(scheme);
    QELToggle toggle;
    // Setting the value from code moves the knob without a slide, so the picture shows it at rest.
    toggle.setOn(on);
    toggle.resize(toggle.sizeHint());
    const QImage shown = picture(&toggle);

    // The track on the side away from the knob.
    const QPoint trackSpot = on ? QPoint(8, 13) : QPoint(36, 13);
    // Off, the knob covers x 3 to 23, which leaves 36 on bare track; on, it covers 21 to 41, which
    // leaves 8 bare.
    if (on) {
        // The gradient runs from the splash top towards the splash bottom.
        const QColor spot = pixel(shown, trackSpot);
        // The spot lies partway down the gradient, so its colour is checked by ranges and not
        // against one theme colour.
        QVERIFY2(spot.red() > 185 && spot.green() > 85 && spot.green() < 125 && spot.blue() < 30,
                 qPrintable(spot.name()));
        // Two equal rows at the top edge mean that no outline is drawn while on. The other branch
        // expects a divider-coloured one there.
        QCOMPARE_COLOR(pixel(shown, QPoint(22, 0)), pixel(shown, QPoint(22, 1)));
    } else {
        QCOMPARE_COLOR(pixel(shown, trackSpot), Theme::surfaceRecessed.in(scheme));
        QCOMPARE_COLOR(pixel(shown, QPoint(22, 0)), Theme::divider.in(scheme));
    }
    QCOMPARE_COLOR(pixel(shown, toggle.knobRect().center().toPoint()), QColor(Qt::white));
    // The knob's shadow darkens the track just below the knob.
    const QPoint belowKnob(int(toggle.knobRect().center().x()), int(toggle.knobRect().bottom()) + 1);
    // The knob ends at y = 3 + 20 = 23, so the shadow is read at y = 24. When on, the track colour
    // to compare with comes from the same height, because the gradient changes the colour down the
    // track.
    const QColor track =
        on ? pixel(shown, QPoint(trackSpot.x(), belowKnob.y())) : Theme::surfaceRecessed.in(scheme);
    QVERIFY(pixel(shown, belowKnob).lightness() <= track.lightness());
}

void TestFields::toggleKeyboard()
{
    QELToggle toggle;
    QCOMPARE(toggle.focusPolicy(), Qt::StrongFocus);
    // A QAbstractButton clicks when Space is released, and keyClick sends both the press and the
    // release.
    QTest::keyClick(&toggle, Qt::Key_Space);
    QVERIFY(toggle.isOn());
}

void TestFields::textFieldOutline_data()
{
    QTest::addColumn<ColorScheme>("scheme");
    QTest::addColumn<bool>("focused");
    QTest::newRow("light plain") << ColorScheme::light << false;
    QTest::newRow("light focused") << ColorScheme::light << true;
    QTest::newRow("dark plain") << ColorScheme::dark << false;
    QTest::newRow("dark focused") << ColorScheme::dark << true;
}

void TestFields::textFieldOutline()
{
    QFETCH(ColorScheme, scheme);
    QFETCH(bool, focused);
    UiTest::SchemeScope look(scheme);
    QLineEdit field;
    // The focused look is asked for by argument, so the test needs neither a shown window nor real
    // keyboard focus.
    QELTextFieldStyle::apply(&field, focused);
    QCOMPARE(QELTextFieldStyle::isFocusedLook(&field), focused);
    field.resize(200, field.sizeHint().height());
    const QImage shown = picture(&field);
    const int middle = field.width() / 2;
    // The field has no text, so its centre shows nothing but the fill.
    QCOMPARE_COLOR(pixel(shown, QPoint(middle, field.height() / 2)), Theme::surfaceWarm.in(scheme));
    const QColor outline = focused ? Theme::primary.in(scheme) : Theme::divider.in(scheme);
    QCOMPARE_COLOR(pixel(shown, QPoint(middle, 0)), outline);
    // 1.5 points reach into the second row of pixels; 1 point does not.
    const QColor second = pixel(shown, QPoint(middle, 1));
    if (focused) {
        // The thicker outline covers only half of the second row, which gives a blend of outline
        // and fill. The test therefore asks only that the row differs from the fill.
        QVERIFY(!UiTest::near(second, Theme::surfaceWarm.in(scheme), 3));
    } else {
        QCOMPARE_COLOR(second, Theme::surfaceWarm.in(scheme));
    }
}

void TestFields::textFieldInsetsAndFont()
{
    QLineEdit field(QStringLiteral("62.50"));
    QELTextFieldStyle::apply(&field);
    field.resize(200, field.sizeHint().height());
    QCOMPARE(field.font().pixelSize(), 13);
    QCOMPARE(field.font().weight(), QFont::Normal);
    // The expected height is worked out from the font's own metrics, so it holds for whichever
    // font the machine supplies.
    QCOMPARE(field.sizeHint().height(), QFontMetrics(field.font()).height() + 14);
    // The text starts 10 points in.
    const QImage shown = picture(&field);
    // The first strip covers x 1 to 8 and must hold no text colour; the second starts at x 10 and
    // must hold some. Both leave out two rows at the top and bottom, and the first also skips
    // column 0, to keep clear of the outline.
    QVERIFY(!UiTest::contains(shown, QRect(1, 2, 8, field.height() - 4),
                              Theme::textPrimary.in(ColorScheme::light), 60));
    QVERIFY(UiTest::contains(shown, QRect(10, 2, 12, field.height() - 4),
                             Theme::textPrimary.in(ColorScheme::light), 60));
}

void TestFields::textFieldTextFollowsTheAppearance()
{
    QLineEdit field;
    QELTextFieldStyle::apply(&field);
    QCOMPARE(field.palette().color(QPalette::Text), Theme::textPrimary.in(ColorScheme::light));
    // The style is not applied again after this change of scheme, and no event loop runs before
    // the checks. The field has to pick up the dark colours by itself and at once.
    UiTest::SchemeScope dark(ColorScheme::dark);
    QCOMPARE(field.palette().color(QPalette::Text), Theme::textPrimary.in(ColorScheme::dark));
    QCOMPARE(field.palette().color(QPalette::PlaceholderText), Theme::textFaint.in(ColorScheme::dark));
}

VORNELO_TEST_MAIN(TestFields)
#include "tst_fields.moc"
