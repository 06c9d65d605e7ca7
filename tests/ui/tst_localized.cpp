#include "UiTestSupport.h"
#include "support/EventQueue.h"
#include "support/TestMain.h"
#include "text/Loc.h"
#include "ui/BrandLoader.h"
#include "ui/LanguagePickerDropdown.h"
#include "ui/LanguagePopover.h"
#include "ui/RootLocalized.h"
#include "ui/Theme.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>

using namespace Qt::StringLiterals;
using UiTest::picture;
using UiTest::pixel;

// The controls that speak the interface language: the loader's text, the
// language picker and the window wrapper that rebuilds on a change of language.
class TestLocalized : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void loaderTextFollowsTheLanguage_data();
    void loaderTextFollowsTheLanguage();
    void loaderStartsAfreshEachTimeItIsShown();
    void loaderLook_data() { UiTest::addSchemeRows(); }
    void loaderLook();

    void pickerButtonShowsTheSelection_data();
    void pickerButtonShowsTheSelection();
    void pickerPopoverListsEveryLanguage_data();
    void pickerPopoverListsEveryLanguage();
    void everyLanguageNameHasItsLetters_data();
    void everyLanguageNameHasItsLetters();
    void pickerChoosingALanguage_data();
    void pickerChoosingALanguage();
    void pickerOpensAndClosesFromTheKeyboard();
    void pickerClickTogglesThePopover();
    void pickerOutlineFollowsOpen_data() { UiTest::addSchemeRows(); }
    void pickerOutlineFollowsOpen();
    void popoverChoosesFromTheKeyboard_data();
    void popoverChoosesFromTheKeyboard();
    void popoverStaysOnTheOwnersScreen_data();
    void popoverStaysOnTheOwnersScreen();

    void rootRebuildsOnAChangeOfLanguage();
    void rootSurvivesAChangeFromInsideItsContent();

private:
    UiTest::PrivateUserDefaults m_userDefaults;
};

void TestLocalized::init()
{
    Loc::shared().setLang(QStringLiteral("en"));
}

void TestLocalized::loaderTextFollowsTheLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<std::optional<QString>>("label");
    QTest::addColumn<QString>("text");
    QTest::newRow("english") << "en" << std::optional<QString>() << QStringLiteral("Loading…");
    QTest::newRow("dutch") << "nl" << std::optional<QString>() << QStringLiteral("Laden…");
    QTest::newRow("german falls back to english")
        << "de" << std::optional<QString>() << QStringLiteral("Loading…");
    QTest::newRow("own label as given")
        << "nl" << std::optional<QString>(QStringLiteral("Recap wordt geschreven"))
        << QStringLiteral("Recap wordt geschreven");
}

void TestLocalized::loaderTextFollowsTheLanguage()
{
    QFETCH(QString, language);
    QFETCH(std::optional<QString>, label);
    QFETCH(QString, text);
    Loc::shared().setLang(language);
    BrandLoader loader(label);
    QCOMPARE(loader.text(), text);
}

void TestLocalized::loaderStartsAfreshEachTimeItIsShown()
{
    BrandLoader loader;
    QVERIFY(!loader.isAnimating());
    QCOMPARE(loader.spinAngle(), 0.0);
    QCOMPARE(loader.pulseScale(), BrandLoader::restingScale);

    loader.show();
    QVERIFY(loader.isAnimating());
    QTRY_VERIFY(loader.spinAngle() > 30);
    QTRY_VERIFY(loader.pulseScale() > 1.0);

    loader.hide();
    QVERIFY(!loader.isAnimating());
    loader.show();
    QCOMPARE(loader.spinAngle(), 0.0);
    QCOMPARE(loader.pulseScale(), BrandLoader::restingScale);
    QVERIFY(loader.isAnimating());
    // The arc keeps turning past a full turn.
    QTest::qWait(BrandLoader::spinMilliseconds + 200);
    QVERIFY(loader.isAnimating());
    QVERIFY(loader.spinAngle() >= 0 && loader.spinAngle() < 360);
}

