#include "accounts/views/AuthBackdrop.h"
#include "accounts/views/RiseIn.h"
#include "ai/AIProviderStore.h"
#include "ai/AiTestSupport.h"
#include "ai/ClaudeBridge.h"
#include "ai/ConsentFixture.h"
#include "brief/BriefSession.h"
#include "brief/views/ProjectBriefView.h"
#include "support/Screenshots.h"
#include "support/SteppedAnimations.h"
#include "support/TestMain.h"
#include "support/TestServer.h"
#include "text/Loc.h"
#include "ui/BrandLoader.h"
#include "ui/Tag.h"
#include "ui/UiTestSupport.h"

#include <QAbstractAnimation>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString draft =
    uR"({"intent":"create_projects","projects":[)"
    uR"({"name":"Website","hourly_rate":85.9,"description":"For Ada","tasks":[)"
    uR"({"title":"Wireframes","priority":"high","due_date":"2026-12-18","minutes":90.5},{"title":"Copy"}]},)"
    uR"({"name":"Logo"}]})"_s;

QByteArray briefViewToolAnswer(const QString& intent)
{
    const QJsonObject envelope{{u"type"_s, u"result"_s},
                               {u"subtype"_s, u"success"_s},
                               {u"is_error"_s, false},
                               {u"result"_s, u"Done."_s},
                               {u"structured_output"_s, QJsonDocument::fromJson(intent.toUtf8()).object()}};
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}

} // namespace

