/*
 * Pins the visual groundwork of the interface: palette values in both looks, corner and shadow
 * painting, colours chosen from a person's key, and two small widget helpers. Colour tests either
 * ask for a scheme explicitly or read the current one, which a scoped object switches and puts
 * back. Painting tests work on paths and off-screen images, so they need no window. Exact values
 * are written out here on purpose, so a change to the palette or the hash has to be made in both
 * places.
 */
#include "UiTestSupport.h"
#include "support/TestMain.h"
#include "ui/CompactLayout.h"
#include "ui/Painting.h"
#include "ui/PersonColor.h"
#include "ui/PointerCursor.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QWidget>

#include <algorithm>
#include <functional>

class TestTheme : public QObject
{
    Q_OBJECT

private slots:
    void palette_data();
    void palette();
    void dynamicColoursFollowTheAppearance();
    void themeColoursResolveWithOpacity();

    void continuousCornersStayInsideTheirRectangle_data();
    void continuousCornersStayInsideTheirRectangle();
    void longShadowLooksBlurredWhole_data();
    void longShadowLooksBlurredWhole();

    void personColour_data();
    void personColour();
    void personColourPaletteOrder();

    void compactLayoutIsInherited();
    void pointerCursorShowsTheHand();
};

void TestTheme::palette_data()
{
    // Columns are fetched by name and filled by position, so each row must stream the colour, then
    // the light value, then the dark one.
    QTest::addColumn<ThemeColor>("color");
    QTest::addColumn<QString>("light");
    QTest::addColumn<QString>("dark");
    QTest::newRow("primary") << Theme::primary << "#e8761a"
                             << "#e8761a";
    QTest::newRow("primarySoft") << Theme::primarySoft << "#fdba74"
                                 << "#fdba74";
    QTest::newRow("accent") << Theme::accent << "#f59e0b"
                            << "#f59e0b";
    QTest::newRow("splashTop") << Theme::splashTop << "#e8761a"
                               << "#e8761a";
    QTest::newRow("splashMid") << Theme::splashMid << "#c2620f"
                               << "#c2620f";
    QTest::newRow("splashBottom") << Theme::splashBottom << "#b8530f"
                                  << "#b8530f";
    // Eight digits put the alpha first: 0f is 15 of 255, followed by the colour b8530f.
    QTest::newRow("warmShadow") << Theme::warmShadow << "#0fb8530f"
                                << "#0fb8530f";
    // From this row on the two looks differ, while the rows above have one value for both.
    QTest::newRow("primaryDeep") << Theme::primaryDeep << "#b8530f"
                                 << "#f59e0b";
    QTest::newRow("highlight") << Theme::highlight << "#fef3c7"
                               << "#3a2c10";
    QTest::newRow("background") << Theme::background << "#faf6ee"
                                << "#171410";
    QTest::newRow("surface") << Theme::surface << "#ffffff"
                             << "#231f19";
    QTest::newRow("surfaceWarm") << Theme::surfaceWarm << "#fffbf2"
                                 << "#2a241c";
    QTest::newRow("surfaceRecessed") << Theme::surfaceRecessed << "#f6efe1"
                                     << "#12100c";
    QTest::newRow("textPrimary") << Theme::textPrimary << "#1f2937"
                                 << "#f4efe6";
    QTest::newRow("textMuted") << Theme::textMuted << "#78654b"
                               << "#b9a88d";
    QTest::newRow("textFaint") << Theme::textFaint << "#a89a82"
                               << "#7c705c";
    QTest::newRow("divider") << Theme::divider << "#ede0c8"
                             << "#393124";
    QTest::newRow("danger") << Theme::danger << "#c2331b"
                            << "#f87171";
    QTest::newRow("dangerSoft") << Theme::dangerSoft << "#fee2e2"
                                << "#491d1d";
    QTest::newRow("dangerFill") << Theme::dangerFill << "#c2331b"
                                << "#b91c1c";
    QTest::newRow("success") << Theme::success << "#05824c"
                             << "#34d399";
    QTest::newRow("successSoft") << Theme::successSoft << "#d1fae5"
                                 << "#0e3a29";
}

void TestTheme::palette()
{
    QFETCH(ThemeColor, color);
    QFETCH(QString, light);
    QFETCH(QString, dark);
    // An opaque colour is written as #rrggbb and a translucent one as #aarrggbb, because the short
    // form would drop the alpha and let a wrong opacity pass.
    const auto name = [](const QColor& c) { return c.alpha() == 255 ? c.name() : c.name(QColor::HexArgb); };
    QCOMPARE(name(color.in(ColorScheme::light)), light);
    QCOMPARE(name(color.in(ColorScheme::dark)), dark);
}

