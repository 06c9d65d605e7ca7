// Return in a field of each sheet, against vornelo-server: it saves, or does
// the sheet's main action, or nothing; it never closes the sheet through its
// Close button and drops what was typed.
#include "ai/AIConsentStore.h"
#include "ai/AIProviderStore.h"
#include "projects/views/EditProjectSheet.h"
#include "settings/views/SettingsView.h"
#include "store/StoreFixture.h"
#include "support/TestMain.h"
#include "teams/views/TeamsView.h"
#include "trips/views/NewTripSheet.h"
#include "trips/views/TripDetailSheet.h"
#include "ui/MoneyField.h"

#include <QLineEdit>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// What a row needs: the sheet over the signed-in user, and what the server
// holds for them afterwards.
struct SheetReturnCase
{
    std::function<std::unique_ptr<QDialog>(StoreFixture&)> open;
    std::function<QString(StoreFixture&)> stored;
};

// `column` of the first of the user's rows in `table` where `key` is `value`, as text.
QString sheetReturnStored(StoreFixture& fx, const QString& table, const QString& column, const QString& key,
                          const QString& value)
{
    const QList<AnyRow> rows = awaitTask(Supabase::shared().select<AnyRow>(
        table, fx.me().token, {{u"select"_s, column}, {key, u"eq."_s + value}}));
    return rows.value(0).json.toObject().value(column).toVariant().toString();
}

QLineEdit* sheetReturnField(QDialog& sheet, const QString& name)
{
    for (QWidget* widget : sheet.findChildren<QWidget*>()) {
        if (widget->accessibleName() != name || !widget->isVisible())
            continue;
        if (auto* money = qobject_cast<MoneyField*>(widget))
            return money->lineEdit();
        if (auto* line = qobject_cast<QLineEdit*>(widget))
            return line;
    }
    return nullptr;
}

} // namespace

class SheetReturnTest : public QObject
{
    Q_OBJECT

private:
    StoreFixture m_fx;
    std::unique_ptr<AIProviderStore> m_ai;

private slots:
    void initTestCase()
    {
        StoreFixture::startServer();
        m_ai = std::make_unique<AIProviderStore>();
    }

    void init()
    {
        m_fx.reset();
        awaitTask(m_fx.store().sync().refreshAll(m_fx.auth()));
    }

    void returnInAFieldNeverDropsTheEdit_data();
    void returnInAFieldNeverDropsTheEdit();
};

