#include "../store/StoreFixture.h"
#include "settings/views/DiagnosticsView.h"
#include "support/Screenshots.h"
#include "support/TestMain.h"
#include "ui/UiTestSupport.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QString shown(QWidget& root, const QString& name)
{
    for (QLabel* label : root.findChildren<QLabel*>()) {
        if (label->accessibleName() == name && label->isVisible())
            return label->text();
    }
    return QString();
}

} // namespace

// The system check over a signed-in user on vornelo-server: the tool, the
// backend and the account as they really are.
class DiagnosticsTest : public QObject
{
    Q_OBJECT

private:
    StoreFixture m_fx;

    std::unique_ptr<DiagnosticsView> openView()
    {
        auto view = std::make_unique<DiagnosticsView>(m_fx.store(), m_fx.auth());
        view->show();
        return view;
    }

private slots:
    void initTestCase() { StoreFixture::startServer(); }

    void init()
    {
        m_fx.reset();
        StoreFixture::insertProject(m_fx.me(), u"Acme"_s);
        awaitTask(m_fx.store().sync().refreshAll(m_fx.auth()));
    }

    void cleanup()
    {
        qunsetenv("CLAUDE_CLI_PATH");
        Loc::shared().setLang(u"en"_s);
    }

    void showsTheRealState_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("binary");
        QTest::newRow("tool found") << u"/bin/true"_s << u"All systems healthy"_s << u"Found"_s;
        QTest::newRow("tool missing")
            << u"/nonexistent/claude"_s << u"1 thing need attention"_s << u"Not found"_s;
    }

    void showsTheRealState()
    {
        QFETCH(QString, tool);
        QFETCH(QString, title);
        QFETCH(QString, binary);
        qputenv("CLAUDE_CLI_PATH", tool.toUtf8());
        auto view = openView();
        QTRY_VERIFY_WITH_TIMEOUT(view->result().has_value() && !view->running(), 20000);
        QCOMPARE(view->bannerTitle(), title);
        QCOMPARE(shown(*view, u"Summary"_s), title);
        QCOMPARE(shown(*view, u"Claude binary"_s), binary);
        QCOMPARE(shown(*view, u"CLI path"_s), tool);
        QCOMPARE(shown(*view, u"Signed-in email"_s), m_fx.me().email);
        QCOMPARE(shown(*view, u"User id"_s), m_fx.me().id);
        QCOMPARE(shown(*view, u"Projects loaded"_s), u"1"_s);
        QCOMPARE(shown(*view, u"Parser smoke test"_s), u"AI is off"_s);
        QVERIFY(shown(*view, u"Backend"_s).endsWith(u" answers"_s));
        QCOMPARE(view->statusRow(u"Backend"_s).second, DiagnosticsView::RowState::ok);
        QCOMPARE(shown(*view, u"Live sync"_s), u"Not connected"_s);
        QVERIFY(shown(*view, u"Version"_s).startsWith(u"Vornelo "_s));
    }

    // Without a chosen tool the sheet names the places of this desktop: one on
    // the search path, else where the tool installs itself.
    void looksForTheToolOnThisDesktop()
    {
        const QByteArray path = qgetenv("PATH");
        const QByteArray home = qgetenv("HOME");
        const auto restore = qScopeGuard([&] {
            qputenv("PATH", path);
            qputenv("HOME", home);
        });
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        qputenv("HOME", QFile::encodeName(folder.filePath(u"home"_s)));
        qputenv("PATH", "/nowhere/bin");
        auto view = openView();
        QTRY_VERIFY_WITH_TIMEOUT(view->result().has_value() && !view->running(), 20000);
        QCOMPARE(shown(*view, u"CLI path"_s), folder.filePath(u"home/.local/bin/claude"_s));
        QCOMPARE(shown(*view, u"Claude binary"_s), u"Not found"_s);

        const QString tool = folder.filePath(u"tools/claude"_s);
        QVERIFY(QDir().mkpath(folder.filePath(u"tools"_s)) && QFile::copy(u"/bin/true"_s, tool));
        qputenv("PATH", QFile::encodeName(folder.filePath(u"tools"_s)) + ":/nowhere/bin");
        view->run();
        QTRY_COMPARE_WITH_TIMEOUT(shown(*view, u"CLI path"_s), tool, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!view->running(), 20000);
        QCOMPARE(shown(*view, u"Claude binary"_s), u"Found"_s);
    }

    // The sheet's window is named in the interface language, and follows a
    // switch while it is open.
    void windowTitleFollowsTheLanguage()
    {
        Loc::shared().setLang(u"nl"_s);
        auto view = openView();
        QCOMPARE(view->windowTitle(), u"Diagnose"_s);
        Loc::shared().setLang(u"en"_s);
        QCOMPARE(view->windowTitle(), u"Diagnostics"_s);
        QCOMPARE(view->accessibleName(), u"Diagnostics"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!view->running(), 20000);
    }

    void pictures_data() { UiTest::addLookRows(); }

    void pictures()
    {
        QFETCH(ColorScheme, scheme);
        QFETCH(QString, language);
        Loc::shared().setLang(language);
        const UiTest::SchemeScope look(scheme);
        qputenv("CLAUDE_CLI_PATH", "/bin/true");
        auto view = openView();
        QTRY_VERIFY_WITH_TIMEOUT(view->result().has_value() && !view->running(), 20000);
        QVERIFY(
            !Screenshots::save(view.get(), u"diagnostics"_s + UiTest::lookSuffix(scheme, language)).isNull());
        Loc::shared().setLang(u"en"_s);
    }

    // Last: the backend goes away for good.
    void backendThatDoesNotAnswerNeedsAttention()
    {
        qputenv("CLAUDE_CLI_PATH", "/bin/true");
        auto view = openView();
        QTRY_VERIFY_WITH_TIMEOUT(view->result().has_value() && !view->running(), 20000);
        StoreFixture::server().stop();
        view->run();
        QTRY_VERIFY_WITH_TIMEOUT(!view->running(), 30000);
        QCOMPARE(view->statusRow(u"Backend"_s).second, DiagnosticsView::RowState::failed);
        QCOMPARE(view->bannerTitle(), u"1 thing need attention"_s);
    }
};

VORNELO_TEST_MAIN(DiagnosticsTest)
#include "tst_diagnostics.moc"
