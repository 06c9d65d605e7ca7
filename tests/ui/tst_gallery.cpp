/*
 * Builds one page of the design system's controls in their main states and saves pictures of it in
 * light and dark. Small helpers make the styled controls, gallery() sets them out as captioned
 * rows, and writePictures() shows the page, then opens the language list and the calendar to
 * picture those as well. The remaining tests hand Screenshots empty, flat or tiny pictures and
 * expect a refusal, so a saved picture has to show something. Widgets are created without a parent
 * and pass to the page through its layouts; the test owns the page.
 */
#include "UiTestSupport.h"
#include "support/Screenshots.h"
#include "support/TestMain.h"
#include "text/Loc.h"
#include "ui/BrandLoader.h"
#include "ui/BrandMark.h"
#include "ui/BulkActionBar.h"
#include "ui/ButtonStyles.h"
#include "ui/Card.h"
#include "ui/DateStepper.h"
#include "ui/LanguagePickerDropdown.h"
#include "ui/MoneyField.h"
#include "ui/PermissionDeniedCard.h"
#include "ui/PersonColor.h"
#include "ui/PillButton.h"
#include "ui/QELCycler.h"
#include "ui/QELDropdown.h"
#include "ui/QELSegmentedPicker.h"
#include "ui/QELTextFieldStyle.h"
#include "ui/QELToggle.h"
#include "ui/SymbolView.h"
#include "ui/Tag.h"
#include "ui/Theme.h"
#include "ui/ThemedText.h"

#include <QDateTime>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>

using namespace SymbolLiterals;

namespace {

// A row of swatches in the person colours.
class Swatches : public QWidget
{
public:
    // Room for 12 dots at a step of 22. The 12 has to follow the size of the person palette,
    // because paintEvent draws one dot for each colour in it. A dot is 18 wide, which leaves a gap
    // of 4.
    QSize sizeHint() const override { return QSize(12 * 22, 18); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < PersonColor::palette().size(); ++i) {
            painter.setBrush(PersonColor::palette().at(i));
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(QRectF(i * 22, 0, 18, 18));
        }
    }
};

// Puts the widgets side by side in a new holder, which becomes their parent when the layout takes
// them. The caller has to give the holder itself a parent.
QWidget* row(const QList<QWidget*>& widgets)
{
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    for (QWidget* widget : widgets) {
        layout->addWidget(widget);
    }
    // The stretch takes up the spare width, so the widgets stay together on the left and are not
    // spread over the row.
    layout->addStretch(1);
    return holder;
}

// The style comes in as a plain function pointer, so the primary and the ghost style share this
// helper. The pressed look is forced with setDown, without a click.
QPushButton* button(const QString& title, void (*apply)(QPushButton*), bool down = false, bool enabled = true)
{
    auto* made = new QPushButton(title);
    apply(made);
    made->setDown(down);
    made->setEnabled(enabled);
    return made;
}

QPushButton* pill(const QString& title, bool selected)
{
    return new PillButton(title, selected);
}

QLineEdit* field(const QString& text, const QString& placeholder, bool focused = false)
{
    auto* made = new QLineEdit(text);
    made->setPlaceholderText(placeholder);
    QELTextFieldStyle::apply(made, focused);
    made->setFixedWidth(180);
    return made;
}

QList<QELChoiceControl::Option> statuses()
{
    return {{QStringLiteral("Active"), QStringLiteral("active")},
            {QStringLiteral("Done"), QStringLiteral("done")},
            {QStringLiteral("Archived"), QStringLiteral("archived")}};
}

// Serves any control that has setOptions, setSelection and a fixed width, so the segmented picker,
// dropdown and cycler are all shown with the same three options.
template <class Control>
Control* choice(const QVariant& selection, int width)
{
    auto* made = new Control;
    made->setOptions(statuses());
    made->setSelection(selection);
    made->setFixedWidth(width);
    return made;
}

QELToggle* toggle(bool on)
{
    auto* made = new QELToggle;
    made->setOn(on);
    return made;
}

