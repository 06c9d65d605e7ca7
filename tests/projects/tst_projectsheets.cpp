/*
 * Drives the new-project and edit-project sheets through key presses and clicks, then checks the
 * outcome in three places: the sheet itself, the local store and the rows read back over a
 * separate HTTP client. A typical test puts rows on the server, refreshes the store, opens a sheet
 * on that store, types, submits and waits for the dialog result or an error text. Both the fixture
 * and the server process are shared by the tests, so the per-test setup resets the fixture and the
 * language, and the test that stops the server has to stay last. Helpers find controls by
 * accessible name or label, so those lookups depend on the English texts being active.
 */
#include "projects/NewProjectForm.h"
#include "projects/ProjectEditForm.h"
#include "projects/views/BillingEditor.h"
#include "projects/views/EditProjectSheet.h"
#include "projects/views/NewProjectSheet.h"
#include "store/StoreFixture.h"
#include "support/HttpTestClient.h"
#include "support/Screenshots.h"
#include "support/TestMain.h"
#include "ui/MoneyField.h"
#include "ui/QELDropdown.h"
#include "ui/QELSegmentedPicker.h"
#include "ui/UiTestSupport.h"

#include <QJsonDocument>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The values double as segment positions in the billing picker: chooseModel passes int(model) to
// segmentRect, so hourly must stay 0 and fixed 1 while the picker shows them in that order.
enum class Model { hourly = 0, fixed = 1 };

// The money field whose line edit carries the accessible name.
QLineEdit* moneyField(QWidget* root, const QString& name)
{
    // Visibility is asked relative to root, so a field hidden inside the editor is skipped. A test
    // must therefore choose the billing model first and look up that model's field afterwards.
    for (MoneyField* money : root->findChildren<MoneyField*>()) {
        if (money->lineEdit()->accessibleName() == name && money->isVisibleTo(root))
            return money->lineEdit();
    }
    // A null result is not checked here. projectSheetsTypeInto turns it into a test failure;
    // callers that read text() straight away rely on the field being shown.
    return nullptr;
}

// Clicks the centre of the segment instead of setting a value, so the picker's own mouse handling
// and whatever listens to it take part in the test.
void chooseModel(QWidget* root, Model model)
{
    for (QELSegmentedPicker* picker : root->findChildren<QELSegmentedPicker*>()) {
        if (picker->accessibleName() == u"Billing"_s && picker->isVisibleTo(root)) {
            QTest::mouseClick(picker, Qt::LeftButton, {}, picker->segmentRect(int(model)).center().toPoint());
            return;
        }
    }
    QFAIL("no billing model picker");
}

// Replaces the whole text by key events, which makes the line edit report user edits as real
// typing would. An empty text leaves the field emptied, which the tests for cleared names and
// descriptions use.
void projectSheetsTypeInto(QLineEdit* edit, const QString& text)
{
    QVERIFY(edit);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// Picks the entry with `label` from the dropdown's menu with the keyboard.
void chooseOwner(QELDropdown* dropdown, const QString& label)
{
    // The position in options() is reused below as the position in the menu's actions, so the two
    // lists must run in the same order. An unknown label gives -1 and stops the helper before the
    // menu is opened.
    const int index = [&] {
        for (int i = 0; i < dropdown->options().size(); ++i) {
            if (dropdown->options().at(i).first == label)
                return i;
        }
        return -1;
    }();
    QVERIFY(index >= 0);
    dropdown->setFocus();
    QTest::keyClick(dropdown, Qt::Key_Space);
    // The menu may appear only after events have run, so this polls for it; the last line polls
    // again because the label may also change late.
    QTRY_VERIFY(dropdown->menu());
    QMenu* menu = dropdown->menu();
    menu->setActiveAction(menu->actions().at(index));
    QTest::keyClick(menu, Qt::Key_Return);
    QTRY_COMPARE(dropdown->currentLabel(), label);
}

// Sets the saved preference and the running translation together, so that code reading either one
// sees the same language.
void projectSheetsSetLanguage(const QString& lang)
{
    UserDefaults::open().setValue(u"ui_language"_s, lang);
    Loc::shared().setLang(lang);
}

// Flattens a JSON value to text so that one string column in a data table can describe a number, a
// string, an object or null. 85 becomes "85" and null becomes an empty string. QJsonObject keeps
// its keys sorted, so the expected objects must be written with keys in alphabetical order, as in
// {"amount":500,"model":"fixed"}.
QString jsonText(const QJsonValue& value)
{
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    return value.toVariant().toString();
}

} // namespace

// The new-project and project editor sheets, driven with keys and clicks
// offscreen against vornelo-server, checked on the server's rows.
class ProjectSheetsTest : public QObject
{
    Q_OBJECT

private:
    // One fixture for the whole class: its store, session and user are what the sheets and the row
    // checks both work with. Being a member, it outlives the sheets, which are locals of the test
    // functions and hold on to its store and session.
    StoreFixture m_fx;

