/*
 * Checks button styles, a pill button, a switch, a card and a tag by rendering them to images and
 * by sending them mouse, key and accessibility actions. The look tests take a colour scheme for
 * their scope, size the widget from its hint or to fixed numbers, and compare single pixels with
 * the theme's colours. The behaviour tests count signals instead, and separate what a click
 * reports from what it changes. Clicks asked for through the accessibility interface may arrive
 * after the call returns, so those checks wait for them.
 */
#include "UiTestSupport.h"
#include "support/EventQueue.h"
#include "support/TestMain.h"
#include "ui/Accessibility.h"
#include "ui/ButtonStyles.h"
#include "ui/Card.h"
#include "ui/PillButton.h"
#include "ui/QELToggle.h"
#include "ui/Tag.h"
#include "ui/Theme.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

#include <memory>

using namespace Qt::StringLiterals;
using UiTest::picture;
using UiTest::pixel;

// Button looks, card and tag in both looks. Points of the pictures are taken
// at the centre of the shape's top and bottom rows, away from the label.
class TestButtons : public QObject
{
    Q_OBJECT

private slots:
    void primaryAtRestAndPressed_data() { UiTest::addSchemeRows(); }
    void primaryAtRestAndPressed();
    void ghostHighlightsOnlyWhilePressed_data() { UiTest::addSchemeRows(); }
    void ghostHighlightsOnlyWhilePressed();
    void pillFollowsSelectionNotPressing_data();
    void pillFollowsSelectionNotPressing();
    void pillSelectionIsTheCallers_data();
    void pillSelectionIsTheCallers();
    void checkableButtonsActOnAssistiveActions_data();
    void checkableButtonsActOnAssistiveActions();
    void buttonsSizeAroundTheirLabel();
    void buttonsStayButtons();
    void labelsTakeTheStyleColour();

    void cardFill_data();
    void cardFill();
    void cardKeepsItsContentInside();

    void tagColours_data() { UiTest::addSchemeRows(); }
    void tagColours();

    void repaintsWhenTheAppearanceChanges();
};

namespace {

// A point inside the shape's edge band, clear of the label and corners.
QPoint nearTop(const QRect& shape)
{
    // For a shape whose top left is (4, 2) this is (10, 4): past the rounded corner and still
    // above the label.
    return QPoint(shape.left() + 6, shape.top() + 2);
}

QPoint nearBottom(const QRect& shape)
{
    // QRect::bottom() is the last row inside the shape, so two less is still within it.
    return QPoint(shape.left() + 6, shape.bottom() - 2);
}

// The area the primary style fills within the widget: a button of 100 by 40 has a shape of 92 by
// 32 at (4, 2). Keep the numbers in step with the room the style leaves.
QRect primaryShape(const QPushButton& button)
{
    // The room below and beside the shape is kept for the shadow: 4, 2, 4, 6.
    return button.rect().adjusted(4, 2, -4, -6);
}

} // namespace

void TestButtons::primaryAtRestAndPressed()
{
    QFETCH(ColorScheme, scheme);
    UiTest::SchemeScope look(scheme);
    QPushButton button(QStringLiteral("Create invoice"));
    PrimaryButtonStyle::apply(&button);
    button.resize(button.sizeHint());
    const QRect shape = primaryShape(button);

    QImage rest = picture(&button);
    // Two different colours at the top and the bottom show that the fill at rest is a gradient.
    QCOMPARE_COLOR(pixel(rest, nearTop(shape)), Theme::primary.in(scheme));
    QCOMPARE_COLOR(pixel(rest, nearBottom(shape)), Theme::primaryDeep.in(scheme));
    // The shadow shows below the shape at rest.
    QVERIFY(qAlpha(rest.pixel(shape.center().x(), shape.bottom() + 3)) > 0);

    // setDown() gives the pressed look without an event, so no click is sent when it is taken
    // back.
    button.setDown(true);
    QImage pressed = picture(&button);
    // Pressed, the fill is the same deep colour from top to bottom and the shadow is gone.
    QCOMPARE_COLOR(pixel(pressed, nearTop(shape)), Theme::primaryDeep.in(scheme));
    QCOMPARE_COLOR(pixel(pressed, nearBottom(shape)), Theme::primaryDeep.in(scheme));
    QCOMPARE(qAlpha(pressed.pixel(shape.center().x(), shape.bottom() + 3)), 0);

    button.setDown(false);
    // Whole images are compared, so a trace of the pressed look anywhere would fail the test.
    QCOMPARE(picture(&button), rest);
}