void TestTheme::dynamicColoursFollowTheAppearance()
{
    // Attached before the switch so that it sees both changes: one on entering the dark look and
    // one when the scope ends, hence the count of 2. The checks after the block also need the run
    // to start in the light look.
    QSignalSpy changed(&Appearance::shared(), &Appearance::schemeChanged);
    {
        UiTest::SchemeScope dark(ColorScheme::dark);
        QCOMPARE(Theme::background(), QColor(23, 20, 16));
        // Primary is the same in both looks, so it must survive the switch unchanged while the
        // background moves from 250, 246, 238 to 23, 20, 16 and back.
        QCOMPARE(Theme::primary(), QColor(232, 118, 26));
    }
    QCOMPARE(Theme::background(), QColor(250, 246, 238));
    QCOMPARE(Theme::primary(), QColor(232, 118, 26));
    QCOMPARE(changed.count(), 2);
}

void TestTheme::themeColoursResolveWithOpacity()
{
    // The tolerance is finer than an eight-bit alpha: 15 / 255 is about 0.0588, which would miss
    // 0.06 by more than 0.0001.
    QVERIFY(qAbs(Theme::warmShadow().alphaF() - 0.06) < 1e-4);
    QVERIFY(qAbs(Theme::primary.withOpacity(0.25).alphaF() - 0.25) < 1e-4);
    // Opacity multiplies the alpha a colour already has, 0.06 * 0.5 = 0.03, and does not replace
    // it.
    QVERIFY(qAbs(Theme::warmShadow.withOpacity(0.5).alphaF() - 0.03) < 1e-4);
}

void TestTheme::continuousCornersStayInsideTheirRectangle_data()
{
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<qreal>("radius");
    // The value is cast because a cell's type must match its column's exactly, and a bare 12 would
    // be an int.
    QTest::newRow("card") << QRectF(0, 0, 200, 100) << qreal(12);
    QTest::newRow("radius above the curve's reach") << QRectF(10, 10, 40, 30) << qreal(12);
    // A radius of 99 is far beyond half the height, 12, so the path has to limit it to stay within
    // the rectangle.
    QTest::newRow("capsule") << QRectF(0, 0, 80, 24) << qreal(99);
    QTest::newRow("no radius") << QRectF(0, 0, 10, 10) << qreal(0);
}

void TestTheme::continuousCornersStayInsideTheirRectangle()
{
    QFETCH(QRectF, rect);
    QFETCH(qreal, radius);
    const QPainterPath path = Painting::continuousRoundedRect(rect, radius);
    const QRectF bounds = path.boundingRect();
    // Comparing the bounds both ways shows that the path neither sticks out of the rectangle nor
    // falls short of a side.
    QVERIFY(qAbs(bounds.left() - rect.left()) < 0.01 && qAbs(bounds.top() - rect.top()) < 0.01);
    QVERIFY(qAbs(bounds.width() - rect.width()) < 0.01 && qAbs(bounds.height() - rect.height()) < 0.01);
    QVERIFY(path.contains(rect.center()));
    // With a radius of 0 the corner points belong to the shape, so only rounded cases expect them
    // to be outside.
    if (radius > 0) {
        QVERIFY(!path.contains(rect.topLeft() + QPointF(0.5, 0.5)));
        QVERIFY(!path.contains(rect.bottomRight() - QPointF(0.5, 0.5)));
    }
}

// A rounded rectangle's shadow, stretched from a short one's, looks as the
// shadow blurred whole does, at either pixel ratio; a short one is the same.
void TestTheme::longShadowLooksBlurredWhole_data()
{
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("a tall card") << QSizeF(300, 2000) << 1.0;
    QTest::newRow("a tall card, twice as sharp") << QSizeF(300, 2000) << 2.0;
    QTest::newRow("a wide bar") << QSizeF(1500, 90) << 1.0;
    QTest::newRow("a small card") << QSizeF(80, 60) << 1.0;
}

void TestTheme::longShadowLooksBlurredWhole()
{
    QFETCH(QSizeF, size);
    QFETCH(qreal, ratio);
    // The offset of 20 and the 40 added to the image size leave 20 on each side, room for the blur
    // of 6 and the shift of 2.
    const QRectF rect(QPointF(20, 20), size);
    const QColor color(40, 20, 0, 160);
    const auto painted = [&](const std::function<void(QPainter&)>& paint) {
        QImage image((QSizeF(size.width() + 40, size.height() + 40) * ratio).toSize(),
                     QImage::Format_ARGB32_Premultiplied);
        // Set before the painter is opened, so both shadows are drawn in the same logical
        // coordinates at either ratio. At ratio 2 the tall card's image is 680 by 4080 pixels.
        image.setDevicePixelRatio(ratio);
        // A new image holds undefined pixels, which would otherwise show up as differences between
        // the two.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paint(painter);
        return image;
    };
    // The reference: the blur is run over the full shape. The call after it gets the same
    // rectangle, radius, colour, blur and offset, so only the way of painting differs.
    const QImage whole = painted([&](QPainter& painter) {
        Painting::paintShadow(painter, Painting::roundedRect(rect, 14), color, 6, QPointF(0, 2));
    });
    const QImage stretched = painted([&](QPainter& painter) {
        Painting::paintRoundedRectShadow(painter, rect, 14, color, 6, QPointF(0, 2));
    });
    int most = 0;
    QPoint where;
    for (int y = 0; y < whole.height(); ++y) {
        for (int x = 0; x < whole.width(); ++x) {
            const QRgb a = whole.pixel(x, y);
            const QRgb b = stretched.pixel(x, y);
            // The worst of the four channels counts, so an error in one of them is not averaged
            // away.
            const int difference = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                             std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            // Strictly greater keeps the first pixel, row by row, that reaches the largest
            // difference, and the failure message names that place.
            if (difference > most) {
                most = difference;
                where = QPoint(x, y);
            }
        }
    }
    // Up to 2 steps of 255 are allowed for rounding, since the two ways need not agree to the bit.
    QVERIFY2(most <= 2,
             qPrintable(QStringLiteral("%1 apart at %2, %3").arg(most).arg(where.x()).arg(where.y())));
}

