#include "UiTestSupport.h"
#include "support/TestMain.h"
#include "ui/BrandMark.h"
#include "ui/Theme.h"

using UiTest::picture;
using UiTest::pixel;

// The logo drawn on its 1024 grid, scaled to the widget.
class TestBrand : public QObject
{
    Q_OBJECT

private slots:
    void glyphOnlyDrawsTheGlyphAlone_data();
    void glyphOnlyDrawsTheGlyphAlone();
    void tileWithShadow_data() { UiTest::addSchemeRows(); }
    void tileWithShadow();
};

void TestBrand::glyphOnlyDrawsTheGlyphAlone_data()
{
    QTest::addColumn<qreal>("size");
    QTest::newRow("256") << qreal(256);
    QTest::newRow("1024") << qreal(1024);
}

void TestBrand::glyphOnlyDrawsTheGlyphAlone()
{
    QFETCH(qreal, size);
    BrandMark mark(size, true, QColor(200, 0, 0));
    mark.resize(mark.sizeHint());
    QCOMPARE(mark.sizeHint(), QSize(int(size), int(size)));
    QCOMPARE(mark.markRect(), QRectF(0, 0, size, size));
    const QImage shown = picture(&mark);
    const qreal u = size / 1024;
    const auto at = [&](qreal x, qreal y) { return pixel(shown, QPointF(x * u, y * u)); };
    const QColor glyph(200, 0, 0);

    QCOMPARE_COLOR(at(512, 566), glyph); // centre dot
    QCOMPARE_COLOR(at(512, 280), glyph); // top of the ring
    QCOMPARE_COLOR(at(798, 566), glyph); // right of the ring
    QCOMPARE_COLOR(at(512, 180), glyph); // crown arch
    QCOMPARE_COLOR(at(512, 230), glyph); // stem
    QCOMPARE_COLOR(at(512, 420), glyph); // long hand
    QCOMPARE_COLOR(at(620, 619), glyph); // short hand
    QCOMPARE(at(400, 700).alpha(), 0);   // inside the ring, away from the hands
    QCOMPARE(at(20, 20).alpha(), 0);     // no tile
    QCOMPARE(at(512, 1000).alpha(), 0);  // no shadow
}

void TestBrand::tileWithShadow()
{
    QFETCH(ColorScheme, scheme);
    UiTest::SchemeScope look(scheme);
    BrandMark mark(64, false, Qt::white);
    mark.resize(mark.sizeHint());
    const QRectF tile = mark.markRect();
    QCOMPARE(tile.size(), QSizeF(64, 64));
    QVERIFY(tile.top() >= 0 && tile.bottom() < mark.height());
    const QImage shown = picture(&mark);

    // The tile's gradient: amber at the top left, the primary orange in the middle band.
    const QColor middle = pixel(shown, tile.topLeft() + QPointF(4, 60));
    QVERIFY2(middle.red() > 200 && middle.green() > 90 && middle.green() < 150 && middle.blue() < 60,
             qPrintable(middle.name()));
    QCOMPARE_COLOR(pixel(shown, tile.topLeft() + QPointF(32, 35.4)), QColor(Qt::white));
    // The corner is rounded off, the shadow falls below the tile.
    QVERIFY(pixel(shown, tile.topLeft()).alpha() < 60);
    QVERIFY(pixel(shown, QPointF(tile.center().x(), tile.bottom() + 1.5)).alpha() > 0);
}

VORNELO_TEST_MAIN(TestBrand)
#include "tst_brand.moc"