void TestButtons::ghostHighlightsOnlyWhilePressed()
{
    QFETCH(ColorScheme, scheme);
    UiTest::SchemeScope look(scheme);
    QPushButton button(QStringLiteral("Recheck"));
    GhostButtonStyle::apply(&button);
    button.resize(button.sizeHint());

    // At rest the ghost style paints no background, so a point away from the label is fully clear.
    QCOMPARE(qAlpha(picture(&button).pixel(nearTop(button.rect()))), 0);
    button.setDown(true);
    QCOMPARE_COLOR(pixel(picture(&button), nearTop(button.rect())), Theme::highlight.in(scheme));
}

void TestButtons::pillFollowsSelectionNotPressing_data()
{
    QTest::addColumn<ColorScheme>("scheme");
    QTest::addColumn<bool>("selected");
    QTest::newRow("light selected") << ColorScheme::light << true;
    QTest::newRow("light unselected") << ColorScheme::light << false;
    QTest::newRow("dark selected") << ColorScheme::dark << true;
    QTest::newRow("dark unselected") << ColorScheme::dark << false;
}

void TestButtons::pillFollowsSelectionNotPressing()
{
    QFETCH(ColorScheme, scheme);
    QFETCH(bool, selected);
    UiTest::SchemeScope look(scheme);
    PillButton pill(QStringLiteral("Active"), selected);
    pill.resize(pill.sizeHint());
    QVERIFY(pill.isCheckable());
    QCOMPARE(pill.isChecked(), selected);

    const QImage shown = picture(&pill);
    // The rounded end of the capsule is half the height wide, so the point starts 2 past it: a
    // height of 28 gives x 16. Row 3 is above the label.
    const QPoint middleLeft(pill.height() / 2 + 2, 3);
    const QColor fill = selected ? Theme::primary.in(scheme) : Theme::surfaceRecessed.in(scheme);
    QCOMPARE_COLOR(pixel(shown, middleLeft), fill);
    const QColor text = selected ? QColor(Qt::white) : Theme::textPrimary.in(scheme);
    QVERIFY(UiTest::contains(shown, pill.rect().adjusted(14, 6, -14, -6), text, 40));
    // A capsule: the corner pixel stays clear.
    QCOMPARE(qAlpha(shown.pixel(0, 0)), 0);

    // Pressing gives no look of its own; the fill tells the selection and nothing else.
    pill.setDown(true);
    QCOMPARE(picture(&pill), shown);
}

// Two states by four ways of pressing make eight rows. For assistive technology the column "by"
// holds the name of the action itself, which the test passes on to doAction().
void TestButtons::pillSelectionIsTheCallers_data()
{
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QString>("by");
    for (const bool selected : {true, false}) {
        const char* state = selected ? "selected" : "unselected";
        QTest::addRow("%s, clicked", state) << selected << QStringLiteral("mouse");
        QTest::addRow("%s, space bar", state) << selected << QStringLiteral("keyboard");
        // Assistive technology's actions on the button work as a click.
        QTest::addRow("%s, pressed by assistive technology", state)
            << selected << QAccessibleActionInterface::pressAction();
        QTest::addRow("%s, toggled by assistive technology", state)
            << selected << QAccessibleActionInterface::toggleAction();
    }
}