void TestLocalized::loaderLook()
{
    QFETCH(ColorScheme, scheme);
    UiTest::SchemeScope look(scheme);
    BrandLoader loader;
    loader.resize(300, loader.sizeHint().height());
    QCOMPARE(loader.sizeHint().height(),
             qCeil(2 * 48 + 68 + 14 + QFontMetricsF(Theme::systemFont(12, QFont::DemiBold)).height()));
    const QImage shown = picture(&loader);
    const QPointF centre(150, 48 + 34);
    // The disc's gradient near its centre, the white stopwatch on it, the arc
    // at three o'clock and the muted text below.
    const QColor disc = pixel(shown, centre + QPointF(-20, 0));
    QVERIFY2(disc.red() > 180 && disc.blue() < 40, qPrintable(disc.name()));
    QVERIFY(UiTest::contains(shown, QRect(140, 72, 20, 20), Qt::white, 10));
    QVERIFY(UiTest::contains(shown, QRectF(centre.x() + 30, centre.y() - 2, 8, 10).toRect(),
                             Theme::primary.in(scheme), 20));
    QVERIFY(!UiTest::contains(shown, QRectF(centre.x() - 38, centre.y() - 4, 6, 8).toRect(),
                              Theme::primary.in(scheme), 20));
    QVERIFY(UiTest::contains(shown, QRect(100, 48 + 68 + 14, 100, 14), Theme::textMuted.in(scheme), 40));
}

void TestLocalized::pickerButtonShowsTheSelection_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("flag");
    QTest::newRow("dutch") << "nl"
                           << "Nederlands" << QStringLiteral("🇳🇱");
    QTest::newRow("japanese") << "ja" << QStringLiteral("日本語") << QStringLiteral("🇯🇵");
    QTest::newRow("unsupported") << "xx" << QStringLiteral("—") << QStringLiteral("🏳️");
}

void TestLocalized::pickerButtonShowsTheSelection()
{
    QFETCH(QString, code);
    QFETCH(QString, label);
    QFETCH(QString, flag);
    LanguagePickerDropdown picker;
    QSignalSpy changed(&picker, &LanguagePickerDropdown::selectionChanged);
    picker.setSelection(code);
    QCOMPARE(picker.selection(), code);
    QCOMPARE(picker.currentLabel(), label);
    QCOMPARE(Loc::flag(code), flag);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(picker.cursor().shape(), Qt::PointingHandCursor);
}

void TestLocalized::pickerPopoverListsEveryLanguage_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<int>("selectedRow");
    QTest::newRow("english") << "en" << 0;
    QTest::newRow("thai") << "th" << 8;
    QTest::newRow("unsupported") << "xx" << -1;
}

void TestLocalized::everyLanguageNameHasItsLetters_data()
{
    QTest::addColumn<QString>("name");
    for (const Loc::Language& language : Loc::supported())
        QTest::newRow(qPrintable(language.code)) << language.label;
}

// A language name whose letters no installed font has draws as boxes.
void TestLocalized::everyLanguageNameHasItsLetters()
{
    QFETCH(QString, name);
    const QFontMetrics metrics(Theme::systemFont(13));
    for (const char32_t letter : name.toUcs4())
        QVERIFY2(metrics.inFontUcs4(letter), qPrintable(QString::number(uint(letter), 16)));
}

