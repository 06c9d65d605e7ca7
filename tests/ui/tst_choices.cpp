/*
 * Exercises three choice controls, a segmented picker, a dropdown and a cycler, through the option
 * list and selection they share, and a language picker through its accessible side. A test gives
 * the control options and a selection, acts by mouse, key, menu entry or accessible action, and
 * then reads the selection back. Two signals are counted apart: activated reports each choice the
 * user makes, selectionChanged reports a value that differs from the one before. Look tests
 * compare pixels at places worked out from the control's own geometry. Menus, fades and accessible
 * actions finish later, so those checks poll.
 */
#include "UiTestSupport.h"
#include "support/EventQueue.h"
#include "support/TestMain.h"
#include "ui/Accessibility.h"
#include "ui/LanguagePickerDropdown.h"
#include "ui/QELCycler.h"
#include "ui/QELDropdown.h"
#include "ui/QELSegmentedPicker.h"
#include "ui/Theme.h"

#include <QAccessible>
#include <QMenu>
#include <QSignalSpy>

#include <memory>

using namespace Qt::StringLiterals;
using UiTest::picture;
using UiTest::pixel;

namespace {

enum class Priority { low, medium, high };

QList<QELChoiceControl::Option> letters()
{
    return {{QStringLiteral("Alpha"), QStringLiteral("a")},
            {QStringLiteral("Beta"), QStringLiteral("b")},
            {QStringLiteral("Gamma"), QStringLiteral("c")}};
}

// A point at the middle of the segment and 2 below its top: on the segment's fill, above its
// label. Segments have fractional edges, so the point is rounded to a pixel.
QPoint segmentTop(const QELSegmentedPicker& picker, int index)
{
    const QRectF segment = picker.segmentRect(index);
    return QPointF(segment.center().x(), segment.top() + 2).toPoint();
}

} // namespace

// The three choice controls over their shared model, each with its own look and keys.
class TestChoices : public QObject
{
    Q_OBJECT

private slots:
    void labelIsTheFirstMatchingOption_data();
    void labelIsTheFirstMatchingOption();
    void typedValues();

    void pickerHighlightsTheChosenSegment_data() { UiTest::addSchemeRows(); }
    void pickerHighlightsTheChosenSegment();
    void pickerWithoutMatchHighlightsNothing();
    void pickerWithoutOptionsDrawsOnlyItsBackground();
    void pickerClickWritesTheSegmentValue();
    void pickerKeys_data();
    void pickerKeys();
    void pickerSegmentsAreAccessibleButtons();
    void openMenuIsAmongTheApplicationsWindows();

    void dropdownMenuListsTheOptions();
    void dropdownChoosingAnEntryWritesIt();
    void dropdownMenuShowsAnAmpersand();
    void dropdownOpensFromTheKeyboard_data();
    void dropdownOpensFromTheKeyboard();
    void dropdownLook_data() { UiTest::addSchemeRows(); }
    void dropdownLook();

    void cyclerSteps_data();
    void cyclerSteps();
    void cyclerWithoutMatchJumpsToTheFirstOption();
    void cyclerWithoutOptionsDoesNothing();
    void cyclerArrowsAndKeys();
    void cyclerLook_data() { UiTest::addSchemeRows(); }
    void cyclerLook();

    void valueControlsAreReadAndChangedByAssistiveTools_data();
    void valueControlsAreReadAndChangedByAssistiveTools();
};

void TestChoices::labelIsTheFirstMatchingOption_data()
{
    // A QVariant column lets a row hold no value at all as well as a text.
    QTest::addColumn<QVariant>("selection");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("index");
    QTest::newRow("match") << QVariant(QStringLiteral("b")) << "Beta" << 1;
    // The test appends "Delta" at index 3 and "Delta again" at index 4, both with the value d. The
    // search stops at the first.
    QTest::newRow("equal values give the first label") << QVariant(QStringLiteral("d")) << "Delta" << 3;
    QTest::newRow("no match") << QVariant(QStringLiteral("zz")) << "" << -1;
    QTest::newRow("nothing selected") << QVariant() << "" << -1;
    // A QVariant around a null QString is a valid value, unlike an empty QVariant. No option here
    // has either, so both rows end without a match.
    QTest::newRow("null text is not absent") << QVariant(QString()) << "" << -1;
}

