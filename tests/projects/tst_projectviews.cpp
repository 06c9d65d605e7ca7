/*
 * Qt Test cases that build real widgets, send them key and mouse events, and compare the resulting
 * values, texts and signals with worked-out numbers. The editor cases start from a Billing read
 * from a JSON literal and read the outcome back through billing() and breakdownTexts(). The sheet
 * cases share one fixture: its server starts once before the first case, and init() resets the
 * fixture and the language before each case or data row. Widgets are mostly found by their
 * accessible name, which depends on the current language. Cases run in the order they are
 * declared, and the last one stops the server, so new cases that need it go above that one.
 */
#include "CompanyData.h"
#include "projects/BilledShare.h"
#include "projects/views/BilledChip.h"
#include "projects/views/BillingEditor.h"
#include "projects/views/CompanySearchSheet.h"
#include "store/StoreFixture.h"
#include "support/Screenshots.h"
#include "support/TestMain.h"
#include "text/Formats.h"
#include "ui/MoneyField.h"
#include "ui/QELSegmentedPicker.h"
#include "ui/Theme.h"
#include "ui/UiTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Malformed JSON becomes an empty object here, so a typo in a literal shows up as missing values
// in the case, not as a parse error.
Billing parse(const char* json)
{
    return Billing::fromJson(QJsonDocument::fromJson(json).object());
}

// QJsonObject keeps its keys sorted, so the compact text is stable. Expected literals must list
// their keys alphabetically, as in amount, day_rate, model, unit_price.
QString jsonOf(const Billing& billing)
{
    return QString::fromUtf8(QJsonDocument(billing.toJson()).toJson(QJsonDocument::Compact));
}

// The money field whose line edit carries the accessible name.
MoneyField* field(QWidget* root, const QString& name)
{
    // isVisibleTo(root) skips fields that are hidden inside root, even when root itself is not on
    // screen. A null result therefore also means that the field is not offered at the moment,
    // which travelCharging() relies on.
    for (MoneyField* money : root->findChildren<MoneyField*>()) {
        if (money->lineEdit()->accessibleName() == name && money->isVisibleTo(root))
            return money;
    }
    return nullptr;
}

// Gives null when no visible control matches. Callers use the result at once, so the name has to
// be the one in the current language.
QELSegmentedPicker* picker(QWidget* root, const QString& name)
{
    for (QELSegmentedPicker* control : root->findChildren<QELSegmentedPicker*>()) {
        if (control->accessibleName() == name && control->isVisibleTo(root))
            return control;
    }
    return nullptr;
}

// For widgets that carry the accessible name themselves, unlike MoneyField, where it sits on the
// inner line edit.
template <typename Widget>
Widget* projectViewsNamed(QWidget* root, const QString& name)
{
    for (Widget* widget : root->findChildren<Widget*>()) {
        if (widget->accessibleName() == name && widget->isVisibleTo(root))
            return widget;
    }
    return nullptr;
}

// Clicks the middle of a segment, counted from 0, so the choice goes through the control's own
// mouse handling and not through a setter.
void choose(QELSegmentedPicker* control, int segment)
{
    QTest::mouseClick(control, Qt::LeftButton, {}, control->segmentRect(segment).center().toPoint());
}

// Emptying the field is an edit of its own, sent before the new text. An empty text therefore just
// clears the field, and the widget briefly sees an empty value in the other cases too.
void projectViewsTypeInto(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// Sets both the stored preference and the running translation state, so the two agree whichever
// one is read.
void projectViewsSetLanguage(const QString& lang)
{
    UserDefaults::open().setValue(u"ui_language"_s, lang);
    Loc::shared().setLang(lang);
}

} // namespace

// The billing editor, the invoiced-share chips and the company search sheet,
// driven with keys and clicks offscreen; the sheet against vornelo-server.
class ProjectViewsTest : public QObject
{
    Q_OBJECT

private:
    // Holds the company data the server is started with, and has to exist as long as the server
    // may read it. The directory is removed with the test object.
    QTemporaryDir m_data;
    StoreFixture m_fx;
    // Pages the sheets asked to open, recorded here instead of being handed to a browser. init()
    // empties the list so that cases can compare it as a whole.
    QList<QUrl> m_opened;