void TestLocalized::pickerPopoverListsEveryLanguage()
{
    QFETCH(QString, selection);
    QFETCH(int, selectedRow);
    LanguagePickerDropdown picker;
    picker.setSelection(selection);
    picker.resize(260, picker.sizeHint().height());
    picker.show();
    QVERIFY(!picker.popover());
    picker.setOpen(true);
    QVERIFY(picker.popover());
    QVERIFY(picker.popover()->isVisible());
    QCOMPARE(picker.popover()->width(), 240);

    const QList<QAbstractButton*> rows = picker.rows();
    QStringList names;
    for (QAbstractButton* row : rows) {
        names << row->text();
    }
    QCOMPARE(names,
             (QStringList{QStringLiteral("English"), QStringLiteral("Nederlands"), QStringLiteral("Deutsch"),
                          QStringLiteral("Français"), QStringLiteral("Español"), QStringLiteral("Italiano"),
                          QStringLiteral("Português"), QStringLiteral("日本語"), QStringLiteral("ไทย")}));
    // Eight dividers: one between each pair of rows, none after Thai.
    int dividers = 0;
    for (QWidget* child : picker.popover()->findChildren<QWidget*>()) {
        dividers += child->height() == 1 && !qobject_cast<QAbstractButton*>(child) ? 1 : 0;
    }
    QCOMPARE(dividers, 8);
    QVERIFY(rows.last()->geometry().bottom() >= picker.popover()->height() - 1);

    // The selected row has the highlight behind it; the others are clear.
    for (int i = 0; i < rows.size(); ++i) {
        const QImage row = picture(rows.at(i));
        const QColor corner = pixel(row, QPoint(2, 2));
        if (i == selectedRow) {
            QCOMPARE_COLOR(corner, Theme::highlight.in(ColorScheme::light));
            QVERIFY(
                UiTest::contains(row, QRect(row.width() - 26, 0, 26, row.height()), Theme::primary(), 30));
        } else {
            QVERIFY2(!UiTest::near(corner, Theme::highlight.in(ColorScheme::light), 2),
                     qPrintable(rows.at(i)->text()));
            QVERIFY(
                !UiTest::contains(row, QRect(row.width() - 26, 0, 26, row.height()), Theme::primary(), 30));
        }
    }
    // A change from outside while open moves the highlight at once.
    picker.setSelection(QStringLiteral("it"));
    QCOMPARE_COLOR(pixel(picture(rows.at(5)), QPoint(2, 2)), Theme::highlight.in(ColorScheme::light));
    if (selectedRow >= 0) {
        QVERIFY(!UiTest::near(pixel(picture(rows.at(selectedRow)), QPoint(2, 2)),
                              Theme::highlight.in(ColorScheme::light), 2));
    }
    picker.setOpen(false);
    QVERIFY(!picker.isOpen());
}

void TestLocalized::pickerChoosingALanguage_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("changes");
    QTest::newRow("another language") << "en" << 1 << "nl" << 1;
    QTest::newRow("the selected one again") << "nl" << 1 << "nl" << 0;
    QTest::newRow("replacing an unsupported code") << "xx" << 8 << "th" << 1;
}

void TestLocalized::pickerChoosingALanguage()
{
    QFETCH(QString, start);
    QFETCH(int, row);
    QFETCH(QString, end);
    QFETCH(int, changes);
    LanguagePickerDropdown picker;
    picker.setSelection(start);
    picker.show();
    QSignalSpy changed(&picker, &LanguagePickerDropdown::selectionChanged);
    QSignalSpy activated(&picker, &LanguagePickerDropdown::activated);
    QSignalSpy open(&picker, &LanguagePickerDropdown::openChanged);

    picker.setOpen(true);
    QTest::mouseClick(picker.rows().at(row), Qt::LeftButton);
    QCOMPARE(picker.selection(), end);
    QCOMPARE(changed.count(), changes);
    QCOMPARE(activated.count(), 1);
    QCOMPARE(activated.first().first().toString(), end);
    QVERIFY(!picker.isOpen());
    QCOMPARE(open.count(), 2);
    QTRY_VERIFY(!picker.popover());
}

