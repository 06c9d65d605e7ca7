/*
 * Checks the icon registry from both ends: names found by scanning the application's sources must
 * be registered, and registered names must be valid SVG drawings that take the requested colour.
 * The data functions turn names into rows before their tests run, so a failure points at one
 * symbol. Further tests check pixmap sizes and pixel ratios, compare an icon's output with
 * Symbols::image() at the same pixel size, and cover derived modes and unknown names. The scan
 * finds its files through VORNELO_SOURCE_DIR.
 */
#include "platform/icons/Symbols.h"
#include "support/TestMain.h"

#include <QDirIterator>
#include <QGuiApplication>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTest>

using namespace SymbolLiterals;

namespace {

// Every "name"_sym literal in the application's sources, with the first file
// that uses it.
QMap<QString, QString> symbolNamesUsedInSources()
{
    QMap<QString, QString> used;
    const QString sourceRoot = qEnvironmentVariable("VORNELO_SOURCE_DIR") + QStringLiteral("/src");
    // A non-empty string literal directly followed by _sym.
    static const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)+)\"_sym\\b"));
    // QDirIterator promises no sorted order, so the file recorded for a name used in several
    // places is whichever comes up first.
    QDirIterator files(sourceRoot, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        // The text is searched as it stands, without parsing C++, so a literal inside a comment
        // counts as used too.
        const QString text = QString::fromUtf8(file.readAll());
        for (const auto& match : literal.globalMatch(text)) {
            if (!used.contains(match.captured(1))) {
                used.insert(match.captured(1), QDir(sourceRoot).relativeFilePath(path));
            }
        }
    }
    return used;
}

// Counts pixels with any alpha above zero, so the half-transparent edges of a drawing are
// included.
int opaquePixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        }
    }
    return count;
}

} // namespace

class TestSymbols : public QObject
{
    Q_OBJECT

private slots:
    void everyNameUsedInTheSourcesIsRegistered_data();
    void everyNameUsedInTheSourcesIsRegistered();
    void everyRegisteredNameIsAValidSvg_data();
    void everyRegisteredNameIsAValidSvg();
    void iconsTakeTheRequestedColour_data();
    void iconsTakeTheRequestedColour();
    void pixmapsFollowThePixelRatio();
    void iconsDrawTheSizeAskedFor_data();
    void iconsDrawTheSizeAskedFor();
    void iconsDeriveTheirOtherModes();
    void unknownNamesResolveToNothing();
};

void TestSymbols::everyNameUsedInTheSourcesIsRegistered_data()
{
    QTest::addColumn<QString>("name");
    const auto used = symbolNamesUsedInSources();
    // An empty scan, from a wrong or unset source directory for instance, would otherwise give no
    // rows and leave nothing checked.
    QVERIFY2(!used.isEmpty(), "no \"name\"_sym literal found under VORNELO_SOURCE_DIR/src");
    for (auto it = used.cbegin(); it != used.cend(); ++it) {
        // The file goes into the row's tag so that a failing name shows where it is used.
        QTest::addRow("%s (%s)", qPrintable(it.key()), qPrintable(it.value())) << it.key();
    }
}

void TestSymbols::everyNameUsedInTheSourcesIsRegistered()
{
    QFETCH(QString, name);
    QVERIFY2(Symbols::contains(name), qPrintable(QStringLiteral("no icon for the symbol \"%1\"").arg(name)));
}

void TestSymbols::everyRegisteredNameIsAValidSvg_data()
{
    QTest::addColumn<QString>("name");
    for (const QString& name : Symbols::names()) {
        QTest::newRow(qPrintable(name)) << name;
    }
}

void TestSymbols::everyRegisteredNameIsAValidSvg()
{
    QFETCH(QString, name);
    QSvgRenderer svg(Symbols::resourcePath(name));
    QVERIFY(svg.isValid());
    QVERIFY(!svg.viewBoxF().isEmpty());
}

void TestSymbols::iconsTakeTheRequestedColour_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("color");
    for (const QString& name : Symbols::names()) {
        QTest::addRow("%s white", qPrintable(name)) << name << QColor(Qt::white);
        // The three channels differ, so a red and blue swap shows up here, which white could not
        // reveal.
        QTest::addRow("%s orange", qPrintable(name)) << name << QColor(232, 118, 26);
    }
}