    // The caller owns the sheet, so it is gone when the case ends. The page opener captures this
    // test object, which outlives it.
    std::unique_ptr<CompanySearchSheet> sheet()
    {
        auto made = std::make_unique<CompanySearchSheet>(m_fx.store(), m_fx.auth());
        made->setPageOpener([this](const QUrl& page) { m_opened.append(page); });
        made->show();
        return made;
    }

    // Types the query and waits for the typing search to answer.
    static void search(CompanySearchSheet& shown, const QString& query)
    {
        // Keys are added to what the field already holds: after "ac", searching for "me" asks for
        // "acme".
        QTest::keyClicks(shown.queryField(), query);
        // Not searching is also true before the typing pause has run out, so rows are required as
        // well. This makes the helper fit only for queries with hits on a list that is still
        // empty. A timeout leaves just this helper; the calling case goes on.
        QTRY_VERIFY_WITH_TIMEOUT(!shown.session().searching() && shown.resultList()->model()->rowCount() > 0,
                                 5000);
    }

private slots:
    void initTestCase()
    {
        StoreFixture::startServer({u"--company-data"_s, CompanyData::write(m_data.path())});
        // Points the geocoder setting at the local machine, so that code reading it does not turn
        // to the public service.
        UserDefaults::open().setValue(u"nominatim.url"_s, u"http://127.0.0.1:9"_s);
    }
    void init()
    {
        // Some cases switch to Dutch, and one that fails halfway would leave it that way, so
        // English is set again before each case.
        projectViewsSetLanguage(u"en"_s);
        m_fx.reset();
        m_opened.clear();
    }

    // --- The billing editor

    void switchingModelsKeepsEveryValue()
    {
        // Carries the prices of several models at once. Hourly and per unit share unit_price, so
        // 60 has to appear under both field names, while day_rate and amount must survive although
        // their fields are not shown.
        BillingEditor editor(parse(R"({"model":"hourly","unit_price":60,"day_rate":400,"amount":900})"),
                             u"EUR"_s, 0, 0, true);
        editor.show();
        QCOMPARE(field(&editor, u"Hourly rate (EUR)"_s)->text(), u"60"_s);
        choose(picker(&editor, u"Billing"_s), 2);
        QCOMPARE(editor.billing().model, BillingModel::perUnit);
        QCOMPARE(field(&editor, u"Price / unit (EUR)"_s)->text(), u"60"_s);
        // Goes by way of a third model before returning to hourly, to show that passing through a
        // model does not drop the values of the others.
        choose(picker(&editor, u"Billing"_s), 3);
        choose(picker(&editor, u"Billing"_s), 0);
        QCOMPARE(field(&editor, u"Hourly rate (EUR)"_s)->text(), u"60"_s);
        QCOMPARE(jsonOf(editor.billing()),
                 uR"({"amount":900,"day_rate":400,"model":"hourly","unit_price":60})"_s);
    }

    void daysAreEightHoursUntilTyped()
    {
        // Four hours are tracked at 400 a day. With a day of 8 hours that is half a day, so 200;
        // once 4 is typed it is a whole day, so 400.
        BillingEditor editor(parse(R"({"model":"daily","day_rate":400})"), u"EUR"_s, 4 * 3600, 0, false);
        editor.show();
        MoneyField* hours = field(&editor, u"Hours per day"_s);
        QCOMPARE(hours->text(), u"8"_s);
        // The 8 in the field is only a displayed default. The billing keeps day_hours unset until
        // something is typed.
        QVERIFY(!editor.billing().day_hours);
        QCOMPARE(editor.breakdownTexts(), QStringList{formatMoney(200, u"EUR"_s)});
        projectViewsTypeInto(hours->lineEdit(), u"4"_s);
        QCOMPARE(editor.billing().day_hours, std::optional(4.0));
        QCOMPARE(editor.breakdownTexts(), QStringList{formatMoney(400, u"EUR"_s)});
    }