// The sheet driven by keyboard and mouse, drafting through the fake claude
// tool; the store's side of the hand-off is recorded.
class BriefViewTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        qunsetenv("CLAUDE_CLI_PATH");
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        qputenv("SUPABASE_URL", m_server.url().toString().toUtf8());
        qputenv("SUPABASE_ANON_KEY", m_server.anonKey().toUtf8());
        m_session = AiTest::signedInSession(u"briefview"_s);
        m_providers = std::make_unique<AIProviderStore>();
        m_providers->setProvider(AIProvider::cliOnly);
        m_providers->setCliPathOverride(AiTest::FakeClaude::path());
        m_consent = std::make_unique<AIConsentStore>(m_profiles.onboarding(), AIConsentStore::signedInUser,
                                                     m_question.presenter());
        m_bridge = std::make_unique<ClaudeBridge>(*m_consent, *m_providers, ClaudeBridge::Limits{5});
    }

    void cleanupTestCase() { AuthStore::setCurrent(nullptr); }

    void typeDraftAndCreate()
    {
        m_tool.answer(briefViewToolAnswer(draft));
        int applied = 0;
        AIParseResult received;
        ProjectBriefView sheet(makeSession(applied, &received), *m_consent);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        auto* editor = sheet.findChild<QPlainTextEdit*>();
        QPushButton* draftButton = button(sheet, u"Draft project"_s);
        editor->setFocus();
        QTest::keyClicks(editor, u"123456789"_s);
        QVERIFY(!draftButton->isEnabled());
        QTest::keyClicks(editor, u"0"_s);
        QVERIFY(draftButton->isEnabled());

        QTest::mouseClick(draftButton, Qt::LeftButton);
        QTRY_VERIFY(sheet.session().parsed().has_value());
        QCOMPARE(draftButton->text(), u"Draft again"_s);
        // Every value the creation writes is shown, and can be changed or removed.
        QStringList tags;
        for (auto* tag : sheet.findChildren<Tag*>())
            tags << tag->label();
        QVERIFY(tags.join(u'|').contains(u"HIGH"_s));
        QTRY_VERIFY(briefViewNamed<QLineEdit>(sheet, u"Hourly rate of Website"_s));
        QLineEdit* rate = briefViewNamed<QLineEdit>(sheet, u"Hourly rate of Website"_s);
        QCOMPARE(rate->text(), u"85.9"_s);
        QLineEdit* minutes = briefViewNamed<QLineEdit>(sheet, u"Minutes of Wireframes"_s);
        QVERIFY(minutes);
        QCOMPARE(minutes->text(), u"90.5"_s);
        rate->setFocus();
        rate->selectAll();
        QTest::keyClicks(rate, u"95"_s);
        QTest::keyClick(rate, Qt::Key_Return);
        QTRY_COMPARE(sheet.session().parsed()->projects->first().hourly_rate, std::optional(95.0));
        // The field kept the keyboard through the redraw.
        const auto rateHasFocus = [&sheet] {
            QLineEdit* field = briefViewNamed<QLineEdit>(sheet, u"Hourly rate of Website"_s);
            return field && field->hasFocus();
        };
        QTRY_VERIFY(rateHasFocus());
        QTRY_VERIFY(briefViewNamed<QLineEdit>(sheet, u"Minutes of Wireframes"_s));
        minutes = briefViewNamed<QLineEdit>(sheet, u"Minutes of Wireframes"_s);
        minutes->setFocus();
        minutes->selectAll();
        QTest::keyClick(minutes, Qt::Key_Backspace);
        QTest::keyClick(minutes, Qt::Key_Tab);
        QTRY_VERIFY(!briefViewNamed<QLineEdit>(sheet, u"Minutes of Wireframes"_s));
        QTRY_VERIFY(briefViewNamed<QPushButton>(sheet, u"Remove Logo"_s));
        QTest::mouseClick(briefViewNamed<QPushButton>(sheet, u"Remove Logo"_s), Qt::LeftButton);
        QTRY_COMPARE(sheet.session().parsed()->projects->size(), 1);
        QTRY_VERIFY(briefViewNamed<QPushButton>(sheet, u"Remove the description of Website"_s));
        QTest::mouseClick(briefViewNamed<QPushButton>(sheet, u"Remove the description of Website"_s),
                          Qt::LeftButton);
        QTRY_VERIFY(!sheet.session().parsed()->projects->first().description);

        QPushButton* create = button(sheet, u"Create project and tasks"_s);
        QVERIFY(create->isEnabled());
        QVERIFY(draftButton->icon().isNull());
        QVERIFY(create->icon().isNull());
        QTest::mouseClick(create, Qt::LeftButton);
        QVERIFY(!button(sheet, u"Create project and tasks"_s)->isEnabled());
        // A spinner turns in the button until the sheet closes.
        QVERIFY(!button(sheet, u"Create project and tasks"_s)->icon().isNull());
        QTRY_VERIFY_WITH_TIMEOUT(!sheet.isVisible(), 4000);
        QCOMPARE(applied, 1);
        QCOMPARE(sheet.result(), int(QDialog::Accepted));
        // The answer as reviewed went to the store.
        QCOMPARE(received.projects->size(), 1);
        QCOMPARE(received.projects->first().hourly_rate, std::optional(95.0));
        QVERIFY(!received.projects->first().description);
        QVERIFY(!received.projects->first().tasks->first().minutes);
        QCOMPARE(received.projects->first().tasks->size(), 2);
    }

    // The sheet's ground is the moving backdrop; the hero badge and the cards
    // rise into place once it is shown, and the effects go when they are in.
    void heroAndCardsRiseIn()
    {
        int applied = 0;
        ProjectBriefView sheet(makeSession(applied), *m_consent);
        QVERIFY(sheet.findChild<AuthBackdrop*>());
        QCOMPARE(risingEffects(sheet).size(), 2);
        for (RiseEffect* rise : risingEffects(sheet))
            QCOMPARE(rise->progress(), 0.0);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QTRY_VERIFY(risingEffects(sheet).isEmpty());
        // The hero is the painted badge, not a glyph.
        for (auto* label : sheet.findChildren<QLabel*>())
            QVERIFY(label->text() != u"✦"_s);
    }

    void inputBoxFadesInWithoutFlash_data()
    {
        QTest::addColumn<ColorScheme>("scheme");
        QTest::newRow("light") << ColorScheme::light;
        QTest::newRow("dark") << ColorScheme::dark;
    }

    // While the cards rise in, the input box shows a blend of the ground
    // behind it and its own colour, never a colour darker than both.
    void inputBoxFadesInWithoutFlash()
    {
        QFETCH(ColorScheme, scheme);
        const UiTest::SchemeScope look(scheme);
        SteppedAnimations time;
        int applied = 0;
        ProjectBriefView sheet(makeSession(applied), *m_consent);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        const auto* editor = sheet.findChild<QPlainTextEdit*>();
        const QPoint middle = editor->mapTo(&sheet, editor->rect().center());
        const QPoint beside(6, middle.y());
        const QColor ground = sheet.grab().toImage().pixelColor(beside);
        // The cards start rising once their delay has passed on the clock.
        const auto allRising = [&sheet] {
            const QList<RiseEffect*> effects = risingEffects(sheet);
            return std::all_of(effects.cbegin(), effects.cend(), [](const RiseEffect* effect) {
                const auto* rise = effect->findChild<QAbstractAnimation*>();
                return rise && rise->state() == QAbstractAnimation::Running;
            });
        };
        QTRY_VERIFY(allRising());
        QList<QColor> rising;
        for (const int ms : {40, 120, 240, 400}) {
            time.step(ms - time.elapsed());
            rising.append(sheet.grab().toImage().pixelColor(middle));
        }
        time.step(1000);
        QTRY_VERIFY(risingEffects(sheet).isEmpty());
        const QColor own = sheet.grab().toImage().pixelColor(middle);
        for (const QColor& shown : rising) {
            const int floor = std::min(own.lightness(), ground.lightness()) - 8;
            QVERIFY2(shown.lightness() >= floor,
                     qPrintable(u"%1 between %2 and %3"_s.arg(shown.name(), ground.name(), own.name())));
        }
    }

    void failedDraftShowsItsText()
    {
        m_tool.answer("Sorry, no JSON today");
        int applied = 0;
        ProjectBriefView sheet(makeSession(applied), *m_consent);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        auto* editor = sheet.findChild<QPlainTextEdit*>();
        QTest::keyClicks(editor, u"A brief long enough"_s);
        QTest::mouseClick(button(sheet, u"Draft project"_s), Qt::LeftButton);
        QLabel* error = nullptr;
        for (auto* label : sheet.findChildren<QLabel*>())
            if (label->accessibleName() == u"Error"_s)
                error = label;
        QTRY_VERIFY(error->isVisible());
        QVERIFY2(error->text().contains(u"Bad JSON from Claude"_s), qPrintable(error->text()));
        QCOMPARE(editor->toPlainText(), u"A brief long enough"_s);
        QCOMPARE(applied, 0);
    }

    // Names, titles and error texts from the AI are shown as written, never as markup.
    void outsideTextShowsAsPlainText()
    {
        const QString marked = uR"({"intent":"create_projects","projects":[)"
                               uR"({"name":"<b>Website</b>","tasks":[{"title":"<a href='x'>Copy</a>"}]}]})"_s;
        m_tool.answer(briefViewToolAnswer(marked));
        int applied = 0;
        ProjectBriefView sheet(makeSession(applied), *m_consent);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QTest::keyClicks(sheet.findChild<QPlainTextEdit*>(), u"A brief long enough"_s);
        QTest::mouseClick(button(sheet, u"Draft project"_s), Qt::LeftButton);
        QTRY_VERIFY(sheet.session().parsed().has_value());
        QStringList shown;
        for (auto* label : sheet.findChildren<QLabel*>()) {
            if (label->text().contains(u'<')) {
                shown << label->text();
                QCOMPARE(label->textFormat(), Qt::PlainText);
            }
        }
        QCOMPARE(shown.size(), 2);

        m_tool.answer("<b>Sorry</b>, no JSON today");
        QTest::mouseClick(button(sheet, u"Draft again"_s), Qt::LeftButton);
        QLabel* error = nullptr;
        for (auto* label : sheet.findChildren<QLabel*>())
            if (label->accessibleName() == u"Error"_s)
                error = label;
        QTRY_VERIFY(error->isVisible());
        QVERIFY2(error->text().contains(u"<b>Sorry</b>"_s), qPrintable(error->text()));
        QCOMPARE(error->textFormat(), Qt::PlainText);
    }

    void screenshots_data()
    {
        QTest::addColumn<ColorScheme>("scheme");
        QTest::addColumn<QString>("lang");
        QTest::newRow("light-en") << ColorScheme::light << u"en"_s;
        QTest::newRow("dark-en") << ColorScheme::dark << u"en"_s;
        QTest::newRow("light-nl") << ColorScheme::light << u"nl"_s;
        QTest::newRow("dark-nl") << ColorScheme::dark << u"nl"_s;
    }

    void screenshots()
    {
        QFETCH(ColorScheme, scheme);
        QFETCH(QString, lang);
        const UiTest::SchemeScope look(scheme);
        Loc::shared().setLang(lang);
        const auto english = qScopeGuard([] { Loc::shared().setLang(u"en"_s); });
        m_tool.answer(briefViewToolAnswer(draft));
        int applied = 0;
        ProjectBriefView sheet(makeSession(applied), *m_consent);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QTest::keyClicks(sheet.findChild<QPlainTextEdit*>(), u"Call with Ada: a website and a logo."_s);
        QTest::mouseClick(button(sheet, u"Draft project"_s), Qt::LeftButton);
        QTRY_VERIFY(sheet.session().parsed().has_value());
        // Once the hero and the cards have risen in.
        QTRY_VERIFY(risingEffects(sheet).isEmpty() && Screenshots::laidOut(&sheet));
        QVERIFY(!Screenshots::save(&sheet, u"project-brief-"_s + QString::fromLatin1(QTest::currentDataTag()))
                     .isNull());
        // The review of the draft, scrolled into view.
        QScrollArea* scroll = sheet.findChild<QScrollArea*>();
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QVERIFY(!Screenshots::save(&sheet,
                                   u"project-brief-review-"_s + QString::fromLatin1(QTest::currentDataTag()))
                     .isNull());
    }