void TestChoices::labelIsTheFirstMatchingOption()
{
    QFETCH(QVariant, selection);
    QFETCH(QString, label);
    QFETCH(int, index);
    auto options = letters();
    options.append({QStringLiteral("Delta"), QStringLiteral("d")});
    options.append({QStringLiteral("Delta again"), QStringLiteral("d")});

    QELSegmentedPicker picker;
    QELDropdown dropdown;
    QELCycler cycler;
    // The casts give the list a single element type, so one loop runs the same checks on all three
    // controls through their base class.
    for (QELChoiceControl* control :
         {static_cast<QELChoiceControl*>(&picker), static_cast<QELChoiceControl*>(&dropdown),
          static_cast<QELChoiceControl*>(&cycler)}) {
        control->setOptions(options);
        control->setSelection(selection);
        QCOMPARE(control->currentLabel(), label);
        QCOMPARE(control->currentIndex(), index);
    }
}

void TestChoices::typedValues()
{
    QELSegmentedPicker picker;
    picker.setOptions<Priority>({{QStringLiteral("Low"), Priority::low},
                                 {QStringLiteral("Medium"), Priority::medium},
                                 {QStringLiteral("High"), Priority::high}});
    // An enum has to be wrapped by hand; selectionAs turns it back into the enum below.
    picker.setSelection(QVariant::fromValue(Priority::medium));
    QCOMPARE(picker.currentLabel(), QStringLiteral("Medium"));
    QCOMPARE(picker.selectionAs<Priority>(), Priority::medium);

    QELCycler numbers;
    numbers.setOptions<int>({{QStringLiteral("15 min"), 15}, {QStringLiteral("30 min"), 30}});
    numbers.setSelection(30);
    QCOMPARE(numbers.currentIndex(), 1);

    QELDropdown flags;
    flags.setOptions<bool>({{QStringLiteral("Yes"), true}, {QStringLiteral("No"), false}});
    // false is a value like any other and selects "No"; it does not count as nothing selected.
    flags.setSelection(false);
    QCOMPARE(flags.currentLabel(), QStringLiteral("No"));

    QELDropdown optionalText;
    optionalText.setOptions(
        {{QStringLiteral("None"), QVariant()}, {QStringLiteral("Acme"), QStringLiteral("acme")}});
    // The selection was not set, so it is an empty QVariant. That equals the value of the first
    // option, which is how an owner can give "no value" a label.
    QCOMPARE(optionalText.currentLabel(), QStringLiteral("None"));
}

void TestChoices::pickerHighlightsTheChosenSegment()
{
    QFETCH(ColorScheme, scheme);
    UiTest::SchemeScope look(scheme);
    QELSegmentedPicker picker;
    picker.setOptions(letters());
    picker.setSelection(QStringLiteral("b"));
    // The width is fixed so that each of the three segments has ample room; the height is the
    // control's own.
    picker.resize(300, picker.sizeHint().height());
    const QImage shown = picture(&picker);

    QCOMPARE_COLOR(pixel(shown, segmentTop(picker, 1)), Theme::primary.in(scheme));
    QCOMPARE_COLOR(pixel(shown, segmentTop(picker, 0)), Theme::surfaceRecessed.in(scheme));
    QCOMPARE_COLOR(pixel(shown, segmentTop(picker, 2)), Theme::surfaceRecessed.in(scheme));
    // The label is white on the chosen segment and in the normal text colour on the others.
    QVERIFY(UiTest::contains(shown, picker.segmentRect(1).toRect(), Qt::white, 40));
    QVERIFY(UiTest::contains(shown, picker.segmentRect(0).toRect(), Theme::textPrimary.in(scheme), 40));
    // Row 0 is the border around the whole picker.
    QCOMPARE_COLOR(pixel(shown, QPoint(picker.width() / 2, 0)), Theme::divider.in(scheme));
    // The segments share the row evenly.
    QCOMPARE(picker.segmentRect(0).width(), picker.segmentRect(2).width());
    QCOMPARE(picker.segmentRect(0).left(), QELSegmentedPicker::rowInset);
}