    void extrasVatAndDiscount()
    {
        BillingEditor editor(parse(R"({"model":"fixed","amount":100,"discount":10})"), u"EUR"_s, 0, 0, false);
        editor.show();
        // The extras start folded even though this billing has a discount, and the toggle is
        // marked in that state.
        QVERIFY(!editor.extrasShown());
        auto* toggle = editor.findChild<ExtrasToggle*>();
        QVERIFY(toggle->isMarked());
        toggle->setFocus();
        QTest::keyClick(toggle, Qt::Key_Space);
        QVERIFY(editor.extrasShown());

        QELSegmentedPicker* unit = picker(&editor, u"Discount"_s);
        QCOMPARE(unit->currentLabel(), u"EUR"_s); // unset reads as an amount
        QCOMPARE(editor.breakdownTexts(), QStringList{formatMoney(90, u"EUR"_s)});
        // On an amount of 100, a discount of 10 gives 90 both as euros and as a percentage. The
        // breakdown cannot tell the two apart here, so the flag is checked on its own.
        choose(unit, 1);
        QCOMPARE(editor.billing().discount_is_pct, std::optional(true));
        QCOMPARE(editor.billing().discount, std::optional(10.0));
        QCOMPARE(editor.breakdownTexts(), QStringList{formatMoney(90, u"EUR"_s)}); // 10 % of 100
        // Going back stores an explicit false; it does not return to the unset state the billing
        // started in.
        choose(unit, 0);
        QCOMPARE(editor.billing().discount_is_pct, std::optional(false));

        QELSegmentedPicker* vat = picker(&editor, u"VAT"_s);
        // Segment 3 is 21%. VAT is counted after the discount: 0.21 of 90 is 18.90, which makes
        // 108.90 in total.
        choose(vat, 3);
        QCOMPARE(editor.billing().vat_rate, std::optional(0.21));
        QCOMPARE(editor.breakdownTexts(), (QStringList{formatMoney(90, u"EUR"_s), formatMoney(18.9, u"EUR"_s),
                                                       formatMoney(108.9, u"EUR"_s)}));
        choose(vat, 1);
        QCOMPARE(editor.billing().vat_rate, std::optional(0.0)); // "No VAT" is a rate of 0
        // With a rate of 0 the VAT and total lines disappear and only the net amount is left.
        QCOMPARE(editor.breakdownTexts().size(), 1);
        choose(vat, 0);
        QCOMPARE(editor.billing().vat_rate, std::nullopt); // the design's rate

        // 15% is not among the segments, so none is selected, but the rate still counts: 15 on
        // 100. The next billing has 9%, which does have a segment and selects it again.
        editor.setBilling(parse(R"({"model":"fixed","amount":100,"vat_rate":0.15})"));
        QCOMPARE(vat->currentIndex(), -1);
        QCOMPARE(editor.breakdownTexts().at(1), formatMoney(15, u"EUR"_s));
        editor.setBilling(parse(R"({"model":"fixed","amount":100,"vat_rate":0.09})"));
        QCOMPARE(vat->currentLabel(), u"9%"_s);
    }

    // A billing without a rate of its own is invoiced at the rate of the
    // invoice's design: the editor shows that choice, never "No VAT", also
    // while no design names a rate (the invoice may be made in one that
    // does), and counts the design's rate; "No VAT" holds under any design.
    void vatFollowsTheDesignUntilChosen()
    {
        BillingEditor editor(parse(R"({"model":"fixed","amount":100})"), u"EUR"_s, 0, 0, false);
        editor.show();
        // The VAT control is among the extras, and picker() finds visible controls only, so they
        // are unfolded first.
        editor.findChild<ExtrasToggle*>()->click();
        QELSegmentedPicker* vat = picker(&editor, u"VAT"_s);
        QCOMPARE(vat->currentLabel(), u"Design"_s);
        QCOMPARE(editor.vatNote(), u"Follows the invoice design, which names no VAT rate yet"_s);
        QCOMPARE(editor.breakdownTexts(), QStringList{formatMoney(100, u"EUR"_s)});

        // The design's rate is given as a percentage, 21.0, whereas the billing stores a fraction
        // such as 0.21.
        editor.setDesignVatPercent(21.0);
        QCOMPARE(vat->currentLabel(), u"Design"_s);
        QCOMPARE(editor.vatNote(), u"Follows the invoice design: 21% VAT"_s);
        QCOMPARE(editor.breakdownTexts(), (QStringList{formatMoney(100, u"EUR"_s), formatMoney(21, u"EUR"_s),
                                                       formatMoney(121, u"EUR"_s)}));

        // A chosen rate of 0 wins over the design's 21%: the note goes away and the breakdown
        // shrinks to the net line. Segment 2 then counts its own 9%, again not the design's rate.
        choose(vat, 1);
        QCOMPARE(editor.billing().vat_rate, std::optional(0.0));
        QCOMPARE(vat->currentLabel(), u"No VAT"_s);
        QCOMPARE(editor.vatNote(), QString());
        QCOMPARE(editor.breakdownTexts(), QStringList{formatMoney(100, u"EUR"_s)});
        choose(vat, 2);
        QCOMPARE(editor.breakdownTexts().at(1), formatMoney(9, u"EUR"_s));

        // The language is switched before the second editor is built. The rate keeps its decimal
        // point in the Dutch note.
        projectViewsSetLanguage(u"nl"_s);
        BillingEditor dutch(parse(R"({"model":"fixed","amount":100})"), u"EUR"_s, 0, 0, false);
        dutch.setDesignVatPercent(5.5);
        QCOMPARE(dutch.vatNote(), u"Volgt het factuurontwerp: 5.5% btw"_s);
        projectViewsSetLanguage(u"en"_s);
    }