void TestLocalized::pickerOpensAndClosesFromTheKeyboard()
{
    LanguagePickerDropdown picker;
    picker.setSelection(QStringLiteral("de"));
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    QTest::keyClick(&picker, Qt::Key_Space);
    QVERIFY(picker.isOpen());
    QWidget* popover = picker.popover();
    QTest::keyClick(popover, Qt::Key_Down);
    QTest::keyClick(popover, Qt::Key_Return);
    QCOMPARE(picker.selection(), QStringLiteral("fr"));
    QVERIFY(!picker.isOpen());

    QTest::keyClick(&picker, Qt::Key_Return);
    QVERIFY(picker.isOpen());
    QTest::keyClick(picker.popover(), Qt::Key_Escape);
    QVERIFY(!picker.isOpen());
    QCOMPARE(picker.selection(), QStringLiteral("fr"));
}

void TestLocalized::pickerClickTogglesThePopover()
{
    LanguagePickerDropdown picker;
    picker.setSelection(QStringLiteral("en"));
    picker.resize(260, picker.sizeHint().height());
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    QTest::mouseClick(&picker, Qt::LeftButton);
    QVERIFY(picker.isOpen());
    QTRY_COMPARE(picker.chevronAngle(), 180.0);
    picker.setOpen(false);
    QTRY_COMPARE(picker.chevronAngle(), 0.0);
    QTest::mouseClick(&picker, Qt::LeftButton);
    QVERIFY(picker.isOpen());
    // Closing from outside (a click elsewhere, Escape) is seen by the picker.
    picker.popover()->close();
    QVERIFY(!picker.isOpen());
}

void TestLocalized::pickerOutlineFollowsOpen()
{
    QFETCH(ColorScheme, scheme);
    UiTest::SchemeScope look(scheme);
    LanguagePickerDropdown picker;
    picker.setSelection(QStringLiteral("nl"));
    picker.resize(260, picker.sizeHint().height());
    picker.show();
    const int middle = picker.width() / 2;
    QCOMPARE_COLOR(pixel(picture(&picker), QPoint(middle, 0)), Theme::divider.in(scheme));
    QCOMPARE_COLOR(pixel(picture(&picker), QPoint(middle, picker.height() / 2)),
                   Theme::surfaceWarm.in(scheme));
    picker.setOpen(true);
    QCOMPARE_COLOR(pixel(picture(&picker), QPoint(middle, 0)), Theme::primary.in(scheme));
    QVERIFY(UiTest::contains(picture(&picker), QRect(picker.width() - 26, 0, 26, picker.height()),
                             Theme::primary.in(scheme), 30));
    picker.setOpen(false);
}

void TestLocalized::popoverChoosesFromTheKeyboard_data()
{
    QTest::addColumn<LanguagePopover::Rows>("rows");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("chosen");
    const QList<std::pair<const char*, LanguagePopover::Rows>> looks{
        {"compact", LanguagePopover::Rows::Compact}, {"detailed", LanguagePopover::Rows::Detailed}};
    for (const auto& [look, rows] : looks) {
        QTest::addRow("%s, down and return", look)
            << rows << QList<int>{Qt::Key_Down, Qt::Key_Return} << u"fr"_s;
        QTest::addRow("%s, up and space", look) << rows << QList<int>{Qt::Key_Up, Qt::Key_Space} << u"nl"_s;
        QTest::addRow("%s, past the last row", look)
            << rows << QList<int>(12, Qt::Key_Down) + QList<int>{Qt::Key_Enter} << u"th"_s;
        QTest::addRow("%s, past the first row", look)
            << rows << QList<int>(4, Qt::Key_Up) + QList<int>{Qt::Key_Return} << u"en"_s;
    }
}

void TestLocalized::popoverChoosesFromTheKeyboard()
{
    QFETCH(LanguagePopover::Rows, rows);
    QFETCH(QList<int>, keys);
    QFETCH(QString, chosen);
    QWidget owner;
    owner.resize(200, 40);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    auto* popover = new LanguagePopover(rows, u"de"_s, &owner, u"Choose"_s);
    QSignalSpy choices(popover, &LanguagePopover::chosen);
    popover->popUp(0);
    QCOMPARE(popover->focusWidget(), static_cast<QWidget*>(popover->rows().at(2)));
    for (int key : keys)
        QTest::keyClick(popover, Qt::Key(key));
    QCOMPARE(choices.count(), 1);
    QCOMPARE(choices.first().first().toString(), chosen);
    popover->close();
}