void SheetReturnTest::returnInAFieldNeverDropsTheEdit_data()
{
    QTest::addColumn<SheetReturnCase>("sheet");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    // What the server holds afterwards; none where Return does nothing.
    QTest::addColumn<std::optional<QString>>("stored");
    // Whether the sheet's action closes it, as saving a project does.
    QTest::addColumn<bool>("closes");
    const std::optional<QString> nothing;

    AIProviderStore* ai = m_ai.get();
    const auto settings = [ai](StoreFixture& fx) -> std::unique_ptr<QDialog> {
        return std::make_unique<SettingsView>(fx.store(), fx.auth(), *ai, AIConsentStore::shared());
    };
    const auto profile = [](const QString& column) {
        return [column](StoreFixture& fx) {
            return sheetReturnStored(fx, u"profiles"_s, column, u"id"_s, fx.me().id);
        };
    };
    // Settings are saved by "Save changes" only: Return keeps the sheet and what was typed.
    QTest::newRow("settings, display name") << SheetReturnCase{settings, profile(u"display_name"_s)}
                                            << u"Display name"_s << u"Ada Return"_s << nothing << false;
    QTest::newRow("settings, default rate") << SheetReturnCase{settings, profile(u"default_hourly_rate"_s)}
                                            << u"Default hourly rate"_s << u"82.5"_s << nothing << false;

    const auto teams = [](StoreFixture& fx) -> std::unique_ptr<QDialog> {
        auto view = std::make_unique<TeamsView>(fx.store(), fx.auth());
        view->show();
        if (!QTest::qWaitFor([&view] { return !view->loading(); }, 20000))
            return nullptr;
        return view;
    };
    const auto team = [](StoreFixture& fx) {
        return sheetReturnStored(fx, u"teams"_s, u"name"_s, u"name"_s, u"Return Crew"_s);
    };
    // A team is made by Create only.
    QTest::newRow("teams, new team name")
        << SheetReturnCase{teams, team} << u"New team name"_s << u"Return Crew"_s << nothing << false;

    const auto editProject = [](StoreFixture& fx) -> std::unique_ptr<QDialog> {
        const Project project = StoreFixture::insertProject(fx.me(), u"Harbour"_s);
        awaitTask(fx.store().sync().refreshAll(fx.auth()));
        return std::make_unique<EditProjectSheet>(project, fx.store(), fx.auth());
    };
    const auto project = [](StoreFixture& fx) {
        return sheetReturnStored(fx, u"projects"_s, u"name"_s, u"name"_s, u"Harbour Quay"_s);
    };
    QTest::newRow("edit project, name") << SheetReturnCase{editProject, project} << u"Name"_s
                                        << u"Harbour Quay"_s << std::optional(u"Harbour Quay"_s) << true;

    // A trip's sheet saves its texts on Return.
    const auto tripDetail = [](StoreFixture& fx) -> std::unique_ptr<QDialog> {
        const Trip trip = StoreFixture::insertRow<Trip>(fx.me(), u"trips"_s,
                                                        {{u"started_at"_s, u"2026-10-26T08:00:00Z"_s},
                                                         {u"ended_at"_s, u"2026-10-26T08:30:00Z"_s},
                                                         {u"mode"_s, u"car"_s},
                                                         {u"kind"_s, u"business"_s}});
        awaitTask(fx.store().sync().refreshAll(fx.auth()));
        return std::make_unique<TripDetailSheet>(fx.store(), fx.auth(), trip.id);
    };
    const auto tripPurpose = [](StoreFixture& fx) {
        return sheetReturnStored(fx, u"trips"_s, u"purpose"_s, u"purpose"_s, u"Site visit"_s);
    };
    QTest::newRow("trip, purpose") << SheetReturnCase{tripDetail, tripPurpose} << u"Purpose"_s
                                   << u"Site visit"_s << std::optional(u"Site visit"_s) << false;

    // A new trip is saved by its button only: Return writes nothing and keeps what was typed.
    const auto newTrip = [](StoreFixture& fx) -> std::unique_ptr<QDialog> {
        return std::make_unique<NewTripSheet>(fx.store(), fx.auth(), std::nullopt, std::nullopt);
    };
    const auto anyTrip = [](StoreFixture& fx) {
        return sheetReturnStored(fx, u"trips"_s, u"id"_s, u"user_id"_s, fx.me().id);
    };
    QTest::newRow("new trip, purpose")
        << SheetReturnCase{newTrip, anyTrip} << u"Purpose"_s << u"Site visit"_s << nothing << false;
}

void SheetReturnTest::returnInAFieldNeverDropsTheEdit()
{
    QFETCH(SheetReturnCase, sheet);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(std::optional<QString>, stored);
    QFETCH(bool, closes);

    std::unique_ptr<QDialog> view = sheet.open(m_fx);
    QVERIFY(view);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    QLineEdit* edit = sheetReturnField(*view, field);
    QVERIFY2(edit, qPrintable(field));
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, typed);
    QTest::keyClick(edit, Qt::Key_Return);

    if (stored) {
        QTRY_COMPARE_WITH_TIMEOUT(sheet.stored(m_fx), *stored, 20000);
    } else {
        // Where Return does nothing, nothing is written and the typed text is still there to be saved.
        QTest::qWait(300);
        QVERIFY(sheet.stored(m_fx) != typed);
        QCOMPARE(edit->text(), typed);
    }
    QCOMPARE(view->isVisible(), !closes);
}

VORNELO_TEST_MAIN(SheetReturnTest)
#include "tst_sheetreturn.moc"