    void unitChipsAndTypedUnits()
    {
        BillingEditor editor(
            parse(R"({"model":"per_unit","unit_label":"m2","unit_price":12,"unit_quantity":3})"), u"EUR"_s, 0,
            0, false);
        editor.show();
        // Gathers the texts of the checked chips as a list, so that a second checked chip would
        // fail the comparison too.
        auto checked = [&] {
            QStringList codes;
            for (QPushButton* chip : editor.findChildren<QPushButton*>()) {
                if (chip->isCheckable() && chip->isChecked())
                    codes.append(chip->text());
            }
            return codes;
        };
        QCOMPARE(checked(), QStringList{u"m2"_s});
        // Three units at 12 make 36.
        QCOMPARE(editor.breakdownTexts(), QStringList{formatMoney(36, u"EUR"_s)});
        auto* unitField = projectViewsNamed<QLineEdit>(&editor, u"Unit"_s);
        // Chips match the unit by exact case: "M2" is kept as typed and leaves the "m2" chip
        // unchecked.
        projectViewsTypeInto(unitField, u"M2"_s);
        QCOMPARE(editor.billing().unit_label, std::optional(u"M2"_s));
        QVERIFY(checked().isEmpty());
        QTest::mouseClick(projectViewsNamed<QPushButton>(&editor, u"kg"_s), Qt::LeftButton);
        QCOMPARE(editor.billing().unit_label, std::optional(u"kg"_s));
        QCOMPARE(unitField->text(), u"kg"_s);
        projectViewsTypeInto(unitField, QString());
        QCOMPARE(editor.billing().unit_label, std::optional(QString())); // empty, not absent
    }

    void travelCharging()
    {
        // The stored rate is a string with a decimal comma. The field reads it as 0.3, and typing
        // a new rate stores a number.
        BillingEditor editor(
            parse(R"({"model":"hourly","travel":{"mode":"per_km","rate":"0,30","label":"Car"}})"), u"EUR"_s,
            0, 0, true);
        editor.show();
        MoneyField* rate = field(&editor, u"Rate (EUR/km)"_s);
        QVERIFY(rate);
        QCOMPARE(rate->text(), u"0.3"_s);
        projectViewsTypeInto(rate->lineEdit(), u"0.25"_s);
        QCOMPARE(editor.billing().travel->fields.value(u"rate"_s), JSONValue(0.25));
        // Clearing the field removes the key altogether; it does not store a zero or an empty
        // string.
        projectViewsTypeInto(rate->lineEdit(), QString());
        QVERIFY(!editor.billing().travel->fields.contains(u"rate"_s));

        QELSegmentedPicker* mode = picker(&editor, u"Travel costs"_s);
        // Choosing the current mode again must not rebuild the travel fields, so the label stays.
        // The direct setTravelMode() call below repeats this with the same mode as old and new.
        choose(mode, 1); // the mode already shown
        QCOMPARE(editor.billing().travel->fields.value(u"label"_s), JSONValue(u"Car"_s));
        editor.setTravelMode(Travel::Mode::perKm, Travel::Mode::perKm);
        projectViewsTypeInto(field(&editor, u"Rate (EUR/km)"_s)->lineEdit(), u"0.3"_s);
        // A rate per kilometre means nothing per trip, so changing the mode drops the 0.3 just
        // typed but keeps the label.
        choose(mode, 2);
        QCOMPARE(editor.billing().travel->fields,
                 (QMap<QString, JSONValue>{{u"mode"_s, JSONValue(u"per_trip"_s)},
                                           {u"label"_s, JSONValue(u"Car"_s)}}));
        QVERIFY(field(&editor, u"Rate (EUR)"_s));
        // Segment 0 removes the travel entry itself. Choosing a mode afterwards starts from
        // nothing but that mode, so the old label does not come back.
        choose(mode, 0);
        QVERIFY(!editor.billing().travel);
        QVERIFY(!field(&editor, u"Rate (EUR)"_s));
        choose(mode, 1);
        QCOMPARE(editor.billing().travel->fields,
                 (QMap<QString, JSONValue>{{u"mode"_s, JSONValue(u"per_km"_s)}}));
    }