MoneyField* money(std::optional<double> value, bool required, const QString& typed = QString())
{
    auto* made = new MoneyField(QStringLiteral("Amount"), value, MoneyInput::Kind::amount, required);
    // Typed text replaces what the field made of its value, which allows a picture of input that
    // is no number. With no typed text the field stays as the value left it.
    if (!typed.isEmpty()) {
        made->lineEdit()->setText(typed);
    }
    made->setFixedWidth(220);
    return made;
}

LanguagePickerDropdown* language(const QString& code)
{
    auto* made = new LanguagePickerDropdown;
    made->setSelection(code);
    made->setFixedWidth(220);
    return made;
}

// Every control of the design system in its main states on the window background.
// A small scroll area over a long text, scrolled a little way in.
QScrollArea* scrolled(Qt::Orientation orientation)
{
    QStringList lines;
    for (int line = 1; line <= 12; ++line)
        lines.append(QStringLiteral("Line %1 of a long list").arg(line));
    // Twelve lines under each other are taller than the area's 90 points, and the same lines
    // joined into one are wider than its 220. Either way the bar has something to scroll.
    auto* text =
        new QLabel(orientation == Qt::Vertical ? lines.join(u'\n') : lines.join(QStringLiteral(" · ")));
    applyTextStyle(text, Theme::systemFont(12), Theme::textPrimary);
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    // The area takes ownership of the label. It does not resize its content to fit, so the label
    // keeps the size of its text, and the text style has to be set before this.
    area->setWidget(text);
    area->setFixedSize(220, 90);
    // Only the bar in the asked direction is forced on and the other is forced off, so the picture
    // does not depend on when the platform chooses to show bars.
    area->setVerticalScrollBarPolicy(orientation == Qt::Vertical ? Qt::ScrollBarAlwaysOn
                                                                 : Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBarPolicy(orientation == Qt::Horizontal ? Qt::ScrollBarAlwaysOn
                                                                     : Qt::ScrollBarAlwaysOff);
    return area;
}

// Returns the page without a parent, so the caller owns it and, through it, everything placed on
// it.
QWidget* gallery()
{
    auto* page = new QWidget;
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    // The colour is read once, here, so the page has to be built after the scheme has been chosen.
    palette.setColor(QPalette::Window, Theme::background());
    page->setPalette(palette);
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(20, 20, 20, 20);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(12);
    int line = 0;
    // Each call fills one grid row, with the caption in column 0 and the content in column 1, and
    // moves the shared line counter on. The order of the calls below is therefore the order on the
    // page.
    const auto add = [&](const QString& caption, QWidget* content) {
        auto* label = new QLabel(caption);
        applyTextStyle(label, Theme::systemFont(11, QFont::DemiBold), Theme::textMuted);
        grid->addWidget(label, line, 0, Qt::AlignTop | Qt::AlignLeft);
        grid->addWidget(content, line, 1);
        ++line;
    };

    add(QStringLiteral("Buttons"),
        row({button(QStringLiteral("Create invoice"), PrimaryButtonStyle::apply),
             button(QStringLiteral("Pressed"), PrimaryButtonStyle::apply, true),
             button(QStringLiteral("Disabled"), PrimaryButtonStyle::apply, false, false),
             button(QStringLiteral("Cancel"), GhostButtonStyle::apply),
             button(QStringLiteral("Pressed"), GhostButtonStyle::apply, true)}));
    add(QStringLiteral("Pills"),
        row({pill(QStringLiteral("All"), true), pill(QStringLiteral("Active"), false),
             pill(QStringLiteral("Done"), false)}));
    add(QStringLiteral("Tags"), row({new Tag(QStringLiteral("BILLABLE"), Theme::success),
                                     new Tag(QStringLiteral("Overdue"), Theme::danger),
                                     new Tag(QStringLiteral("Team"), Theme::primary),
                                     new Tag(QStringLiteral("internal"), Theme::textMuted)}));
    add(QStringLiteral("Text fields"),
        row({field(QString(), QStringLiteral("Hourly rate")), field(QStringLiteral("62,50"), QString()),
             field(QStringLiteral("Focused look"), QString(), true)}));
    // The three fields show a plain amount, a required one left empty, and one whose text ends in
    // the letter O instead of a zero.
    add(QStringLiteral("Amounts"),
        row({money(1250.5, false), money(std::nullopt, true), money(62.5, false, QStringLiteral("62,5O"))}));
    // "none" is not among the values from statuses(), so the second picker shows the look without
    // a matching selection. The dropdown row does the same.
    add(QStringLiteral("Segmented"), row({choice<QELSegmentedPicker>(QStringLiteral("done"), 300),
                                          choice<QELSegmentedPicker>(QStringLiteral("none"), 300)}));
    add(QStringLiteral("Dropdown"), row({choice<QELDropdown>(QStringLiteral("active"), 200),
                                         choice<QELDropdown>(QStringLiteral("none"), 200)}));
    add(QStringLiteral("Cycler"), row({choice<QELCycler>(QStringLiteral("archived"), 220)}));
    add(QStringLiteral("Toggle"), row({toggle(false), toggle(true)}));
    add(QStringLiteral("Brand"),
        row({new BrandMark(64), new BrandMark(32), new BrandMark(40, true, Theme::primary()),
             new BrandMark(40, true, Theme::textPrimary())}));
    // "xx" is not an assigned language code, so the second picker shows a selection it has no
    // language for.
    add(QStringLiteral("Language"), row({language(QStringLiteral("nl")), language(QStringLiteral("xx"))}));
    add(QStringLiteral("Loader"), new BrandLoader);
    add(QStringLiteral("Symbols"), row({new SymbolView("stopwatch"_sym, 18, Theme::primary),
                                        new SymbolView("checkmark"_sym, 18, Theme::textPrimary),
                                        new SymbolView("xmark"_sym, 18, Theme::textPrimary),
                                        new SymbolView("trash"_sym, 18, Theme::danger),
                                        new SymbolView("folder"_sym, 18, Theme::textMuted),
                                        new SymbolView("lock.shield"_sym, 18, Theme::danger)}));
    add(QStringLiteral("Person colours"), new Swatches);
    // A fixed date keeps the picture the same from day to day.
    add(QStringLiteral("Date"), row({new DateStepper(QDateTime(QDate(2026, 10, 28), QTime(9, 0)))}));
    add(QStringLiteral("Scroll bars"), row({scrolled(Qt::Vertical), scrolled(Qt::Horizontal)}));

    auto* cardText = new QLabel(QStringLiteral("A plain card holds any content with 16 points around it."));
    applyTextStyle(cardText, Theme::systemFont(13), Theme::textPrimary);
    auto* tintedText = new QLabel(QStringLiteral("A tinted card uses the warm surface."));
    applyTextStyle(tintedText, Theme::systemFont(13), Theme::textPrimary);
    add(QStringLiteral("Cards"), row({new Card(cardText), new Card(tintedText, true)}));
    add(QStringLiteral("Permission"),
        new PermissionDeniedCard(
            QStringLiteral("Microphone access is turned off"),
            QStringLiteral("Vornelo needs the microphone to record meetings. Check that the sound "
                           "server offers one, then check again.")));
    auto* bar = new BulkActionBar;
    bar->setSelectedTaskIds({QStringLiteral("t1"), QStringLiteral("t2"), QStringLiteral("t3")});
    add(QStringLiteral("Bulk actions"), bar);
    // Spare width goes to the content column, so the captions stay as narrow as their text.
    grid->setColumnStretch(1, 1);
    return page;
}

} // namespace