void TestChoices::pickerWithoutMatchHighlightsNothing()
{
    QELSegmentedPicker picker;
    picker.setOptions(letters());
    picker.setSelection(QStringLiteral("none"));
    picker.resize(300, picker.sizeHint().height());
    const QImage shown = picture(&picker);
    // A selection that matches no option is allowed: the picker shows it as no highlight instead
    // of falling back on a segment.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE_COLOR(pixel(shown, segmentTop(picker, i)), Theme::surfaceRecessed.in(ColorScheme::light));
        QVERIFY(!UiTest::contains(shown, picker.segmentRect(i).toRect(), Qt::white, 10));
    }
    QSignalSpy changed(&picker, &QELChoiceControl::selectionChanged);
    // From that state a click still chooses normally.
    QTest::mouseClick(&picker, Qt::LeftButton, {}, segmentTop(picker, 2));
    QCOMPARE(picker.selection(), QVariant(QStringLiteral("c")));
    QCOMPARE(changed.count(), 1);
}

void TestChoices::pickerWithoutOptionsDrawsOnlyItsBackground()
{
    QELSegmentedPicker picker;
    picker.resize(120, picker.sizeHint().height());
    // An index without a segment gives an empty rectangle.
    QCOMPARE(picker.segmentRect(0), QRectF());
    const QImage shown = picture(&picker);
    QCOMPARE_COLOR(pixel(shown, picker.rect().center()), Theme::surfaceRecessed.in(ColorScheme::light));
    // activated is the signal to watch here, because it would also report a choice that left the
    // value as it was.
    QSignalSpy activated(&picker, &QELChoiceControl::activated);
    QTest::mouseClick(&picker, Qt::LeftButton, {}, picker.rect().center());
    picker.setFocus();
    QTest::keyClick(&picker, Qt::Key_Right);
    QTest::keyClick(&picker, Qt::Key_End);
    QCOMPARE(activated.count(), 0);
}

void TestChoices::pickerClickWritesTheSegmentValue()
{
    QELSegmentedPicker picker;
    picker.setOptions(letters());
    picker.setSelection(QStringLiteral("a"));
    picker.resize(300, picker.sizeHint().height());
    QCOMPARE(picker.cursor().shape(), Qt::PointingHandCursor);
    // The two counts part ways below. The first click on c gives one of each; the second click on
    // c gives another activated but no change; setting a from code gives a change but no
    // activated.
    QSignalSpy changed(&picker, &QELChoiceControl::selectionChanged);
    QSignalSpy activated(&picker, &QELChoiceControl::activated);

    QTest::mouseClick(&picker, Qt::LeftButton, {}, segmentTop(picker, 2));
    QCOMPARE(picker.selection(), QVariant(QStringLiteral("c")));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(activated.count(), 1);
    // The highlight fades over and ends on the new segment.
    QTRY_COMPARE_COLOR_AT(picker, segmentTop(picker, 2), Theme::primary.in(ColorScheme::light));
    QCOMPARE_COLOR(pixel(picture(&picker), segmentTop(picker, 0)),
                   Theme::surfaceRecessed.in(ColorScheme::light));

    // The chosen segment writes its value again, which changes nothing.
    QTest::mouseClick(&picker, Qt::LeftButton, {}, segmentTop(picker, 2));
    QCOMPARE(activated.count(), 2);
    QCOMPARE(activated.last().at(0), QVariant(QStringLiteral("c")));
    QCOMPARE(changed.count(), 1);

    // A change from outside shows at once.
    picker.setSelection(QStringLiteral("a"));
    QCOMPARE_COLOR(pixel(picture(&picker), segmentTop(picker, 0)), Theme::primary.in(ColorScheme::light));
    QCOMPARE(activated.count(), 2);
    QCOMPARE(changed.count(), 2);
}