    void projectWithoutTimeShowsTheNoteAndTheMinimum()
    {
        // No time is tracked, so the hourly net would be 0 and the minimum charge lifts it to 50.
        BillingEditor editor(parse(R"({"model":"hourly","unit_price":80,"min_charge":50})"), u"EUR"_s, 0, 0,
                             true);
        editor.show();
        bool noteShown = false;
        for (QLabel* label : editor.findChildren<QLabel*>())
            noteShown = noteShown || (label->text() == u"Net per tracked time, plus the extras above."_s &&
                                      label->isVisibleTo(&editor));
        QVERIFY(noteShown);
        QCOMPARE(editor.breakdownTexts(), QStringList{formatMoney(50, u"EUR"_s)});
        // The tracked time is still zero, but the note belongs to the hourly model and has to go
        // with it.
        choose(picker(&editor, u"Billing"_s), 1);
        for (QLabel* label : editor.findChildren<QLabel*>())
            QVERIFY(label->text() != u"Net per tracked time, plus the extras above."_s ||
                    !label->isVisibleTo(&editor));
    }

    void unreadableAmountsChangeNothing()
    {
        BillingEditor editor(parse(R"({"model":"hourly","unit_price":60})"), u"EUR"_s, 3600, 0, false);
        editor.show();
        QSignalSpy invalid(&editor, &BillingEditor::invalidAmountChanged);
        QLineEdit* rate = field(&editor, u"Hourly rate (EUR)"_s)->lineEdit();
        // The text is replaced without the typing helper, because its Backspace would first empty
        // the field, which is a valid edit of its own. Here the first letter overwrites the
        // selection directly.
        rate->setFocus();
        rate->selectAll();
        QTest::keyClicks(rate, u"sixty"_s);
        QVERIFY(editor.hasInvalidAmount());
        QCOMPARE(invalid.last().first().toBool(), true);
        // The last readable amount stays in the billing while the field shows text that is not a
        // number.
        QCOMPARE(editor.billing().unit_price, std::optional(60.0));
    }

    // --- The invoiced-share chips

    void chipBuckets_data()
    {
        QTest::addColumn<std::optional<double>>("fraction");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<QString>("label");
        // The tint travels as an int column and is cast back in the case.
        QTest::addColumn<int>("tint");
        using T = BilledShare::Tint;
        QTest::newRow("no time") << std::optional<double>() << true << u"GEEN TIJD"_s << int(T::grey);
        QTest::newRow("nothing billed") << std::optional(0.0) << true << u"OPEN"_s << int(T::primaryDeep);
        // A share below zero falls in the same bucket as nothing billed.
        QTest::newRow("negative") << std::optional(-0.2) << true << u"OPEN"_s << int(T::primaryDeep);
        // 0.4% rounds to "0%" but still counts as partly billed, so it differs from "OPEN" in both
        // label and tint.
        QTest::newRow("a little") << std::optional(0.004) << true << u"0%"_s << int(T::primary);
        // 12.5% rounds up to 13%.
        QTest::newRow("an eighth") << std::optional(0.125) << true << u"13%"_s << int(T::primary);
        QTest::newRow("not compact") << std::optional(0.37) << false << u"37% GEFACTUREERD"_s
                                     << int(T::primary);
        // 99.85% rounds to "100%" yet stays below the 0.999 limit, so it keeps the tint of a
        // partial share. From 0.999 on, the word replaces the percentage.
        QTest::newRow("almost all") << std::optional(0.9985) << true << u"100%"_s << int(T::primary);
        QTest::newRow("from 0.999") << std::optional(0.999) << true << u"GEFACTUREERD"_s << int(T::success);
        QTest::newRow("all") << std::optional(1.0) << false << u"GEFACTUREERD"_s << int(T::success);
    }

