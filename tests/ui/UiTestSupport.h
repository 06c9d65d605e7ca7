#pragma once

#include "platform/appearance/Appearance.h"

#include <QColor>
#include <QFileDialog>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace UiTest {

// Forces a look for the life of the object.
class SchemeScope
{
public:
    explicit SchemeScope(ColorScheme scheme)
    {
        Appearance::shared().setPreference(scheme == ColorScheme::dark ? AppearancePreference::dark
                                                                       : AppearancePreference::light);
    }
    ~SchemeScope() { Appearance::shared().setPreference(AppearancePreference::light); }
    SchemeScope(const SchemeScope&) = delete;
    SchemeScope& operator=(const SchemeScope&) = delete;
};

inline void addSchemeRows()
{
    QTest::addColumn<ColorScheme>("scheme");
    QTest::newRow("light") << ColorScheme::light;
    QTest::newRow("dark") << ColorScheme::dark;
}

// The rows of a pictures test: every look in English and Dutch ("light-en", ...).
inline void addLookRows()
{
    QTest::addColumn<ColorScheme>("scheme");
    QTest::addColumn<QString>("language");
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        for (const QString& language : {QStringLiteral("en"), QStringLiteral("nl")}) {
            const QString name =
                (scheme == ColorScheme::dark ? QStringLiteral("dark-") : QStringLiteral("light-")) + language;
            QTest::newRow(name.toUtf8().constData()) << scheme << language;
        }
    }
}

// The end of a picture's name for a look and language ("-dark-nl").
inline QString lookSuffix(ColorScheme scheme, const QString& language)
{
    return (scheme == ColorScheme::dark ? QStringLiteral("-dark-") : QStringLiteral("-light-")) + language;
}

// What a menu shows of an entry's text: "&&" as "&", and a lone "&" (the mark
// of a shortcut letter) not at all.
inline QString shownMenuText(const QString& text)
{
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && ++i == text.size())
            break;
        shown.append(text[i]);
    }
    return shown;
}

// Chooses `path` in a shown file dialog as a person would: typed into its
// name field. selectFile() on a shown dialog moves to the path's folder but
// keeps the field's text once the field has focus, so what it chose would
// depend on whether the dialog's window was activated yet. False when the
// dialog has no name field.
inline bool typeFileName(QFileDialog* dialog, const QString& path)
{
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!name)
        return false;
    name->setText(path);
    return true;
}

// What the widget itself paints, on a transparent ground, one pixel per point.
inline QImage picture(QWidget* widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.convertToFormat(QImage::Format_ARGB32);
}

inline QColor pixel(const QImage& image, QPointF at)
{
    return QColor::fromRgba(image.pixel(at.toPoint()));
}

inline bool near(const QColor& actual, const QColor& expected, int tolerance = 6)
{
    return qAbs(actual.red() - expected.red()) <= tolerance &&
           qAbs(actual.green() - expected.green()) <= tolerance &&
           qAbs(actual.blue() - expected.blue()) <= tolerance &&
           qAbs(actual.alpha() - expected.alpha()) <= tolerance;
}

inline QByteArray describe(const QColor& actual, const QColor& expected)
{
    return QStringLiteral("got %1 expected %2")
        .arg(actual.name(QColor::HexArgb), expected.name(QColor::HexArgb))
        .toUtf8();
}

// Whether any pixel of the area has roughly the colour.
inline bool contains(const QImage& image, const QRect& area, const QColor& color, int tolerance = 30)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (near(QColor::fromRgba(image.pixel(x, y)), color, tolerance)) {
                return true;
            }
        }
    }
    return false;
}

// The relative luminance of a colour on screens (0 for black to 1 for white).
inline double luminance(const QColor& colour)
{
    const auto linear = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

// The contrast ratio of two colours on screens, 1 to 21.
inline double contrast(const QColor& one, const QColor& other)
{
    const auto [darker, lighter] = std::minmax(luminance(one), luminance(other));
    return (lighter + 0.05) / (darker + 0.05);
}

// How far the text of an area stands out from its ground, as the contrast
// ratio of colours on screens (1 to 21): the area's most common colour is
// its ground, the colour in it furthest from that the text's.
inline double textContrast(const QImage& picture, const QRect& area)
{
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[picture.pixel(x, y)];
    }
    const auto ground = std::max_element(counts.cbegin(), counts.cend());
    double best = 1;
    for (auto colour = counts.cbegin(); colour != counts.cend(); ++colour)
        best = std::max(best, contrast(QColor::fromRgb(colour.key()), QColor::fromRgb(ground.key())));
    return best;
}

// User defaults of the test process's own, so tests that run side by side
// never see each other's stored interface language.
class PrivateUserDefaults
{
public:
    PrivateUserDefaults()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder.path());
    }

private:
    QTemporaryDir m_folder;
};

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

} // namespace UiTest

#define QCOMPARE_COLOR(actual, expected)                                                                     \
    QVERIFY2(UiTest::near((actual), (expected)), UiTest::describe((actual), (expected)).constData())

// Waits until the widget shows roughly the colour at the point.
#define QTRY_COMPARE_COLOR_AT(widget, at, expected)                                                          \
    QTRY_VERIFY2(UiTest::near(UiTest::pixel(UiTest::picture(&(widget)), (at)), (expected)),                  \
                 UiTest::describe(UiTest::pixel(UiTest::picture(&(widget)), (at)), (expected)).constData())