void TestTheme::personColour_data()
{
    QTest::addColumn<std::optional<QString>>("key");
    QTest::addColumn<int>("index");
    // A missing key and an empty one share the first colour. A key of blanks gets index 1 instead,
    // so the test for emptiness comes before trimming.
    QTest::newRow("no key") << std::optional<QString>() << 0;
    QTest::newRow("empty key") << std::optional<QString>(QString()) << 0;
    QTest::newRow("only spaces") << std::optional<QString>(QStringLiteral("   ")) << 1;
    QTest::newRow("only tabs") << std::optional<QString>(QStringLiteral("\t\t")) << 1;
    // This row and the next two must agree, as case and surrounding blanks do not count.
    QTest::newRow("a") << std::optional<QString>(QStringLiteral("a")) << 4;
    QTest::newRow("A") << std::optional<QString>(QStringLiteral("A")) << 4;
    QTest::newRow("a with spaces") << std::optional<QString>(QStringLiteral("  a\t")) << 4;
    QTest::newRow("abc") << std::optional<QString>(QStringLiteral("abc")) << 11;
}

void TestTheme::personColour()
{
    QFETCH(std::optional<QString>, key);
    QFETCH(int, index);
    // The index must lie within the palette's 12 entries, 0 to 11, as at() does not accept others.
    QCOMPARE(PersonColor::color(key), PersonColor::palette().at(index));
}

void TestTheme::personColourPaletteOrder()
{
    const QList<QColor>& palette = PersonColor::palette();
    // The size matters as much as the order: the indexes above equal the key's hash modulo 12, so
    // adding a colour would give most keys another one.
    QCOMPARE(palette.size(), 12);
    QCOMPARE(palette.first(), QColor(232, 118, 26));
    // The colour that the key "a" gets, at index 4 in the rows above.
    QCOMPARE(palette.at(4), QColor(124, 58, 197));
    QCOMPARE(palette.last(), QColor(168, 83, 15));
    // With nothing to mix in, the hash stays at its 32-bit FNV-1a starting value. 2166136261
    // modulo 12 is 1, the index that blank keys get above.
    QCOMPARE(PersonColor::hash(QString()), 2166136261u);
    // Keys hash as UTF-8: é is the two bytes C3 A9.
    QCOMPARE(PersonColor::hash(QStringLiteral("é")), 513665217u);
    // The capital is C3 89 in UTF-8, so an equal result shows that the hash lowers the case of the
    // text before taking its bytes, and beyond ASCII too.
    QCOMPARE(PersonColor::hash(QStringLiteral("É")), 513665217u);
}

void TestTheme::compactLayoutIsInherited()
{
    // The parents own the widgets below them, so the whole chain goes when this one leaves scope.
    QWidget window;
    auto* column = new QWidget(&window);
    auto* row = new QWidget(column);
    // With nothing set anywhere up the chain, the answer is not compact.
    QVERIFY(!isCompactLayout(row));
    setCompactLayout(column, true);
    QVERIFY(isCompactLayout(row));
    // The setting reaches down to children and never up to the parent.
    QVERIFY(!isCompactLayout(&window));
    // An explicit false differs from no setting: it overrides the column's true for the row and
    // leaves the column as it was.
    setCompactLayout(row, false);
    QVERIFY(!isCompactLayout(row));
    QVERIFY(isCompactLayout(column));
}

void TestTheme::pointerCursorShowsTheHand()
{
    QWidget button;
    // The helper hands back the very widget it was given, so a call can wrap a widget where it is
    // created or added to a layout.
    QCOMPARE(pointerCursor(&button), &button);
    QCOMPARE(button.cursor().shape(), Qt::PointingHandCursor);
}

VORNELO_TEST_MAIN(TestTheme)
#include "tst_theme.moc"