    void chipBuckets()
    {
        QFETCH(std::optional<double>, fraction);
        QFETCH(bool, compact);
        QFETCH(QString, label);
        QFETCH(int, tint);
        // Checks the bare classification first and then that the chip shows the same label. The
        // labels are Dutch although init() has set English.
        QCOMPARE(BilledShare::classify(fraction, compact),
                 (BilledShare::Bucket{label, BilledShare::Tint(tint)}));
        BilledChip chip(fraction, compact);
        QCOMPARE(chip.label(), label);
        QCOMPARE(chip.accessibleName(), label);
        // A loose lower bound: it catches a chip that does not make room for its label without
        // fixing the exact padding.
        QVERIFY(chip.sizeHint().width() > QFontMetrics(chip.font()).horizontalAdvance(label) / 2);
    }

    // --- The company search sheet

    void typingSearchesAfterAPause()
    {
        auto shown = sheet();
        QTest::keyClicks(shown->queryField(), u"ac"_s);
        // Waits past the typing pause, so a search set off by these two characters would have
        // started by now. None may.
        QTest::qWait(CompanySearchSession::typingPause + 200);
        QVERIFY(!shown->session().searching());
        QCOMPARE(shown->resultList()->model()->rowCount(), 0);
        QVERIFY(shown->searchButton()->isEnabled()); // two characters may be searched on request
        QVERIFY(shown->paneMessage().isEmpty());

        search(*shown, u"me"_s);
        QCOMPARE(shown->resultList()->model()->rowCount(), 2);
        QCOMPARE(shown->resultList()->model()->index(0, 0).data().toString(), u"Acme Studio"_s);
        bool osmNote = false;
        for (QLabel* label : shown->findChildren<QLabel*>())
            osmNote = osmNote || (label->text().startsWith(u"Results from OpenStreetMap"_s) &&
                                  label->isVisibleTo(shown.get()));
        QVERIFY(osmNote);

        // Shortening keeps the list.
        QTest::keyClick(shown->queryField(), Qt::Key_Backspace);
        // The query is back to "ac", which is too short to search while typing, and the hits found
        // for "acme" remain.
        QTest::keyClick(shown->queryField(), Qt::Key_Backspace);
        QCOMPARE(shown->resultList()->model()->rowCount(), 2);
    }

    void nothingFoundAndRegisterNumbers()
    {
        auto shown = sheet();
        QTest::keyClicks(shown->queryField(), u"zzzz"_s);
        // Return asks for the search at once. A search without hits ends in a message, so the wait
        // is on that text and not on rows.
        QTest::keyClick(shown->queryField(), Qt::Key_Return);
        QTRY_COMPARE(shown->paneMessage(),
                     u"No companies found. Try another spelling, the KvK number or the postcode."_s);

        shown->queryField()->clear();
        // Eight digits, blanks ignored, are taken as a register number. Such a query is not
        // searched, neither by the button nor by Return; the link to the register is offered
        // instead.
        QTest::keyClicks(shown->queryField(), u" 1234 5678"_s);
        QVERIFY(!shown->searchButton()->isEnabled());
        QVERIFY(shown->paneMessage().isEmpty());
        QVERIFY(shown->registerLink()->isVisible());
        QTest::keyClick(shown->queryField(), Qt::Key_Return);
        QVERIFY(!shown->session().searching());
        QTest::mouseClick(shown->registerLink(), Qt::LeftButton);
        // The leading blank is trimmed from the query in the opened page and the inner one is
        // percent-encoded.
        QCOMPARE(m_opened, QList<QUrl>{QUrl(u"https://www.kvk.nl/zoeken/?source=all&q=1234%205678"_s)});
    }