void TestChoices::pickerSegmentsAreAccessibleButtons()
{
    QELSegmentedPicker picker;
    picker.setAccessibleName(QStringLiteral("VAT"));
    picker.setOptions(letters());
    picker.setSelection(QStringLiteral("a"));
    picker.resize(300, picker.sizeHint().height());
    picker.show();
    // The segments' rectangles are compared in screen coordinates, so the window has to be in
    // place first.
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    QSignalSpy activated(&picker, &QELChoiceControl::activated);

    QAccessibleInterface* group = QAccessible::queryAccessibleInterface(&picker);
    QCOMPARE(group->text(QAccessible::Name), QStringLiteral("VAT"));
    QCOMPARE(group->childCount(), int(letters().size()));
    for (int index = 0; index < group->childCount(); ++index) {
        QAccessibleInterface* segment = group->child(index);
        QCOMPARE(segment->role(), QAccessible::RadioButton);
        QCOMPARE(segment->text(QAccessible::Name), letters().at(index).first);
        // Interfaces are compared by pointer here and below, so the group must hand out the same
        // object for a segment each time it is asked.
        QCOMPARE(segment->parent(), group);
        QCOMPARE(group->indexOfChild(segment), index);
        QCOMPARE(segment->state().checked, index == 0);
        // A segment has fractional edges; the accessible rectangle is the smallest whole one
        // around it, moved to the screen.
        const QRect local = picker.segmentRect(index).toAlignedRect();
        QCOMPARE(segment->rect(), QRect(picker.mapToGlobal(local.topLeft()), local.size()));
        // The centre of each segment's rectangle must lead back to that same segment, so a tool
        // that points at the screen finds the right one.
        QCOMPARE(group->childAt(segment->rect().center().x(), segment->rect().center().y()), segment);
    }

    // Pressing a segment chooses it as a click does.
    QAccessibleActionInterface* press = group->child(2)->actionInterface();
    QVERIFY(press);
    QVERIFY(press->actionNames().contains(QAccessibleActionInterface::pressAction()));
    press->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(picker.selection(), QVariant(QStringLiteral("c")));
    QCOMPARE(activated.count(), 1);
    QVERIFY(group->child(2)->state().checked);
    QVERIFY(!group->child(0)->state().checked);

    // A disabled picker does not answer.
    picker.setEnabled(false);
    // The segment still has an action interface when the picker is disabled; it is the action that
    // must have no effect.
    group->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Gives a late action the chance to arrive, since the selection would be unchanged right after
    // the call in either case.
    QVERIFY(EventQueue::passed());
    QCOMPARE(picker.selection(), QVariant(QStringLiteral("c")));
}

void TestChoices::openMenuIsAmongTheApplicationsWindows()
{
    Accessibility::install();
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QMenu menu(&window);
    menu.addAction(QStringLiteral("One"));
    QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
    QAccessibleInterface* popup = QAccessible::queryAccessibleInterface(&menu);
    QVERIFY(application->indexOfChild(QAccessible::queryAccessibleInterface(&window)) >= 0);
    // The menu can already be asked for its interface, but the application does not list it until
    // it is open.
    QCOMPARE(application->indexOfChild(popup), -1);
    menu.popup(window.mapToGlobal(QPoint(10, 10)));
    QTRY_VERIFY(menu.isVisible());
    const int at = application->indexOfChild(popup);
    QVERIFY(at >= 0);
    // Index and child must agree, or a tool walking the tree would lose its place.
    QCOMPARE(application->child(at), popup);
    QCOMPARE(application->role(), QAccessible::Application);
    menu.close();
    // The entry must be gone as soon as the menu is closed, so there is no wait here.
    QCOMPARE(application->indexOfChild(popup), -1);
}

void TestChoices::pickerKeys_data()
{
    QTest::addColumn<QVariant>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<QVariant>("end");
    const QVariant a = QStringLiteral("a"), b = QStringLiteral("b"), c = QStringLiteral("c");
    QTest::newRow("right") << a << int(Qt::Key_Right) << b;
    QTest::newRow("left") << b << int(Qt::Key_Left) << a;
    // The picker stops at its ends, where the cycler further down wraps around.
    QTest::newRow("left stops at the first") << a << int(Qt::Key_Left) << a;
    QTest::newRow("right stops at the last") << c << int(Qt::Key_Right) << c;
    QTest::newRow("home") << c << int(Qt::Key_Home) << a;
    QTest::newRow("end") << a << int(Qt::Key_End) << c;
    // Without a match there is no place to step from, so either arrow chooses the first option.
    QTest::newRow("no match, right") << QVariant() << int(Qt::Key_Right) << a;
    QTest::newRow("no match, left") << QVariant() << int(Qt::Key_Left) << a;
}

void TestChoices::pickerKeys()
{
    QFETCH(QVariant, start);
    QFETCH(int, key);
    QFETCH(QVariant, end);
    QELSegmentedPicker picker;
    picker.setOptions(letters());
    picker.setSelection(start);
    QCOMPARE(picker.focusPolicy(), Qt::StrongFocus);
    // The key travels through the table as an int and becomes a Qt::Key again here.
    QTest::keyClick(&picker, Qt::Key(key));
    QCOMPARE(picker.selection(), end);
}