    // Needed after rows are put on the server directly, because the sheets and editSheet read the
    // store and not the server.
    void load() { awaitTask(m_fx.store().sync().refreshAll(m_fx.auth())); }

    // The user's projects as the server stores them.
    QJsonArray serverProjects(const QString& filter = QString())
    {
        // Reads past the store, so a change that was made only locally cannot pass for a saved
        // one. A filter is appended as it is and must bring its own leading "&".
        HttpTestClient http(StoreFixture::server());
        return http.get(u"projects?select=*"_s + filter, m_fx.me()).rows();
    }

    // Gives an empty object when no row has that id. Asking such an object for a column yields
    // undefined, which isNull() does not accept as null.
    QJsonObject serverProject(const QString& id)
    {
        const QJsonArray rows = serverProjects(u"&id=eq."_s + id);
        return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
    }

    // The sheet is shown at once because the tests check isVisible() and send it input. The caller
    // owns it, and dropping the pointer destroys the sheet even while a write is running.
    std::unique_ptr<NewProjectSheet> newSheet()
    {
        auto sheet = std::make_unique<NewProjectSheet>(m_fx.store(), m_fx.auth());
        sheet->show();
        return sheet;
    }

    // Looks the project up in the store, so a project inserted on the server needs a load() first;
    // otherwise this returns null. The sheet starts from the store's copy, which may by then be
    // older than the server's row.
    std::unique_ptr<EditProjectSheet> editSheet(const QString& projectId)
    {
        for (const Project& project : m_fx.store().account().projects()) {
            if (project.id == projectId) {
                auto sheet = std::make_unique<EditProjectSheet>(project, m_fx.store(), m_fx.auth());
                sheet->show();
                return sheet;
            }
        }
        return nullptr;
    }

private slots:
    void initTestCase() { StoreFixture::startServer(); }

    // Qt Test runs this before each test and each data row. English comes back first because the
    // picture test switches to Dutch and the other tests look for English labels; the load follows
    // the reset so that the store is filled for the fixture's present state.
    void init()
    {
        projectSheetsSetLanguage(u"en"_s);
        m_fx.reset();
        load();
    }

    // --- The new-project sheet

    void createsTheProjectAndSelectsIt_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::addColumn<Model>("model");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<QString>("storedDescription"); // empty: null
        QTest::addColumn<QString>("storedRate");        // empty: null
        QTest::addColumn<QString>("storedBilling");