void TestButtons::pillSelectionIsTheCallers()
{
    QFETCH(bool, selected);
    QFETCH(QString, by);
    PillButton pill(QStringLiteral("Done"), selected);
    pill.resize(pill.sizeHint());
    const QImage before = picture(&pill);
    QSignalSpy clicked(&pill, &QPushButton::clicked);
    QSignalSpy toggled(&pill, &QPushButton::toggled);

    QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(&pill);
    QCOMPARE(reading->text(QAccessible::Name), QStringLiteral("Done"));
    QVERIFY(reading->state().checkable);
    // The flags of an accessible state are bit fields of an integer type, so one is turned into a
    // bool before it is compared with a bool.
    QCOMPARE(bool(reading->state().checked), selected);
    if (by == QStringLiteral("keyboard")) {
        pill.setFocus();
        QTest::keyClick(&pill, Qt::Key_Space);
    } else if (by == QStringLiteral("mouse")) {
        QTest::mouseClick(&pill, Qt::LeftButton);
    } else {
        QVERIFY(reading->actionInterface()->actionNames().contains(by));
        reading->actionInterface()->doAction(by);
    }

    // The click is reported; the selection and its look stay until the caller changes them.
    QTRY_COMPARE(clicked.count(), 1);
    // An ordinary checkable button would flip on a click and report toggled. The pill reports the
    // click and leaves the decision to its owner.
    QCOMPARE(toggled.count(), 0);
    QCOMPARE(pill.isSelected(), selected);
    QCOMPARE(picture(&pill), before);

    // The owner's setter moves the selected and the checked state together, and the look with
    // them.
    pill.setSelected(!selected);
    QCOMPARE(pill.isSelected(), !selected);
    QCOMPARE(pill.isChecked(), !selected);
    QVERIFY(picture(&pill) != before);
}

void TestButtons::checkableButtonsActOnAssistiveActions_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("action");
    // Three kinds by two actions make six rows.
    for (const QString& kind : {u"switch"_s, u"chip"_s, u"check box"_s}) {
        for (const QString& action :
             {QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::toggleAction()})
            QTest::addRow("%s, %s", qPrintable(kind), qPrintable(action)) << kind << action;
    }
}

// An assistive tool's press or toggle does what a click does, at once: the
// owner hears the click (turning a switch on that way starts what it stands
// for), and a disabled control does nothing.
void TestButtons::checkableButtonsActOnAssistiveActions()
{
    QFETCH(QString, kind);
    QFETCH(QString, action);
    // As the program does at its start; the shared controls also install it themselves.
    Accessibility::install();
    // The base class is enough for the shared part: clicked, the checked state, the name and
    // enabling.
    std::unique_ptr<QAbstractButton> button;
    if (kind == u"switch"_s) {
        button = std::make_unique<QELToggle>();
    } else if (kind == u"chip"_s) {
        // The doubled & is how Qt writes a plain & in a button's text. The accessible name must
        // read "R&D", with neither the escape nor a missing sign.
        button = std::make_unique<QPushButton>(u"R&&D"_s);
        button->setCheckable(true);
    } else {
        button = std::make_unique<QCheckBox>(u"R&&D"_s);
    }
    // The switch is given a name here; the other two are left to be named by their own text.
    button->setAccessibleName(kind == u"switch"_s ? u"Track sessions"_s : QString());
    button->resize(button->sizeHint());
    button->show();
    QList<bool> heard;
    // Each click is stored with the state it reported. Comparing the whole list later shows a
    // missing click, a double one and a wrong state alike.
    connect(button.get(), &QAbstractButton::clicked, button.get(), [&heard](bool on) { heard.append(on); });

    QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(button.get());
    QCOMPARE(reading->text(QAccessible::Name), kind == u"switch"_s ? u"Track sessions"_s : u"R&D"_s);
    QVERIFY(reading->state().checkable);
    QVERIFY(reading->actionInterface()->actionNames().contains(action));
    // The action returns before the click, which comes right after.
    reading->actionInterface()->doAction(action);
    QVERIFY(heard.isEmpty());
    QTRY_COMPARE(heard, QList<bool>{true});
    QVERIFY(button->isChecked());
    QVERIFY(reading->state().checked);
    reading->actionInterface()->doAction(action);
    QTRY_COMPARE(heard, (QList<bool>{true, false}));
    QVERIFY(!reading->state().checked);

    // Disabled, or disabled before the click comes: nothing.
    reading->actionInterface()->doAction(action);
    // The action before this line was asked for while the button was still enabled, and its click
    // has not come yet. The one after it is asked for on a disabled button. Neither may add to the
    // list.
    button->setEnabled(false);
    reading->actionInterface()->doAction(action);
    // Without this wait the count below would still be two even if a late click were on its way.
    QVERIFY(EventQueue::passed());
    QCOMPARE(heard.size(), 2);
    QVERIFY(!button->isChecked());
}