    void keyboardPickAndAddAClient()
    {
        auto shown = sheet();
        QSignalSpy added(shown.get(), &CompanySearchSheet::clientAdded);
        search(*shown, u"acme"_s);
        // Down moves the focus from the query to the list, and Return there picks the hit without
        // the mouse.
        QTest::keyClick(shown->queryField(), Qt::Key_Down);
        QVERIFY(shown->resultList()->hasFocus());
        QTest::keyClick(shown->resultList(), Qt::Key_Return);
        // The details arrive after the pick, so the form fields are read only once loading has
        // ended.
        QTRY_VERIFY(!shown->session().loadingDetails());
        QCOMPARE(shown->nameField()->text(), u"Acme Studio"_s);
        QCOMPARE(shown->kvkField()->text(), u"12345678"_s);
        bool found = false;
        for (QLabel* label : shown->findChildren<QLabel*>())
            found =
                found || (label->text() == u"KvK number from Wikidata"_s && label->isVisibleTo(shown.get()));
        QVERIFY(found);
        QVERIFY(shown->backButton()->isVisible());

        QTest::keyClicks(shown->kvkField(), u"9"_s); // a ninth digit is cut
        QCOMPARE(shown->kvkField()->text(), u"12345678"_s);
        // A name of blanks alone does not count as a name. The next one has blanks around it,
        // which the saved client must not have.
        projectViewsTypeInto(shown->nameField(), u"   "_s);
        QVERIFY(!shown->addButton()->isEnabled());
        projectViewsTypeInto(shown->nameField(), u" Acme Studio B.V. "_s);
        QTest::mouseClick(shown->addButton(), Qt::LeftButton);
        // The client is saved asynchronously; the signal marks success, and by then the dialog is
        // accepted.
        QTRY_COMPARE(added.size(), 1);
        QCOMPARE(shown->result(), int(QDialog::Accepted));

        const Client client = added.first().first().value<Client>();
        QCOMPARE(client.name, u"Acme Studio B.V."_s);
        QCOMPARE(client.kvk, std::optional(u"12345678"_s));
        QCOMPARE(client.notes, std::optional(u"https://acme.example"_s));
        QCOMPARE(client.lat, std::optional(52.377));
        QCOMPARE(client.place_label, std::optional(u"Keizersgracht 1, 1015 CJ Amsterdam"_s));
        // Fields the search has no data for stay unset; they are not filled with empty strings.
        QVERIFY(!client.team_id && !client.vat_id && !client.iban && !client.color_hex);
        // The store was reset before this case, so it must hold exactly the client that the signal
        // carried.
        QCOMPARE(m_fx.store().account().clients(), QList<Client>{client});
        QCOMPARE(m_fx.store().account().allClients(), QList<Client>{client});
    }

    void changedAddressIsLocatedAgain()
    {
        auto shown = sheet();
        QSignalSpy added(shown.get(), &CompanySearchSheet::clientAdded);
        search(*shown, u"bakery"_s);
        // Item views take their mouse events on the viewport, and visualRect() is in viewport
        // coordinates.
        QTest::mouseClick(
            shown->resultList()->viewport(), Qt::LeftButton, {},
            shown->resultList()->visualRect(shown->resultList()->model()->index(0, 0)).center());
        QTRY_VERIFY(!shown->session().loadingDetails());
        shown->addressField()->setFocus();
        shown->addressField()->selectAll();
        QTest::keyClicks(shown->addressField(), u"Stationsplein 5 Utrecht"_s);

        // Back and forth keeps what was typed.
        QTest::mouseClick(shown->backButton(), Qt::LeftButton);
        QCOMPARE(shown->resultList()->model()->rowCount(), 1);
        QCOMPARE(shown->session().address(), u"Stationsplein 5 Utrecht"_s);

        QTest::keyClick(shown->queryField(), Qt::Key_Down);
        QTest::keyClick(shown->resultList(), Qt::Key_Return);
        QTRY_VERIFY(!shown->session().loadingDetails());
        shown->addressField()->setFocus();
        shown->addressField()->selectAll();
        // Typed again after the second pick, so the checks below do not depend on what picking a
        // hit does to the form.
        QTest::keyClicks(shown->addressField(), u"Stationsplein 5 Utrecht"_s);
        // The blank is dropped from the number, and seven digits are accepted as they are.
        projectViewsTypeInto(shown->kvkField(), u"8765 432"_s);
        QTest::mouseClick(shown->addButton(), Qt::LeftButton);
        QTRY_COMPARE(added.size(), 1);
        const Client client = added.first().first().value<Client>();
        QCOMPARE(client.address, std::optional(u"Stationsplein 5 Utrecht"_s));
        QCOMPARE(client.lat, std::optional(52.089)); // the first place at that address with coordinates
        // The label follows the typed address, so it does not keep the place of the hit that was
        // picked.
        QCOMPARE(client.place_label, client.address);
        QCOMPARE(client.kvk, std::optional(u"8765432"_s));
        QVERIFY(!client.notes);
    }

    void billingEditorPictures_data()
    {
        QTest::addColumn<ColorScheme>("scheme");
        QTest::addColumn<QString>("lang");
        QTest::newRow("light-en") << ColorScheme::light << u"en"_s;
        QTest::newRow("dark-en") << ColorScheme::dark << u"en"_s;
        QTest::newRow("light-nl") << ColorScheme::light << u"nl"_s;
        QTest::newRow("dark-nl") << ColorScheme::dark << u"nl"_s;
    }