// Pictures of every control in light and dark, for people to look at.
class TestGallery : public QObject
{
    Q_OBJECT

private slots:
    void writePictures_data() { UiTest::addSchemeRows(); }
    void writePictures();
    void blankPicturesAreRefused_data();
    void blankPicturesAreRefused();
    void blankScreenIsNotSaved();

private:
    // As a member it is in place before the first test function runs and stays until the last one
    // has ended.
    UiTest::PrivateUserDefaults m_userDefaults;
};

// Runs once for each scheme row. The scope is declared before the page, so the scheme is set
// before anything is built and is still held while the page is destroyed.
void TestGallery::writePictures()
{
    QFETCH(ColorScheme, scheme);
    UiTest::SchemeScope scope(scheme);
    // Sets the language explicitly, so texts looked up through Loc do not depend on an earlier
    // setting.
    Loc::shared().setLang(QStringLiteral("en"));
    std::unique_ptr<QWidget> page(gallery());
    // Raises only the width: a hint of 900 by 1400 would become 980 by 1400, while a wider page
    // keeps its own size.
    page->resize(page->sizeHint().expandedTo(QSize(980, 0)));
    page->show();
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));

    const QString schemeName = scheme == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light");
    const QImage shown = Screenshots::save(page.get(), QStringLiteral("controls-") + schemeName);
    QVERIFY(!shown.isNull());
    // The point (5, 5) lies inside the page's margin of 20, where no control can cover the
    // background.
    QCOMPARE(UiTest::pixel(shown, QPoint(5, 5)), Theme::background.in(scheme));

    // The language list opens in a window of its own.
    auto* picker = page->findChild<LanguagePickerDropdown*>();
    // Two language pickers are on the page; findChild returns the first, the one set to "nl".
    picker->setOpen(true);
    QVERIFY(!Screenshots::save(picker->popover(), QStringLiteral("language-popover-") + schemeName).isNull());
    picker->setOpen(false);

    // The date's calendar, in the look too.
    auto* date = page->findChild<DateStepper*>();
    date->openCalendar();
    // Waits for the calendar, because a popup may become visible only after events have been
    // handled.
    QTRY_VERIFY(date->calendarPopup()->isVisible());
    const QImage calendar =
        Screenshots::save(date->calendarPopup(), QStringLiteral("date-calendar-") + schemeName);
    QVERIFY(!calendar.isNull());
    // Halfway across and 6 rows above the bottom edge the calendar should show its bare surface,
    // which proves that it follows the scheme too.
    QCOMPARE(UiTest::pixel(calendar, QPoint(calendar.width() / 2, calendar.height() - 6)),
             Theme::surface.in(scheme));
    date->calendarPopup()->close();
}