private:
    BriefSession* makeSession(int& applied, AIParseResult* received = nullptr)
    {
        return new BriefSession(
            *m_consent, *m_bridge, [] { return QStringList(); },
            [&applied, received](AIParseResult answer) -> QCoro::Task<BriefOutcome> {
                ++applied;
                if (received)
                    *received = std::move(answer);
                co_return BriefOutcome{u"Created: 2 projects, 2 tasks."_s, true, false};
            },
            []() -> QCoro::Task<void> { co_return; });
    }

    template <typename Widget>
    static Widget* briefViewNamed(QWidget& sheet, const QString& name)
    {
        for (auto* widget : sheet.findChildren<Widget*>()) {
            if (widget->accessibleName() == name && widget->isVisibleTo(&sheet))
                return widget;
        }
        return nullptr;
    }

    static QList<RiseEffect*> risingEffects(QWidget& sheet)
    {
        QList<RiseEffect*> effects;
        for (QWidget* widget : sheet.findChildren<QWidget*>())
            if (auto* rise = qobject_cast<RiseEffect*>(widget->graphicsEffect()))
                effects.append(rise);
        return effects;
    }

    static QPushButton* button(QWidget& sheet, const QString& name)
    {
        for (auto* b : sheet.findChildren<QPushButton*>())
            if (!(b->testAttribute(Qt::WA_WState_ExplicitShowHide) && b->isHidden()) &&
                (b->accessibleName() == name || b->text() == name))
                return b;
        qFatal("no button %s", qPrintable(name));
    }

    TestServer m_server;
    AiTest::PrivateDefaults m_defaults;
    AiTest::FakeClaude m_tool;
    std::unique_ptr<AuthStore> m_session;
    FakeProfiles m_profiles;
    FakeQuestion m_question;
    std::unique_ptr<AIConsentStore> m_consent;
    std::unique_ptr<AIProviderStore> m_providers;
    std::unique_ptr<ClaudeBridge> m_bridge;
};

VORNELO_TEST_MAIN(BriefViewTest)
#include "tst_briefview.moc"