void TestSymbols::iconsTakeTheRequestedColour()
{
    QFETCH(QString, name);
    QFETCH(QColor, color);
    // QLatin1String only points into the bytes from toLatin1(), which live until the end of this
    // full expression; kept in a variable it would dangle. Format_ARGB32 stores colour not
    // multiplied by alpha: in a premultiplied format, red 232 at alpha 128 would read as about
    // 116.
    const QImage drawn = Symbols::image(SymbolName(QLatin1String(name.toLatin1())), 32, color)
                             .convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(drawn.size(), QSize(32, 32));
    // Without this a blank image would pass, since the loop below skips transparent pixels.
    QVERIFY(opaquePixels(drawn) > 20);
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb pixel = drawn.pixel(x, y);
            // Colour recovered from premultiplied storage gets coarser as alpha falls: one stored
            // step is about 2 levels at alpha 128 but about 25 at alpha 10, far beyond the
            // tolerance of 2.
            if (qAlpha(pixel) < 128) {
                continue;
            }
            QVERIFY2(qAbs(qRed(pixel) - color.red()) <= 2 && qAbs(qGreen(pixel) - color.green()) <= 2 &&
                         qAbs(qBlue(pixel) - color.blue()) <= 2,
                     qPrintable(QStringLiteral("pixel %1,%2 is %3").arg(x).arg(y).arg(QColor(pixel).name())));
        }
    }
}

void TestSymbols::pixmapsFollowThePixelRatio()
{
    const QPixmap sharp = Symbols::pixmap("xmark"_sym, 16, Qt::black, 2.0);
    // size() counts device pixels, 16 * 2.0 = 32, while the device-independent size stays at the
    // 16 asked for.
    QCOMPARE(sharp.size(), QSize(32, 32));
    QCOMPARE(sharp.devicePixelRatio(), 2.0);
    QCOMPARE(sharp.deviceIndependentSize(), QSizeF(16, 16));
    QVERIFY(!Symbols::icon("checkmark"_sym, Qt::black).isNull());
}

void TestSymbols::iconsDrawTheSizeAskedFor_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<qreal>("ratio");
    QTest::addRow("16 at 1x") << 16 << 1.0;
    QTest::addRow("20 at 1x, between the usual sizes") << 20 << 1.0;
    QTest::addRow("16 at 2x") << 16 << 2.0;
    QTest::addRow("64 at 1x, above the usual sizes") << 64 << 1.0;
}

void TestSymbols::iconsDrawTheSizeAskedFor()
{
    QFETCH(int, size);
    QFETCH(qreal, ratio);
    const QColor orange(232, 118, 26);
    const QIcon icon = Symbols::icon("checkmark"_sym, orange);
    // The reference is drawn directly at the device size: 16 at 2x gives 32 pixels, 20 at 1x gives
    // 20. An icon scaled from a neighbouring size would differ from it.
    const QImage expected = Symbols::image("checkmark"_sym, int(size * ratio), orange);

    const QPixmap drawn = icon.pixmap(QSize(size, size), ratio);
    QCOMPARE(drawn.devicePixelRatio(), ratio);
    QCOMPARE(drawn.deviceIndependentSize(), QSizeF(size, size));
    // The format and pixel ratio are brought in line with the reference first, so that the
    // comparison is about the pixels alone.
    QImage drawnImage = drawn.toImage().convertToFormat(expected.format());
    drawnImage.setDevicePixelRatio(1.0);
    QCOMPARE(drawnImage, expected);

    // Painted into a box, as a button draws it.
    QImage canvas(QSize(size, size) * ratio, expected.format());
    // With the ratio set, the painter works in logical units: at 2x the 16 by 16 box below covers
    // all 32 by 32 pixels.
    canvas.setDevicePixelRatio(ratio);
    // A new QImage holds uninitialised memory, which would show through wherever the icon is
    // transparent.
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    icon.paint(&painter, QRect(0, 0, size, size));
    // Painting has to end before the canvas is changed and compared.
    painter.end();
    canvas.setDevicePixelRatio(1.0);
    QCOMPARE(canvas, expected);
}

void TestSymbols::iconsDeriveTheirOtherModes()
{
    const QIcon icon = Symbols::icon("checkmark"_sym, QColor(232, 118, 26));
    for (const QIcon::Mode mode : {QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
        // These modes are checked for size and for not being blank; their colours are left open.
        const QPixmap drawn = icon.pixmap(QSize(24, 24), 1.0, mode, QIcon::On);
        QCOMPARE(drawn.size(), QSize(24, 24));
        QVERIFY(opaquePixels(drawn.toImage().convertToFormat(QImage::Format_ARGB32)) > 20);
    }
}

void TestSymbols::unknownNamesResolveToNothing()
{
    QVERIFY(!Symbols::contains(QStringLiteral("no.such.symbol")));
    QVERIFY(Symbols::resourcePath(QStringLiteral("no.such.symbol")).isEmpty());
    // The expected warning must be announced before the calls that cause it, and the test fails if
    // it never comes. The two lookups above come earlier, so their silence is not covered by it.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no icon for the symbol")));
    QVERIFY(Symbols::image("no.such.symbol"_sym, 16, Qt::black).isNull());
    QVERIFY(Symbols::icon("no.such.symbol"_sym, Qt::black).isNull());
}

VORNELO_TEST_GUI_MAIN(TestSymbols)
#include "tst_symbols.moc"