        QTest::newRow("hourly at 85, name trimmed of blanks and tabs")
            << u"  Kitchen renovation\t "_s << QString() << Model::hourly << u"85"_s
            << u"Kitchen renovation"_s << QString() << u"85"_s << uR"({"model":"hourly","unit_price":85})"_s;
        QTest::newRow("description of two spaces kept, no rate")
            << u"Roof"_s << u"  "_s << Model::hourly << QString() << u"Roof"_s << u"  "_s << QString()
            << uR"({"model":"hourly"})"_s;
        // A typed 0 counts as no rate in both places: hourly_rate stays null and the billing
        // object has no unit_price key, the same result as leaving the field empty.
        QTest::newRow("zero rate is no rate")
            << u"Garden"_s << u"Back yard"_s << Model::hourly << u"0"_s << u"Garden"_s << u"Back yard"_s
            << QString() << uR"({"model":"hourly"})"_s;
        // For a fixed price, 500 goes into the billing object as amount, while hourly_rate and
        // total_price both stay null.
        QTest::newRow("fixed price writes no hourly rate")
            << u"Logo"_s << QString() << Model::fixed << u"500"_s << u"Logo"_s << QString() << QString()
            << uR"({"amount":500,"model":"fixed"})"_s;
    }

    // Covers the full path from typed input to stored row to selection. The expected columns are
    // fetched by QTEST at the point of comparison, which is why only the input columns are fetched
    // at the top.
    void createsTheProjectAndSelectsIt()
    {
        QFETCH(QString, name);
        QFETCH(QString, description);
        QFETCH(Model, model);
        QFETCH(QString, amount);
        auto sheet = newSheet();
        QVERIFY(!sheet->ownerPicker()->isVisibleTo(sheet.get())); // no teams, no owner choice
        QTest::keyClicks(sheet->nameField(), name);
        QTest::keyClicks(sheet->descriptionField(), description);
        chooseModel(sheet->billingEditor(), model);
        // An empty amount means the field is never touched, which is a different case from typing
        // 0.
        if (!amount.isEmpty()) {
            const QString field = model == Model::fixed ? u"Fixed total (EUR)"_s : u"Hourly rate (EUR)"_s;
            projectSheetsTypeInto(moneyField(sheet->billingEditor(), field), amount);
        }
        QVERIFY(sheet->createButton()->isEnabled());
        QTest::mouseClick(sheet->createButton(), Qt::LeftButton);
        // The write runs asynchronously, so the result is polled. Rows are read only after
        // acceptance; before that the insert might not have reached the server.
        QTRY_COMPARE(sheet->result(), int(QDialog::Accepted));
        QVERIFY(!sheet->isVisible());

        const QJsonArray rows = serverProjects();
        QCOMPARE(rows.size(), 1);
        const QJsonObject row = rows.first().toObject();
        QTEST(row.value(u"name"_s).toString(), "storedName");
        QTEST(jsonText(row.value(u"description"_s)), "storedDescription");
        QTEST(jsonText(row.value(u"hourly_rate"_s)), "storedRate");
        QTEST(jsonText(row.value(u"billing"_s)), "storedBilling");
        // isNull() is true for a JSON null but not for a missing key, so these lines also require
        // the server to return the column.
        QVERIFY(row.value(u"total_price"_s).isNull());
        QVERIFY(row.value(u"team_id"_s).isNull());
        QCOMPARE(row.value(u"status"_s).toString(), u"active"_s);

        const QString id = row.value(u"id"_s).toString();
        // After the insert the store must agree with the server without another load(): the new
        // project comes first, is selected in both the view and the sidebar, and no task is
        // selected.
        QCOMPARE(m_fx.store().account().projects().first().id, id);
        QCOMPARE(m_fx.store().view().selectedProjectId(), std::optional(id));
        QCOMPARE(m_fx.store().view().sidebarSelection(), ViewState::SidebarSelection::project(id));
        QVERIFY(!m_fx.store().view().selectedTaskId());
    }

    // Return in the name field submits just like the button. The second press falls while the
    // first write is still running and must be ignored, both on the server and in the store.
    void returnTwiceCreatesOneProject()
    {
        auto sheet = newSheet();
        QTest::keyClicks(sheet->nameField(), u"Bathroom"_s);
        QTest::keyClick(sheet->nameField(), Qt::Key_Return);
        QVERIFY(!sheet->createButton()->isEnabled()); // off while the write runs
        QTest::keyClick(sheet->nameField(), Qt::Key_Return);
        QTRY_COMPARE(sheet->result(), int(QDialog::Accepted));
        QTest::qWait(200); // room for a second insert, should one have started
        QCOMPARE(serverProjects().size(), 1);
        QCOMPARE(m_fx.store().account().projects().size(), 1);
    }

    // The insert must not depend on the sheet staying alive: the sheet is destroyed right after
    // the click, yet the project still has to arrive in the store and become selected.
    void sheetClosedWhileCreatingStillSelectsTheProject()
    {
        auto sheet = newSheet();
        QTest::keyClicks(sheet->nameField(), u"Porch"_s);
        QTest::mouseClick(sheet->createButton(), Qt::LeftButton);
        sheet.reset();
        // With the sheet gone there is no dialog result to wait for, so the store's project count
        // marks the end of the write.
        QTRY_COMPARE(m_fx.store().account().projects().size(), 1);
        const QString id = m_fx.store().account().projects().first().id;
        QCOMPARE(m_fx.store().view().selectedProjectId(), std::optional(id));
        QCOMPARE(serverProjects().size(), 1);
    }

    void refusedInputKeepsCreateOff_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("empty name") << QString() << QString() << false;
        QTest::newRow("blanks and tabs only") << u"  \t "_s << QString() << false;
        QTest::newRow("rate that is no amount") << u"Attic"_s << u"12x"_s << false;
        // A valid counterpart to the rows above; it shows that the button is off because of the
        // input and not for some other reason.
        QTest::newRow("name and rate") << u"Attic"_s << u"12"_s << true;
    }

    void refusedInputKeepsCreateOff()
    {
        QFETCH(QString, name);
        QFETCH(QString, rate);
        QFETCH(bool, enabled);
        auto sheet = newSheet();
        QTest::keyClicks(sheet->nameField(), name);
        if (!rate.isEmpty())
            projectSheetsTypeInto(moneyField(sheet->billingEditor(), u"Hourly rate (EUR)"_s), rate);
        QCOMPARE(sheet->createButton()->isEnabled(), enabled);
        if (enabled)
            return;
        // Return goes round the disabled button, so the sheet has to refuse the input on this path
        // too.
        QTest::keyClick(sheet->nameField(), Qt::Key_Return);
        QTest::qWait(200); // nothing marks an insert that never starts: room for one
        QVERIFY(sheet->isVisible());
        QCOMPARE(serverProjects().size(), 0);
    }

    // The refusal must be lifted by the edit itself. "7,5x" is refused; one Backspace leaves
    // "7,5", which is accepted with a comma as decimal sign although the language is English.
    void correctedAmountEnablesCreateAgain()
    {
        auto sheet = newSheet();
        QTest::keyClicks(sheet->nameField(), u"Attic"_s);
        QLineEdit* rate = moneyField(sheet->billingEditor(), u"Hourly rate (EUR)"_s);
        projectSheetsTypeInto(rate, u"7,5x"_s);
        QVERIFY(!sheet->createButton()->isEnabled());
        QTest::keyClick(rate, Qt::Key_Backspace);
        QVERIFY(sheet->createButton()->isEnabled());
    }

    void ownerChoiceSetsTheTeam_data()
    {
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<bool>("inTeam");
        QTest::newRow("a team") << QStringList{u"Studio"_s} << true;
        // Going back to personal has to clear the team picked before, so the stored team_id must
        // be null and not the id of Studio.
        QTest::newRow("a team, then personal") << QStringList{u"Studio"_s, u"Personal (just me)"_s} << false;
    }

    void ownerChoiceSetsTheTeam()
    {
        QFETCH(QStringList, choices);
        QFETCH(bool, inTeam);
        const Team team = StoreFixture::insertTeam(m_fx.me(), u"Studio"_s);
        // The team was inserted on the server only. The store has to know it before the sheet
        // opens, as the owner picker is visible here but hidden for a user without teams.
        load();
        auto sheet = newSheet();
        QVERIFY(sheet->ownerPicker()->isVisibleTo(sheet.get()));
        QCOMPARE(sheet->ownerPicker()->currentLabel(), u"Personal (just me)"_s);
        QTest::keyClicks(sheet->nameField(), u"Shop fit-out"_s);
        for (const QString& choice : choices)
            chooseOwner(sheet->ownerPicker(), choice);
        QTest::mouseClick(sheet->createButton(), Qt::LeftButton);
        QTRY_COMPARE(sheet->result(), int(QDialog::Accepted));
        const QJsonObject row = serverProjects().first().toObject();
        // A null team_id reads as an empty string, which is what the personal case compares with.
        QCOMPARE(row.value(u"team_id"_s).toString(), inTeam ? team.id : QString());
    }

    // After a refusal by the server the sheet must stay open with each input intact and the button
    // on again, so the user can change the owner and retry without typing anything anew.
    void refusedCreateKeepsTheInputs()
    {
        // A team in which the user may only look: the server refuses the project.
        const TestUser owner = StoreFixture::newUser(u"owner"_s);
        const Team team = StoreFixture::insertTeam(owner, u"Agency"_s);
        StoreFixture::addMember(owner, team.id, m_fx.me(), u"viewer"_s);
        load();
        auto sheet = newSheet();
        QTest::keyClicks(sheet->nameField(), u"Campaign"_s);
        QTest::keyClicks(sheet->descriptionField(), u"Spring"_s);
        chooseOwner(sheet->ownerPicker(), u"Agency"_s);
        projectSheetsTypeInto(moneyField(sheet->billingEditor(), u"Hourly rate (EUR)"_s), u"95"_s);
        QTest::mouseClick(sheet->createButton(), Qt::LeftButton);
        QTRY_VERIFY(!sheet->errorShown().isEmpty());

        QVERIFY(sheet->errorShown().startsWith(u"Create project failed: "_s));
        // The sheet and the store report the same text, so a failure shown in one place cannot
        // differ from the other.
        QCOMPARE(m_fx.store().lastError(), std::optional(sheet->errorShown()));
        QVERIFY(sheet->isVisible());
        // Rejected is 0, also the value of a dialog that has not finished yet, so this line means
        // "not accepted" and the visibility check above it shows that the sheet was not closed.
        QCOMPARE(sheet->result(), int(QDialog::Rejected));
        QCOMPARE(sheet->nameField()->text(), u"Campaign"_s);
        QCOMPARE(sheet->descriptionField()->text(), u"Spring"_s);
        QCOMPARE(sheet->ownerPicker()->currentLabel(), u"Agency"_s);
        QCOMPARE(moneyField(sheet->billingEditor(), u"Hourly rate (EUR)"_s)->text(), u"95"_s);
        QVERIFY(sheet->createButton()->isEnabled());
        // Filtering on the user's own id keeps the count to rows this user created, whatever else
        // the membership lets them read.
        QCOMPARE(serverProjects(u"&user_id=eq."_s + m_fx.me().id).size(), 0);

        // Moved back to personal, the same inputs go through.
        chooseOwner(sheet->ownerPicker(), u"Personal (just me)"_s);
        QTest::mouseClick(sheet->createButton(), Qt::LeftButton);
        QTRY_COMPARE(sheet->result(), int(QDialog::Accepted));
        QCOMPARE(serverProjects(u"&user_id=eq."_s + m_fx.me().id).size(), 1);
    }

    // --- The project editor sheet

    void saveSendsOnlyChangedColumns()
    {
        const Team team = StoreFixture::insertTeam(m_fx.me(), u"Studio"_s);
        const Project project = StoreFixture::insertProject(
            m_fx.me(), u"Kitchen"_s, {{u"description"_s, u"Oak"_s}, {u"hourly_rate"_s, 60}});
        load();
        auto sheet = editSheet(project.id);
        QVERIFY(sheet);
        QCOMPARE(sheet->nameField()->text(), u"Kitchen"_s);
        QCOMPARE(sheet->descriptionField()->text(), u"Oak"_s);
        QCOMPARE(moneyField(sheet->billingEditor(), u"Hourly rate (EUR)"_s)->text(), u"60"_s);

        // Meanwhile, on another device: another rate, another description, into the team.
        HttpTestClient http(StoreFixture::server());
        // There is no load() after this patch, on purpose: the sheet and the store must still hold
        // the old values when Save is clicked.
        QCOMPARE(http.patch(u"projects?id=eq."_s + project.id, m_fx.me(),
                            QJsonObject{{u"hourly_rate"_s, 70}, {u"team_id"_s, team.id}})
                     .status,
                 200);

        projectSheetsTypeInto(sheet->nameField(), u"Kitchen and hall"_s);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(sheet->result(), int(QDialog::Accepted));

        const QJsonObject row = serverProject(project.id);
        QCOMPARE(row.value(u"name"_s).toString(), u"Kitchen and hall"_s);
        QCOMPARE(row.value(u"description"_s).toString(), u"Oak"_s);
        QCOMPARE(row.value(u"hourly_rate"_s).toDouble(), 70.0); // not the 60 the sheet opened with
        QCOMPARE(row.value(u"team_id"_s).toString(), team.id);  // not moved back
        QVERIFY(row.value(u"billing"_s).isNull());              // billing untouched: not written
        QCOMPARE(m_fx.store().account().projects().first().name, u"Kitchen and hall"_s);
    }

    // In these rows the profile's default rate is 50 and the project has no billing of its own.
    // Empty expected values stand for null columns.
    void billingIsWrittenOnlyWhenChanged_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Model>("model");
        QTest::addColumn<QString>("amount"); // empty: the billing is left alone
        QTest::addColumn<QString>("storedBilling");
        QTest::addColumn<QString>("storedRate");
        // Only the name changes here. The 50 on display comes from the profile, and saving must
        // not copy it into the project.
        QTest::newRow("untouched, no own billing, rate from the profile")
            << u"Hall"_s << Model::hourly << QString() << QString() << QString();
        QTest::newRow("rate 80") << u"Kitchen"_s << Model::hourly << u"80"_s
                                 << uR"({"model":"hourly","unit_price":80})"_s << u"80"_s;
        // The fixed amount is stored next to unit_price 50, the rate that was showing, while
        // hourly_rate stays null. A project created as fixed in the new-project test has no
        // unit_price key at all.
        QTest::newRow("fixed 1200, the rate kept for a switch back")
            << u"Kitchen"_s << Model::fixed << u"1200"_s
            << uR"({"amount":1200,"model":"fixed","unit_price":50})"_s << QString();
        // Typing 50 over a displayed 50 is an edit in the field but not a change of value, so the
        // billing and the rate both stay null.
        QTest::newRow("the same rate typed again")
            << u"Hall"_s << Model::hourly << u"50"_s << QString() << QString();
    }

    // Compares the billing as the sheet showed it with the billing at Save. Rows with the hourly
    // model also click the segment that is already chosen, which must not count as a change.
    void billingIsWrittenOnlyWhenChanged()
    {
        QFETCH(QString, name);
        QFETCH(Model, model);
        QFETCH(QString, amount);
        HttpTestClient http(StoreFixture::server());
        QCOMPARE(http.patch(u"profiles?id=eq."_s + m_fx.me().id, m_fx.me(),
                            QJsonObject{{u"default_hourly_rate"_s, 50}})
                     .status,
                 200);
        const Project project = StoreFixture::insertProject(m_fx.me(), u"Kitchen"_s);
        load();
        auto sheet = editSheet(project.id);
        QVERIFY(sheet);
        // Proves that the profile rate reached the sheet. Without this the rows that expect null
        // could pass simply because no rate was shown.
        QCOMPARE(moneyField(sheet->billingEditor(), u"Hourly rate (EUR)"_s)->text(), u"50"_s);
        projectSheetsTypeInto(sheet->nameField(), name);
        chooseModel(sheet->billingEditor(), model);
        if (!amount.isEmpty()) {
            const QString field = model == Model::fixed ? u"Fixed total (EUR)"_s : u"Hourly rate (EUR)"_s;
            projectSheetsTypeInto(moneyField(sheet->billingEditor(), field), amount);
        }
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(sheet->result(), int(QDialog::Accepted));

        const QJsonObject row = serverProject(project.id);
        QCOMPARE(row.value(u"name"_s).toString(), name);
        QTEST(jsonText(row.value(u"billing"_s)), "storedBilling");
        QTEST(jsonText(row.value(u"hourly_rate"_s)), "storedRate");
        QVERIFY(row.value(u"total_price"_s).isNull());
    }

    void saveButtonFollowsTheInput_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("emptied name") << QString() << QString() << false;
        QTest::newRow("rate that is no amount") << u"Kitchen"_s << u"abc"_s << false;
        // Unlike the new-project sheet, which refuses a name of blanks only, the editor accepts it
        // and stores the three spaces untrimmed.
        QTest::newRow("name of blanks") << u"   "_s << QString() << true;
    }

    void saveButtonFollowsTheInput()
    {
        QFETCH(QString, name);
        QFETCH(QString, rate);
        QFETCH(bool, enabled);
        const Project project = StoreFixture::insertProject(m_fx.me(), u"Kitchen"_s);
        load();
        auto sheet = editSheet(project.id);
        projectSheetsTypeInto(sheet->nameField(), name);
        if (!rate.isEmpty())
            projectSheetsTypeInto(moneyField(sheet->billingEditor(), u"Hourly rate (EUR)"_s), rate);
        QCOMPARE(sheet->saveButton()->isEnabled(), enabled);
        if (!enabled)
            return;
        // Return in the name field saves, as the button would.
        QTest::keyClick(sheet->nameField(), Qt::Key_Return);
        QTRY_COMPARE(sheet->result(), int(QDialog::Accepted));
        QCOMPARE(serverProject(project.id).value(u"name"_s).toString(), name); // saved as typed
    }

    // Under a design at 21 % a project written by an earlier release (no
    // rate of its own) shows that it follows the design; "No VAT" chosen is
    // stored as a rate of 0 and shown again as "No VAT".
    void noVatHoldsUnderADesignWithARate()
    {
        // The default design is what the VAT choice falls back on, so it has to be on the server
        // before load() and before the sheet opens.
        StoreFixture::insertRow<AnyRow>(
            m_fx.me(), u"invoice_templates"_s,
            QJsonObject{{u"name"_s, u"House style"_s},
                        {u"is_default"_s, true},
                        {u"style"_s, QJsonObject{{u"company"_s, u"Studio Vos"_s}, {u"vat_rate"_s, 21}}}});
        const Project project =
            StoreFixture::insertProject(m_fx.me(), u"Kitchen"_s, {{u"hourly_rate"_s, 60}});
        load();
        auto sheet = editSheet(project.id);
        BillingEditor* editor = sheet->billingEditor();
        QCOMPARE(editor->vatNote(), u"Follows the invoice design: 21% VAT"_s);
        // The extras are opened first because the VAT picker must be visible and laid out before a
        // mouse click can hit one of its segments.
        auto* extras = editor->findChild<ExtrasToggle*>();
        extras->setFocus();
        QTest::keyClick(extras, Qt::Key_Space);
        // Takes the editor as a parameter because the test uses it on two sheets: the first one,
        // and the one opened after saving.
        const auto vatPicker = [](BillingEditor* shown) {
            for (QELSegmentedPicker* picker : shown->findChildren<QELSegmentedPicker*>())
                if (picker->accessibleName() == u"VAT"_s)
                    return picker;
            return static_cast<QELSegmentedPicker*>(nullptr);
        };
        QELSegmentedPicker* vat = vatPicker(editor);
        QVERIFY(vat && vat->isVisibleTo(editor));
        QCOMPARE(vat->currentLabel(), u"Design"_s);
        QTRY_VERIFY(vat->segmentRect(1).height() > 1); // laid out since the extras opened
        QTest::mouseClick(vat, Qt::LeftButton, {}, vat->segmentRect(1).center().toPoint());
        QCOMPARE(editor->vatNote(), QString());
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(sheet->result(), int(QDialog::Accepted));
        QCOMPARE(serverProject(project.id).value(u"billing"_s).toObject().value(u"vat_rate"_s),
                 QJsonValue(0));

        load();
        // Assigning the new sheet destroys the old one, so editor and vat point to deleted widgets
        // from here on. The checks below therefore start again from sheet.
        sheet = editSheet(project.id);
        QCOMPARE(sheet->billingEditor()->vatNote(), QString());
        QCOMPARE(vatPicker(sheet->billingEditor())->currentLabel(), u"No VAT"_s);
    }

    // While no design names a rate, a project without a rate of its own (as
    // the earlier release wrote "No VAT" too) shows that it follows the
    // invoice's design, which an invoice in a design at 20 % charges, and not
    // "No VAT"; choosing "No VAT" stores a rate of 0, which no design overrides.
    void vatWithoutADesignRateShowsTheDesign()
    {
        // This billing has a model and a unit price but no vat_rate key, the state that must read
        // as "Design" and not as "No VAT".
        const Project project = StoreFixture::insertProject(
            m_fx.me(), u"Week in Lyon"_s,
            {{u"billing"_s, QJsonObject{{u"model"_s, u"hourly"_s}, {u"unit_price"_s, 80}}}});
        load();
        auto sheet = editSheet(project.id);
        BillingEditor* editor = sheet->billingEditor();
        QELSegmentedPicker* vat = nullptr;
        for (QELSegmentedPicker* picker : editor->findChildren<QELSegmentedPicker*>())
            if (picker->accessibleName() == u"VAT"_s)
                vat = picker;
        QVERIFY(vat);
        QCOMPARE(vat->currentLabel(), u"Design"_s);
        QCOMPARE(editor->vatNote(), u"Follows the invoice design, which names no VAT rate yet"_s);
        // Pins down what index 1 means before it is chosen. The extras toggle is not touched in
        // this test, so the option is set by a call rather than by a click on the picker.
        QCOMPARE(vat->options().at(1).first, u"No VAT"_s);
        vat->chooseOption(1);
        QCOMPARE(vat->currentLabel(), u"No VAT"_s);
        QCOMPARE(editor->vatNote(), QString());
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(sheet->result(), int(QDialog::Accepted));
        QCOMPARE(serverProject(project.id).value(u"billing"_s).toObject().value(u"vat_rate"_s),
                 QJsonValue(0));
    }

    // Clearing the description does not write an empty value: the row keeps "Oak". The name is
    // changed as well, so the save has something to send and the kept description is not just the
    // result of an idle save.
    void emptiedDescriptionStays()
    {
        const Project project =
            StoreFixture::insertProject(m_fx.me(), u"Kitchen"_s, {{u"description"_s, u"Oak"_s}});
        load();
        auto sheet = editSheet(project.id);
        projectSheetsTypeInto(sheet->descriptionField(), QString());
        projectSheetsTypeInto(sheet->nameField(), u"Kitchen 2"_s);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(sheet->result(), int(QDialog::Accepted));
        QCOMPARE(serverProject(project.id).value(u"description"_s).toString(), u"Oak"_s);
    }

    // Archiving changes the status alone. The name typed before it is dropped, so the row still
    // says "Kitchen", and the store takes over the new status without a reload.
    void archiveDropsTheEdits()
    {
        const Project project =
            StoreFixture::insertProject(m_fx.me(), u"Kitchen"_s, {{u"description"_s, u"Oak"_s}});
        load();
        auto sheet = editSheet(project.id);
        projectSheetsTypeInto(sheet->nameField(), u"Renamed"_s);
        sheet->archiveButton()->setFocus();
        QTest::keyClick(sheet->archiveButton(), Qt::Key_Space);
        QTRY_COMPARE(sheet->result(), int(QDialog::Accepted));
        const QJsonObject row = serverProject(project.id);
        QCOMPARE(row.value(u"status"_s).toString(), u"archived"_s);
        QCOMPARE(row.value(u"name"_s).toString(), u"Kitchen"_s);
        QCOMPARE(m_fx.store().account().projects().first().status, ProjectStatus::archived);
    }

    // The project is deleted on the server while the store and the open sheet still have it. The
    // save must then end in an error and not in a quiet success, with the typed name and rate left
    // in place.
    void saveOfAGoneProjectKeepsTheEdits()
    {
        const Project project = StoreFixture::insertProject(m_fx.me(), u"Kitchen"_s);
        load();
        auto sheet = editSheet(project.id);
        HttpTestClient http(StoreFixture::server());
        // Dividing by 100 accepts any 2xx status, for example 200 or 204, since a delete may
        // answer with or without a body.
        QCOMPARE(http.remove(u"projects?id=eq."_s + project.id, m_fx.me()).status / 100, 2);
        projectSheetsTypeInto(sheet->nameField(), u"Renamed"_s);
        projectSheetsTypeInto(moneyField(sheet->billingEditor(), u"Hourly rate (EUR)"_s), u"75"_s);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(!sheet->errorShown().isEmpty());
        QVERIFY(sheet->errorShown().startsWith(u"Update project failed: "_s));
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->nameField()->text(), u"Renamed"_s);
        QCOMPARE(moneyField(sheet->billingEditor(), u"Hourly rate (EUR)"_s)->text(), u"75"_s);
        QVERIFY(sheet->saveButton()->isEnabled());
    }

    // Both sheets are opened while the user is signed in and used after signing out, so the
    // missing session is met at submit time. Each must show the message and keep its input.
    void signedOutKeepsTheInputs()
    {
        const Project project = StoreFixture::insertProject(m_fx.me(), u"Kitchen"_s);
        load();
        auto edited = editSheet(project.id);
        auto created = newSheet();
        awaitTask(m_fx.auth().signOut());

        QTest::keyClicks(created->nameField(), u"Porch"_s);
        QTest::mouseClick(created->createButton(), Qt::LeftButton);
        QTRY_COMPARE(created->errorShown(), u"Not signed in"_s);
        QCOMPARE(created->nameField()->text(), u"Porch"_s);
        QVERIFY(created->createButton()->isEnabled());

        projectSheetsTypeInto(edited->nameField(), u"Renamed"_s);
        QTest::mouseClick(edited->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(edited->errorShown(), u"Not signed in"_s);
        QVERIFY(edited->isVisible());
        QCOMPARE(edited->nameField()->text(), u"Renamed"_s);
        HttpTestClient http(StoreFixture::server());
        // The fixture's session has been signed out, so the rows are read with a fresh sign-in. A
        // single row named "Kitchen" settles both halves: "Porch" was not inserted and the rename
        // was not written.
        const QJsonArray rows = http.get(u"projects?select=name"_s, http.signInUser(m_fx.me().email)).rows();
        QCOMPARE(rows, (QJsonArray{QJsonObject{{u"name"_s, u"Kitchen"_s}}}));
    }

    // --- Pictures

    void sheetPictures_data()
    {
        QTest::addColumn<ColorScheme>("scheme");
        QTest::addColumn<QString>("lang");
        QTest::newRow("light-en") << ColorScheme::light << u"en"_s;
        QTest::newRow("dark-en") << ColorScheme::dark << u"en"_s;
        QTest::newRow("light-nl") << ColorScheme::light << u"nl"_s;
        QTest::newRow("dark-nl") << ColorScheme::dark << u"nl"_s;
    }

    // Renders both sheets for each pair of colour scheme and language. The only check is that a
    // picture was produced; how it looks is not compared with anything.
    void sheetPictures()
    {
        QFETCH(ColorScheme, scheme);
        QFETCH(QString, lang);
        projectSheetsSetLanguage(lang);
        // Has to be a named local: a temporary would end at this line, before the sheets are built
        // and captured.
        const UiTest::SchemeScope look(scheme);
        // Keeps the file names of the four runs apart: dark with nl gives "new-project-dark-nl"
        // and "edit-project-dark-nl".
        const QString suffix = (scheme == ColorScheme::dark ? u"dark-"_s : u"light-"_s) + lang;
        // With a team present the new-project sheet also shows its owner picker, so the picture
        // includes it.
        StoreFixture::insertTeam(m_fx.me(), u"Studio"_s);
        const Project project = StoreFixture::insertProject(
            m_fx.me(), u"Kitchen renovation"_s,
            {{u"description"_s, u"Oak cabinets"_s},
             {u"billing"_s, QJsonObject{{u"model"_s, u"hourly"_s}, {u"unit_price"_s, 85}}}});
        // A design at 21 %: the sheets say that a billing without a rate follows it.
        StoreFixture::insertRow<AnyRow>(
            m_fx.me(), u"invoice_templates"_s,
            QJsonObject{{u"name"_s, u"House style"_s},
                        {u"is_default"_s, true},
                        {u"style"_s, QJsonObject{{u"company"_s, u"Studio Vos"_s}, {u"vat_rate"_s, 21}}}});
        load();

        auto created = newSheet();
        QTest::keyClicks(created->nameField(), u"Bathroom"_s);
        QVERIFY(!Screenshots::save(created.get(), u"new-project-"_s + suffix).isNull());
        auto edited = editSheet(project.id);
        QVERIFY(!Screenshots::save(edited.get(), u"edit-project-"_s + suffix).isNull());
    }

    // Last: the backend goes away for good.
    void failedSaveKeepsTheEdits()
    {
        const Project project =
            StoreFixture::insertProject(m_fx.me(), u"Kitchen"_s, {{u"description"_s, u"Oak"_s}});
        load();
        auto sheet = editSheet(project.id);
        // Stopped only after the project is loaded and the sheet is open, so that the save is the
        // first request of this test to meet a dead server.
        StoreFixture::server().stop();
        projectSheetsTypeInto(sheet->nameField(), u"Renamed"_s);
        projectSheetsTypeInto(sheet->descriptionField(), u"Walnut"_s);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        // Allows 20 seconds instead of the usual five, as a request to an absent server can take
        // longer to give up than a refusal takes to arrive.
        QTRY_VERIFY_WITH_TIMEOUT(!sheet->errorShown().isEmpty(), 20000);
        QVERIFY(sheet->errorShown().startsWith(u"Update project failed: "_s));
        QVERIFY(m_fx.store().lastError()->startsWith(u"Update project failed: "_s));
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->nameField()->text(), u"Renamed"_s);
        QCOMPARE(sheet->descriptionField()->text(), u"Walnut"_s);
        // The store must end up with the old name, so the rest of the application does not show an
        // edit that was never saved; the typed text lives on in the sheet alone.
        QCOMPARE(m_fx.store().account().projects().first().name, u"Kitchen"_s);
        QVERIFY(sheet->saveButton()->isEnabled());
    }
};

// The .moc include that follows is required because the Q_OBJECT class is defined in this source
// file and not in a header.
VORNELO_TEST_MAIN(ProjectSheetsTest)
#include "tst_projectsheets.moc"