void TestChoices::dropdownMenuListsTheOptions()
{
    QELDropdown dropdown;
    dropdown.setOptions(letters());
    dropdown.setSelection(QStringLiteral("b"));
    dropdown.resize(200, dropdown.sizeHint().height());
    dropdown.show();
    QCOMPARE(dropdown.cursor().shape(), Qt::PointingHandCursor);
    // The menu exists while it is open and menu() is null otherwise, so a test fetches it again
    // after each opening.
    QVERIFY(!dropdown.menu());

    QSignalSpy opened(&dropdown, &QELDropdown::menuOpened);
    QTest::mouseClick(&dropdown, Qt::LeftButton);
    QCOMPARE(opened.count(), 1);
    QMenu* menu = dropdown.menu();
    QVERIFY(menu);
    const QList<QAction*> entries = menu->actions();
    QCOMPARE(entries.size(), 3);
    QStringList titles;
    for (QAction* entry : entries) {
        titles << entry->text();
    }
    QCOMPARE(titles, (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")}));
    // The check mark is the entry's icon, so the chosen entry is the one with an icon: b, at index
    // 1.
    QVERIFY(entries.at(0)->icon().isNull());
    QVERIFY(!entries.at(1)->icon().isNull());
    QVERIFY(entries.at(2)->icon().isNull());
    menu->close();
    // Closing does not drop the menu within the call, so the test waits before it opens the next
    // one.
    QTRY_VERIFY(!dropdown.menu());

    // No match: no entry carries the check mark.
    dropdown.setSelection(QStringLiteral("none"));
    // openMenu() makes the menu before it returns, which lets the tests use menu() straight away.
    dropdown.openMenu();
    for (QAction* entry : dropdown.menu()->actions()) {
        QVERIFY(entry->icon().isNull());
    }
    dropdown.menu()->close();
}

void TestChoices::dropdownMenuShowsAnAmpersand()
{
    QELDropdown dropdown;
    dropdown.setOptions(
        {{QStringLiteral("R&D"), QStringLiteral("rd")}, {QStringLiteral("Sales"), QStringLiteral("s")}});
    dropdown.show();
    dropdown.openMenu();
    // The entry has to show the sign although Qt takes a single & in an action's text for a
    // shortcut mark. The label checked below is the option's own text, without any escape.
    QCOMPARE(UiTest::shownMenuText(dropdown.menu()->actions().at(0)->text()), QStringLiteral("R&D"));
    dropdown.menu()->actions().at(0)->trigger();
    QCOMPARE(dropdown.selection(), QVariant(QStringLiteral("rd")));
    QCOMPARE(dropdown.currentLabel(), QStringLiteral("R&D"));
    dropdown.menu()->close();
}

void TestChoices::dropdownChoosingAnEntryWritesIt()
{
    QELDropdown dropdown;
    dropdown.setOptions(letters());
    dropdown.setSelection(QStringLiteral("a"));
    dropdown.show();
    QSignalSpy changed(&dropdown, &QELChoiceControl::selectionChanged);
    QSignalSpy activated(&dropdown, &QELChoiceControl::activated);

    dropdown.openMenu();
    // Triggering the action chooses the entry without a mouse event. It does not stand in for
    // closing the menu, which the test does itself.
    dropdown.menu()->actions().at(2)->trigger();
    QCOMPARE(dropdown.selection(), QVariant(QStringLiteral("c")));
    QCOMPARE(dropdown.currentLabel(), QStringLiteral("Gamma"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(activated.count(), 1);
    dropdown.menu()->close();
    QTRY_VERIFY(!dropdown.menu());

    dropdown.openMenu();
    // Choosing the entry that is already chosen counts as a choice but not as a change: activated
    // goes to 2, selectionChanged stays at 1.
    dropdown.menu()->actions().at(2)->trigger();
    QCOMPARE(activated.count(), 2);
    QCOMPARE(changed.count(), 1);
    dropdown.menu()->close();
}

void TestChoices::dropdownOpensFromTheKeyboard_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("space") << int(Qt::Key_Space);
    QTest::newRow("return") << int(Qt::Key_Return);
    // The arrow keys open the menu instead of changing the value in place.
    QTest::newRow("down") << int(Qt::Key_Down);
    QTest::newRow("up") << int(Qt::Key_Up);
}

void TestChoices::dropdownOpensFromTheKeyboard()
{
    QFETCH(int, key);
    QELDropdown dropdown;
    dropdown.setOptions(letters());
    dropdown.setSelection(QStringLiteral("b"));
    dropdown.show();
    QTest::keyClick(&dropdown, Qt::Key(key));
    QVERIFY(dropdown.menu());
    // The menu opens with the chosen entry active, so the arrow keys go on from Beta and not from
    // the top.
    QCOMPARE(dropdown.menu()->activeAction(), dropdown.menu()->actions().at(1));
    dropdown.menu()->close();
}

void TestChoices::dropdownLook()
{
    QFETCH(ColorScheme, scheme);
    UiTest::SchemeScope look(scheme);
    QELDropdown dropdown;
    dropdown.setOptions(letters());
    dropdown.resize(220, dropdown.sizeHint().height());
    // Nothing has been selected yet, so this picture has no label.
    const QImage empty = picture(&dropdown);
    QCOMPARE_COLOR(pixel(empty, QPoint(dropdown.width() / 2, dropdown.height() / 2)),
                   Theme::surfaceWarm.in(scheme));
    QCOMPARE_COLOR(pixel(empty, QPoint(dropdown.width() / 2, 0)), Theme::divider.in(scheme));
    const QRect labelArea(12, 8, 100, dropdown.height() - 16);
    // A strip 12 wide that ends 12 before the right edge: columns 196 to 207 at a width of 220.
    const QRect chevronArea(dropdown.width() - 12 - 12, 0, 12, dropdown.height());
    // The chevrons show even when no option matches; the label does not.
    QVERIFY(UiTest::contains(empty, chevronArea, Theme::textMuted.in(scheme), 40));
    QVERIFY(!UiTest::contains(empty, labelArea, Theme::textPrimary.in(scheme), 40));

    dropdown.setSelection(QStringLiteral("a"));
    QVERIFY(UiTest::contains(picture(&dropdown), labelArea, Theme::textPrimary.in(scheme), 40));
}

void TestChoices::cyclerSteps_data()
{
    QTest::addColumn<QVariant>("start");
    QTest::addColumn<int>("step");
    QTest::addColumn<QVariant>("end");
    const QVariant a = QStringLiteral("a"), b = QStringLiteral("b"), c = QStringLiteral("c");
    QTest::newRow("forward") << a << 1 << b;
    QTest::newRow("back") << b << -1 << a;
    // The steps run in a circle over three options: one back from index 0 is 2, one forward from
    // index 2 is 0.
    QTest::newRow("back from the first wraps to the last") << a << -1 << c;
    QTest::newRow("forward from the last wraps to the first") << c << 1 << a;
}

void TestChoices::cyclerSteps()
{
    QFETCH(QVariant, start);
    QFETCH(int, step);
    QFETCH(QVariant, end);
    QELCycler cycler;
    cycler.setOptions(letters());
    cycler.setSelection(start);
    QSignalSpy activated(&cycler, &QELChoiceControl::activated);
    cycler.step(step);
    QCOMPARE(cycler.selection(), end);
    // One step reports one choice, also when it wraps.
    QCOMPARE(activated.count(), 1);

    // With one option either arrow writes that option again.
    QELCycler single;
    single.setOptions({{QStringLiteral("Only"), QStringLiteral("o")}});
    single.setSelection(QStringLiteral("o"));
    QSignalSpy singleChanged(&single, &QELChoiceControl::selectionChanged);
    QSignalSpy singleActivated(&single, &QELChoiceControl::activated);
    single.step(step);
    QCOMPARE(single.selection(), QVariant(QStringLiteral("o")));
    QCOMPARE(singleActivated.count(), 1);
    // The step wraps around onto the same option, so the choice is reported and the value does not
    // change.
    QCOMPARE(singleChanged.count(), 0);
}

void TestChoices::cyclerWithoutMatchJumpsToTheFirstOption()
{
    // Both directions are tried because a step back could just as well have landed on the last
    // option; without a match both go to the first.
    for (const int step : {-1, 1}) {
        QELCycler cycler;
        cycler.setOptions(letters());
        cycler.setSelection(QStringLiteral("zz"));
        QCOMPARE(cycler.currentLabel(), QString());
        cycler.step(step);
        QCOMPARE(cycler.selection(), QVariant(QStringLiteral("a")));
        // Without animation: the new label is fully shown at once.
        cycler.resize(240, 34);
        // The picture is taken right after the step, with no wait for a fade. The area is what
        // lies between the arrows: each is 40 wide, and 4 more are kept clear at both sides, so it
        // spans columns 44 to 195.
        const QImage shown = picture(&cycler);
        QVERIFY(
            UiTest::contains(shown, QRect(44, 0, 152, 34), Theme::textPrimary.in(ColorScheme::light), 20));
    }
}

void TestChoices::cyclerWithoutOptionsDoesNothing()
{
    QELCycler cycler;
    // A selection may be set without any options. Stepping must then leave it alone instead of
    // clearing it or dividing by an empty list.
    cycler.setSelection(QStringLiteral("a"));
    QSignalSpy activated(&cycler, &QELChoiceControl::activated);
    cycler.step(1);
    cycler.step(-1);
    QCOMPARE(activated.count(), 0);
    QCOMPARE(cycler.currentLabel(), QString());
    QCOMPARE(cycler.selection(), QVariant(QStringLiteral("a")));
}

void TestChoices::cyclerArrowsAndKeys()
{
    QELCycler cycler;
    cycler.setOptions(letters());
    cycler.setSelection(QStringLiteral("a"));
    cycler.resize(240, 34);
    QCOMPARE(cycler.leftArrowRect(), QRectF(0, 0, 40, 34));
    // The right arrow takes the last 40 of the 240 columns, over the full height.
    QCOMPARE(cycler.rightArrowRect(), QRectF(200, 0, 40, 34));

    QTest::mouseClick(&cycler, Qt::LeftButton, {}, QPoint(220, 17));
    QCOMPARE(cycler.selection(), QVariant(QStringLiteral("b")));
    // A point near the corner of the arrow's area: the whole rectangle answers, not just the drawn
    // arrow.
    QTest::mouseClick(&cycler, Qt::LeftButton, {}, QPoint(5, 30));
    QCOMPARE(cycler.selection(), QVariant(QStringLiteral("a")));
    // The label between the arrows is not a button.
    QTest::mouseClick(&cycler, Qt::LeftButton, {}, QPoint(120, 17));
    QCOMPARE(cycler.selection(), QVariant(QStringLiteral("a")));

    // The selection is back at a, so the left key wraps to c and the right key brings it back.
    QTest::keyClick(&cycler, Qt::Key_Left);
    QCOMPARE(cycler.selection(), QVariant(QStringLiteral("c")));
    QTest::keyClick(&cycler, Qt::Key_Right);
    QCOMPARE(cycler.selection(), QVariant(QStringLiteral("a")));

    cycler.show();
    // The cursor follows the mouse over the widget, so the window has to be on screen before the
    // mouse is moved.
    QVERIFY(QTest::qWaitForWindowExposed(&cycler));
    QTest::mouseMove(&cycler, QPoint(20, 17));
    QTRY_COMPARE(cycler.cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(&cycler, QPoint(120, 17));
    // The cursor depends on the place: a hand over an arrow, the plain pointer over the label.
    QTRY_COMPARE(cycler.cursor().shape(), Qt::ArrowCursor);
}

void TestChoices::cyclerLook()
{
    QFETCH(ColorScheme, scheme);
    UiTest::SchemeScope look(scheme);
    QELCycler cycler;
    cycler.setOptions(letters());
    cycler.setSelection(QStringLiteral("b"));
    cycler.resize(240, 34);
    const QImage shown = picture(&cycler);
    // Row 3 at the middle column is on the fill above the label; row 0 is the border.
    QCOMPARE_COLOR(pixel(shown, QPoint(120, 3)), Theme::surfaceWarm.in(scheme));
    QCOMPARE_COLOR(pixel(shown, QPoint(120, 0)), Theme::divider.in(scheme));
    QVERIFY(UiTest::contains(shown, cycler.leftArrowRect().toRect(), Theme::primary.in(scheme), 30));
    QVERIFY(UiTest::contains(shown, cycler.rightArrowRect().toRect(), Theme::primary.in(scheme), 30));
    QVERIFY(UiTest::contains(shown, QRect(44, 0, 152, 34), Theme::textPrimary.in(scheme), 40));
}

void TestChoices::valueControlsAreReadAndChangedByAssistiveTools_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("action");
    QTest::newRow("cycler, increase") << u"cycler"_s << QAccessibleActionInterface::increaseAction();
    QTest::newRow("cycler, decrease") << u"cycler"_s << QAccessibleActionInterface::decreaseAction();
    QTest::newRow("dropdown, show menu") << u"dropdown"_s << QAccessibleActionInterface::showMenuAction();
    // Press and show menu both open the list, so a tool can use whichever it knows.
    QTest::newRow("dropdown, press") << u"dropdown"_s << QAccessibleActionInterface::pressAction();
    QTest::newRow("language, show menu") << u"language"_s << QAccessibleActionInterface::showMenuAction();
    QTest::newRow("language, press") << u"language"_s << QAccessibleActionInterface::pressAction();
}

// Each control reads its name and, as its value and text, the label it shows;
// its actions return before they act, and then do what the arrows or a click
// do.
void TestChoices::valueControlsAreReadAndChangedByAssistiveTools()
{
    QFETCH(QString, kind);
    QFETCH(QString, action);
    // The language picker is handled apart from the choice controls, so the widget is the type
    // they have in common.
    std::unique_ptr<QWidget> control;
    QString shown;
    if (kind == u"language"_s) {
        auto* language = new LanguagePickerDropdown;
        language->setSelection(u"de"_s);
        control.reset(language);
        // The selection is a language code, but what is read out is the name shown for it.
        shown = u"Deutsch"_s;
    } else {
        // Both branches of the conditional need one type, hence the casts to the shared base.
        QELChoiceControl* choice = kind == u"cycler"_s ? static_cast<QELChoiceControl*>(new QELCycler)
                                                       : static_cast<QELChoiceControl*>(new QELDropdown);
        choice->setOptions(letters());
        // The middle option leaves room on both sides, so increase and decrease each have a
        // neighbour to go to without wrapping.
        choice->setSelection(QStringLiteral("b"));
        control.reset(choice);
        shown = letters().at(1).first;
    }
    control->setAccessibleName(u"Currency"_s);
    control->resize(240, 34);
    control->show();
    QVERIFY(QTest::qWaitForWindowExposed(control.get()));

    QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(control.get());
    QCOMPARE(reading->text(QAccessible::Name), u"Currency"_s);
    QCOMPARE(reading->text(QAccessible::Value), shown);
    QVERIFY(reading->textInterface());
    // The text interface must give the same label as the value, over its full length.
    QCOMPARE(reading->textInterface()->text(0, reading->textInterface()->characterCount()), shown);
    // The role tells a tool what to expect: a spin box is stepped, a combo box is opened.
    QCOMPARE(reading->role(), kind == u"cycler"_s ? QAccessible::SpinBox : QAccessible::ComboBox);
    QVERIFY(reading->actionInterface()->actionNames().contains(action));

    reading->actionInterface()->doAction(action);
    if (kind == u"cycler"_s) {
        // Still the old value right after the call: the action has been accepted but not carried
        // out.
        QCOMPARE(static_cast<QELCycler*>(control.get())->selection(), QVariant(QStringLiteral("b")));
        // From index 1, increase goes to 2 and decrease to 0, as the right and left arrows would.
        const int to = action == QAccessibleActionInterface::increaseAction() ? 2 : 0;
        QTRY_COMPARE(static_cast<QELCycler*>(control.get())->selection(), letters().at(to).second);
        QCOMPARE(reading->text(QAccessible::Value), letters().at(to).first);
    } else if (kind == u"dropdown"_s) {
        auto* dropdown = static_cast<QELDropdown*>(control.get());
        // menu() is null until the action has run, so the pointer is tested first on each poll.
        QTRY_VERIFY(dropdown->menu() && dropdown->menu()->isVisible());
        QVERIFY(reading->state().expanded);
        dropdown->menu()->close();
    } else {
        auto* language = static_cast<LanguagePickerDropdown*>(control.get());
        // The language picker reports its open state itself instead of handing out a menu.
        QTRY_VERIFY(language->isOpen());
        QVERIFY(reading->state().expanded);
        language->setOpen(false);
    }
}

// The test class is declared in this source file, so the code moc makes for it is included right
// below.
VORNELO_TEST_MAIN(TestChoices)
#include "tst_choices.moc"