void TestLocalized::popoverStaysOnTheOwnersScreen_data()
{
    QTest::addColumn<LanguagePopover::Rows>("rows");
    QTest::newRow("compact") << LanguagePopover::Rows::Compact;
    QTest::newRow("detailed") << LanguagePopover::Rows::Detailed;
}

void TestLocalized::popoverStaysOnTheOwnersScreen()
{
    QFETCH(LanguagePopover::Rows, rows);
    QWidget owner;
    owner.resize(60, 30);
    const QRect area = owner.screen()->availableGeometry();
    // A narrow owner at the right edge: centred under it, the list would run off the screen.
    owner.move(area.right() - owner.width(), area.top() + 20);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    auto* popover = new LanguagePopover(rows, u"en"_s, &owner);
    popover->popUp(4);
    // The platform may frame windows; the popover's frame starts where it was placed.
    const QPoint frame = owner.geometry().topLeft() - owner.frameGeometry().topLeft();
    QVERIFY2(popover->geometry().right() - frame.x() <= area.right(),
             qPrintable(QString::number(popover->geometry().right())));
    QCOMPARE(popover->geometry().top() - frame.y(), owner.mapToGlobal(QPoint(0, owner.height() + 4)).y());
    popover->close();
}

void TestLocalized::rootRebuildsOnAChangeOfLanguage()
{
    int built = 0;
    RootLocalized root(Loc::shared(), [&built] {
        ++built;
        return new QLabel(Loc::shared().t(QStringLiteral("common.loading")));
    });
    QCOMPARE(built, 1);
    QCOMPARE(root.builtLanguage(), QStringLiteral("en"));
    QPointer<QWidget> first = root.content();
    QCOMPARE(qobject_cast<QLabel*>(root.content())->text(), QStringLiteral("Loading…"));

    // The same language again keeps the content and its state.
    Loc::shared().setLang(QStringLiteral("en"));
    QVERIFY(EventQueue::passed()); // a rebuild would have run by now
    QCOMPARE(built, 1);
    QCOMPARE(root.content(), first.data());

    Loc::shared().setLang(QStringLiteral("nl"));
    QTRY_COMPARE(built, 2);
    QTRY_VERIFY(first.isNull());
    QCOMPARE(qobject_cast<QLabel*>(root.content())->text(), QStringLiteral("Laden…"));
    QCOMPARE(root.content()->locale().name(), QStringLiteral("nl_NL"));

    // An unsupported code turns into English at once: one rebuild, for English.
    Loc::shared().setLang(QStringLiteral("zz"));
    QTRY_COMPARE(built, 3);
    QVERIFY(EventQueue::passed());
    QCOMPARE(built, 3);
    QCOMPARE(root.builtLanguage(), QStringLiteral("en"));
}

void TestLocalized::rootSurvivesAChangeFromInsideItsContent()
{
    QPointer<LanguagePickerDropdown> picker;
    RootLocalized root(Loc::shared(), [&picker] {
        picker = new LanguagePickerDropdown;
        picker->setSelection(Loc::shared().lang());
        QObject::connect(picker, &LanguagePickerDropdown::activated, &Loc::shared(), &Loc::setLang);
        return picker.data();
    });
    root.show();
    QPointer<LanguagePickerDropdown> first = picker;
    picker->setOpen(true);
    QTest::mouseClick(picker->rows().at(2), Qt::LeftButton);
    QCOMPARE(Loc::shared().lang(), QStringLiteral("de"));
    QTRY_VERIFY(first.isNull());
    QVERIFY(picker);
    QCOMPARE(picker->selection(), QStringLiteral("de"));
}

VORNELO_TEST_MAIN(TestLocalized)
#include "tst_localized.moc"