void TestGallery::blankPicturesAreRefused_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<bool>("refused");

    QImage plain(300, 200, QImage::Format_ARGB32_Premultiplied);
    plain.fill(Qt::white);
    // The images share their pixels until one is painted on. QImage then makes its own copy, so
    // plain stays white for the row that needs it.
    QImage twoBlocks = plain;
    QPainter(&twoBlocks).fillRect(20, 20, 100, 60, Qt::darkBlue);
    QImage written = plain;
    {
        // The inner block ends the painter, so the text is finished before the image is cropped
        // and copied into the rows.
        QPainter painter(&written);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(Theme::systemFont(14));
        painter.drawText(written.rect(), Qt::AlignCenter, QStringLiteral("Vornelo"));
    }
    QTest::newRow("one colour") << plain << true;
    // This picture has two colours and must still be refused, so a check for a single colour would
    // not be enough.
    QTest::newRow("two flat blocks") << twoBlocks << true;
    // The crop spans x 135 to 154 and y 94 to 105, around the centre (150, 100) where the text is
    // drawn. It is cut from the accepted picture, so its size is what sets it apart.
    QTest::newRow("too small") << written.copy(135, 94, 20, 12) << true;
    QTest::newRow("nothing at all") << QImage() << true;
    QTest::newRow("text") << written << false;
}

void TestGallery::blankPicturesAreRefused()
{
    QFETCH(QImage, picture);
    QFETCH(bool, refused);
    // fault() answers with a text that is empty when the picture is acceptable, so "not empty"
    // means refused.
    QCOMPARE(!Screenshots::fault(picture).isEmpty(), refused);
}

// Takes the refusal through the whole of save(): a window without content must give back a null
// image and leave no file under its name.
void TestGallery::blankScreenIsNotSaved()
{
    QWidget blank;
    blank.resize(300, 200);
    blank.setAutoFillBackground(true);
    blank.show();
    QVERIFY(QTest::qWaitForWindowExposed(&blank));
    QVERIFY(Screenshots::save(&blank, QStringLiteral("blank-screen")).isNull());
    QVERIFY(!QFile::exists(Screenshots::folder() + QStringLiteral("/blank-screen.png")));
}

VORNELO_TEST_MAIN(TestGallery)
#include "tst_gallery.moc"