    void billingEditorPictures()
    {
        QFETCH(ColorScheme, scheme);
        QFETCH(QString, lang);
        projectViewsSetLanguage(lang);
        // Set before Theme::background() is read below, and declared before the page, so the
        // scheme stays in force until the page is destroyed.
        const UiTest::SchemeScope look(scheme);
        QWidget page;
        page.setAutoFillBackground(true);
        QPalette palette = page.palette();
        palette.setColor(QPalette::Window, Theme::background());
        page.setPalette(palette);
        // The page lives on the stack and becomes the parent of what its layouts hold, so the
        // editor and the chips created with new are deleted with it.
        auto* column = new QVBoxLayout(&page);
        column->setContentsMargins(18, 18, 18, 18);
        // 5400 seconds are an hour and a half, so 127.50 at 85 an hour, just above the minimum
        // charge of 120.
        auto* editor = new BillingEditor(
            parse(R"({"model":"hourly","unit_price":85,"min_charge":120,"surcharge":35,"vat_rate":0.21,
                      "travel":{"mode":"per_km","rate":0.23}})"),
            u"EUR"_s, 5400, 0, true);
        column->addWidget(editor);
        auto* chips = new QHBoxLayout;
        chips->addWidget(new BilledChip(0.37, true));
        chips->addWidget(new BilledChip(1.0, true));
        chips->addWidget(new BilledChip(std::nullopt, true));
        chips->addWidget(new FixedPriceChip);
        chips->addStretch(1);
        column->addLayout(chips);
        page.resize(520, 640);
        page.show();
        // Unfolds the extras so that the surcharge, VAT and travel fields are in the picture.
        QTest::keyClick(editor->findChild<ExtrasToggle*>(), Qt::Key_Space);
        // Checks only that a picture was saved, not how it looks. Scheme and language are part of
        // the name, so the four rows do not overwrite one another.
        QVERIFY(!Screenshots::save(&page, u"billing-editor-%1-%2"_s.arg(
                                              scheme == ColorScheme::dark ? u"dark"_s : u"light"_s, lang))
                     .isNull());
    }

    // Runs the sheet pictures over the same four pairs of scheme and language.
    void companySearchPictures_data() { billingEditorPictures_data(); }

    void companySearchPictures()
    {
        QFETCH(ColorScheme, scheme);
        QFETCH(QString, lang);
        projectViewsSetLanguage(lang);
        const UiTest::SchemeScope look(scheme);
        const QString suffix = (scheme == ColorScheme::dark ? u"dark-"_s : u"light-"_s) + lang;
        auto shown = sheet();
        search(*shown, u"acme"_s);
        QVERIFY(!Screenshots::save(shown.get(), u"company-search-results-"_s + suffix).isNull());
        QTest::keyClick(shown->queryField(), Qt::Key_Down);
        QTest::keyClick(shown->resultList(), Qt::Key_Return);
        QTRY_VERIFY(!shown->session().loadingDetails());
        QVERIFY(!Screenshots::save(shown.get(), u"company-search-form-"_s + suffix).isNull());
    }

    // Last: the backend goes away for good. The search while typing and the
    // one asked for both say that the search cannot be reached.
    void failedSearches()
    {
        auto shown = sheet();
        // Fills the list while the server still answers. The empty list further down then shows
        // that a failed search removes the earlier hits.
        search(*shown, u"acme"_s);
        StoreFixture::server().stop();
        const QString unreachable =
            u"The search cannot be reached right now. Check your connection and try again in a moment."_s;
        // Longer text sets off another typing search, which now fails. The timeout has to cover
        // the typing pause as well as the failure.
        QTest::keyClicks(shown->queryField(), u" studio"_s);
        QTRY_COMPARE_WITH_TIMEOUT(shown->paneMessage(), unreachable, 5000);
        QCOMPARE(shown->resultList()->model()->rowCount(), 0);
        QTest::keyClick(shown->queryField(), Qt::Key_Return);
        // The message is already there from the typing search, so waiting for it would prove
        // nothing; the wait is for the requested search to end.
        QTRY_VERIFY_WITH_TIMEOUT(!shown->session().searching(), 5000);
        QCOMPARE(shown->paneMessage(), unreachable);
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc include below is needed for
// its slots and meta-object to link.
VORNELO_TEST_MAIN(ProjectViewsTest)
#include "tst_projectviews.moc"