void TestButtons::buttonsSizeAroundTheirLabel()
{
    QPushButton primary(QStringLiteral("Save"));
    QPushButton ghost(QStringLiteral("Save"));
    PillButton pill(QStringLiteral("Save"));
    PrimaryButtonStyle::apply(&primary);
    GhostButtonStyle::apply(&ghost);
    // Measures with fractional metrics while size hints are whole pixels, so the checks below
    // allow a difference of 1.
    const auto textWidth = [](const QFont& font) {
        return QFontMetricsF(font).horizontalAdvance(QStringLiteral("Save"));
    };

    // The width is the title, 32 of padding and 8 for the shadow's room, 4 at each side. A title
    // 30.4 wide gives 70.4, so a hint of 70 or 71 passes.
    QVERIFY(qAbs(primary.sizeHint().width() - (textWidth(Theme::systemFont(14, QFont::DemiBold)) + 32 + 8)) <=
            1);
    QVERIFY(qAbs(ghost.sizeHint().width() - (textWidth(Theme::systemFont(13, QFont::Medium)) + 24)) <= 1);
    QVERIFY(qAbs(pill.sizeHint().width() - (textWidth(Theme::systemFont(12, QFont::DemiBold)) + 28)) <= 1);
    QVERIFY(ghost.sizeHint().height() >= QFontMetrics(ghost.font()).height() + 14);

    // An icon adds its width and the gap before the title.
    QPushButton withIcon(QStringLiteral("Save"));
    withIcon.setIcon(QIcon(QPixmap(16, 16)));
    GhostButtonStyle::apply(&withIcon);
    // The hint must grow by more than the spacing, so an icon whose own width was forgotten would
    // fail.
    QVERIFY(withIcon.sizeHint().width() > ghost.sizeHint().width() + int(GhostButtonStyle::iconSpacing));
}

void TestButtons::buttonsStayButtons()
{
    QPushButton button(QStringLiteral("Go"));
    PrimaryButtonStyle::apply(&button);
    QCOMPARE(button.cursor().shape(), Qt::PointingHandCursor);
    button.resize(button.sizeHint());
    QSignalSpy clicked(&button, &QPushButton::clicked);
    QTest::mouseClick(&button, Qt::LeftButton);
    button.setFocus();
    QTest::keyClick(&button, Qt::Key_Space);
    // One click from the mouse and one from the space bar.
    QCOMPARE(clicked.count(), 2);

    PillButton pill(QStringLiteral("Done"));
    QCOMPARE(pill.cursor().shape(), Qt::PointingHandCursor);
    pill.resize(pill.sizeHint());
    QSignalSpy pillClicked(&pill, &QPushButton::clicked);
    QTest::mouseClick(&pill, Qt::LeftButton);
    QCOMPARE(pillClicked.count(), 1);
}

void TestButtons::labelsTakeTheStyleColour()
{
    // A symbol icon drawn in black comes out in the label's colour.
    QPixmap black(32, 32);
    black.fill(Qt::black);
    // The button has no title, so the icon sits at its centre, where the pixel is read.
    QPushButton button;
    button.setIcon(QIcon(black));
    GhostButtonStyle::apply(&button);
    button.resize(button.sizeHint());
    const QImage shown = picture(&button);
    // No scheme is set in this test, so it counts on the light one being in force.
    QCOMPARE_COLOR(pixel(shown, button.rect().center()), Theme::primaryDeep.in(ColorScheme::light));
}

void TestButtons::cardFill_data()
{
    QTest::addColumn<ColorScheme>("scheme");
    QTest::addColumn<bool>("tinted");
    QTest::newRow("light plain") << ColorScheme::light << false;
    QTest::newRow("light tinted") << ColorScheme::light << true;
    QTest::newRow("dark plain") << ColorScheme::dark << false;
    QTest::newRow("dark tinted") << ColorScheme::dark << true;
}

void TestButtons::cardFill()
{
    QFETCH(ColorScheme, scheme);
    QFETCH(bool, tinted);
    UiTest::SchemeScope look(scheme);
    Card card(new QWidget, tinted);
    card.resize(200, 120);
    const QImage shown = picture(&card);
    const QRect shape = card.cardRect().toRect();
    const QColor fill = tinted ? Theme::surfaceWarm.in(scheme) : Theme::surface.in(scheme);
    QCOMPARE_COLOR(pixel(shown, shape.center()), fill);
    // The top row of the card's shape is its border.
    QCOMPARE_COLOR(pixel(shown, QPoint(shape.center().x(), shape.top())), Theme::divider.in(scheme));
    // Outside the rounded corner the widget stays clear or shadowed, never filled.
    QVERIFY(qAlpha(shown.pixel(shape.topLeft())) < 40);
}

void TestButtons::cardKeepsItsContentInside()
{
    auto* label = new QLabel(QStringLiteral("Body"));
    Card card(label);
    card.resize(card.sizeHint());
    // Showing the card makes it lay out its content, so the label has its final geometry when it
    // is compared.
    card.show();
    const QRectF inner =
        card.cardRect().adjusted(Card::padding, Card::padding, -Card::padding, -Card::padding);
    QCOMPARE(QRectF(label->geometry()), inner);
    QCOMPARE(card.content(), label);

    QPointer<QLabel> old = label;
    // The card owns its content: setting another deletes the old widget before the call returns,
    // as the cleared QPointer shows. A plain pointer to it must not be used afterwards.
    card.setContent(new QLabel(QStringLiteral("Other")));
    QVERIFY(old.isNull());
    card.setTinted(true);
    QVERIFY(card.tinted());
}

void TestButtons::tagColours()
{
    QFETCH(ColorScheme, scheme);
    UiTest::SchemeScope look(scheme);
    Tag tag(QStringLiteral("common.cancel"), Theme::success);
    tag.resize(tag.sizeHint());
    // The text comes back as it was given, even when it has the shape of a translation key.
    QCOMPARE(tag.label(), QStringLiteral("common.cancel"));
    const QImage shown = picture(&tag);
    QColor background = Theme::success.in(scheme);
    // The tag's fill is its colour at 14 percent opacity, an alpha of about 36 of 255, while its
    // text uses the colour in full.
    background.setAlphaF(0.14f);
    QVERIFY2(UiTest::near(pixel(shown, QPoint(tag.height() / 2, 1)), background, 5),
             UiTest::describe(pixel(shown, QPoint(tag.height() / 2, 1)), background).constData());
    QVERIFY(UiTest::contains(shown, tag.rect().adjusted(7, 2, -7, -2), Theme::success.in(scheme), 30));
    // The height is that of the font plus 4, rounded up: a font height of 12.1 gives 17.
    QCOMPARE(tag.sizeHint().height(), qCeil(QFontMetricsF(Theme::systemFont(10, QFont::Bold)).height() + 4));
}

void TestButtons::repaintsWhenTheAppearanceChanges()
{
    Card card(new QWidget);
    card.resize(120, 80);
    card.show();
    // A window that is not exposed is not painted. Waiting also lets the first paint pass before
    // the counter is attached, so what it counts comes from the change of scheme.
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    UiTest::PaintCounter paints(&card);
    UiTest::SchemeScope dark(ColorScheme::dark);
    QTRY_VERIFY(paints.count > 0);
}

VORNELO_TEST_MAIN(TestButtons)
#include "tst_buttons.moc"
