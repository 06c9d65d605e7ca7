/*
 * Runs the screens for choosing an invoice design against a local test server, a fake AI command
 * line tool and the built web program. Rows put on the server are loaded into the account's store,
 * and the widgets built on that store are then clicked, typed into and dropped on as a user would.
 * Process-wide settings are made once before the tests, while the store and the fake tool are
 * reset for each run. A test therefore sets its rows and the tool's answer before the action that
 * uses them. Much of the work ends asynchronously, so the checks after such an action poll with a
 * time limit.
 */
#include "ai/AIConsentStore.h"
#include "ai/AIProviderStore.h"
#include "ai/AiTestSupport.h"
#include "backend/Supabase.h"
#include "composer/views/BrandCard.h"
#include "composer/views/ComposerView.h"
#include "composer/views/InvoiceWindow.h"
#include "design/HandMadePdf.h"
#include "design/PdfReader.h"
#include "design/TestSite.h"
#include "design/views/BrandForm.h"
#include "design/views/BrandWizardPane.h"
#include "design/views/BrandWizardSheet.h"
#include "design/views/CurrentStyleCard.h"
#include "design/views/DesignPreviewPanel.h"
#include "design/views/DesignProgressView.h"
#include "design/views/InvoiceInspectorSheet.h"
#include "design/views/PdfDropTarget.h"
#include "design/views/RouteTile.h"
#include "design/views/TemplateManagementList.h"
#include "design/views/TemplateThumbnail.h"
#include "design/views/UploadPane.h"
#include "design/views/WebsitePane.h"
#include "invoices/views/InvoiceRendering.h"
#include "platform/webprogram/WebProgram.h"
#include "store/StoreFixture.h"
#include "support/Await.h"
#include "support/Screenshots.h"
#include "support/TestMain.h"
#include "ui/PillButton.h"
#include "ui/UiTestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <memory>
#include <signal.h>

using namespace Qt::StringLiterals;

namespace {

// Builds one row for the invoice_templates table. The name goes in after the extra columns, so it
// replaces a "name" that the extra columns may hold.
QJsonObject designHubTemplateRow(const QString& name, const QJsonObject& extra = {})
{
    QJsonObject row = extra;
    row.insert(u"name"_s, name);
    return row;
}

// What the fake claude tool prints for a model's answer.
QByteArray designHubToolAnswer(const QString& modelText)
{
    // The model's text goes in as a string, not as nested JSON, so its quotes are escaped: the
    // answer {} becomes "result":"{}". Whoever reads the envelope has to parse that string a
    // second time.
    const QJsonObject envelope{{u"type"_s, u"result"_s}, {u"is_error"_s, false}, {u"result"_s, modelText}};
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}

// A template as the AI designer might write it, with a script that must not survive.
const QString designedTemplate = u"<!doctype html><html><head><style>h1 { color: #C04000; }</style>"
                                 u"<script>alert(1)</script></head><body><main><h1>{{company}}</h1>"
                                 u"<table><tbody>{{line_rows_html}}</tbody></table><p>{{grand}}</p>"
                                 u"</main></body></html>"_s;

// An invoice of Zonneveld Ontwerp as the renderer prints it.
QByteArray oldInvoice()
{
    // The figures agree with each other: 6 hours at 90 make 540, and the VAT of 113.4 is 21% of
    // that. The upload test later looks for this IBAN in the design, so changing it here means
    // changing it there.
    InvoiceRenderInputs inputs;
    DraftLine line;
    line.title = u"Logo en beeldmerk"_s;
    line.hours = 6;
    line.rate = 90;
    line.unit = u"uur"_s;
    line.amount = 540;
    inputs.draft.projectName = u"Nieuwe huisstijl"_s;
    // Times are given in UTC, so the instants are the same whatever time zone the machine runs in.
    inputs.draft.from = QDateTime(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc());
    inputs.draft.to = QDateTime(QDate(2026, 3, 31), QTime(17, 0), QTimeZone::utc());
    inputs.draft.currency = u"EUR"_s;
    inputs.draft.lines.append(line);
    InvoiceStyle style;
    style.company = u"Zonneveld Ontwerp"_s;
    style.iban = u"NL02RABO0123456789"_s;
    style.accent_hex = u"#C04000"_s;
    inputs.style = style;
    inputs.brand.palette.accent = u"#C04000"_s;
    inputs.layout = InvoiceLayout::lightMinimalAccent;
    inputs.metadata.number = u"2026-031"_s;
    inputs.metadata.issued = QDateTime(QDate(2026, 4, 2), QTime(10, 0), QTimeZone::utc());
    inputs.metadata.clientName = u"Bakkerij de Klant"_s;
    inputs.metadata.vatAmount = 113.4;
    // A failed print comes back as empty bytes, which a caller can test for before it writes them
    // to a file.
    return awaitTask(InvoiceRendering::htmlPDF(inputs)).value_or(QByteArray());
}

// Plays a drag of files onto a widget. The enter event comes first because in Qt a target that has
// not accepted it gets no drop. Both events are sent, not posted: they point at the local mime
// data, which is gone once this function returns.
void drop(QWidget* target, const QList<QUrl>& urls)
{
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent dropped(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &dropped);
}

// The menu entry of a button's menu, after the menu was filled as on opening.
QAction* menuEntry(QPushButton* button, const QString& text)
{
    // The signal is raised without opening the menu, so no popup takes over the input of the test.
    // The button must have a menu, since the pointer is used unchecked.
    emit button->menu()->aboutToShow();
    for (QAction* action : button->menu()->actions()) {
        // The whole text has to match, including case and a closing ellipsis. A text that is not
        // in the menu gives nullptr.
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace

// Qt Test runs the private slots on one object, so the members below live through the whole run.
// What a test leaves in them reaches the next one unless init() clears it.
class DesignHubTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once, before the first test. The server must be running before init()
    // resets the fixture that works with it.
    void initTestCase()
    {
        StoreFixture::startServer();
        // Picked PDFs are read, and invoices printed, by the built web program. The render
        // process is given it as the application gives it: it keeps printing with it while a
        // test below swaps the web program for one that never answers (a print left over from
        // an earlier test, restarting the process then, would wait a minute on that one).
        WebProgram::setPath(qEnvironmentVariable("VORNELO_WEB"));
        InvoiceRendering::setRenderProgram(WebProgram::path());
        // Together with the path override below, this sends the AI requests to the fake command
        // line tool, whose answer each test can set.
        AIProviderStore::shared().setProvider(AIProvider::cliOnly);
        AIProviderStore::shared().setCliPathOverride(AiTest::FakeClaude::path());
        // Consent is granted at once by a coroutine, so a test that starts the AI does not have to
        // answer a question first.
        AIConsentStore::shared().setPresenter(
            [](QPointer<QObject>) -> QCoro::Task<AIConsentChoice> { co_return AIConsentChoice::allow; });
    }
    // Runs before each test and again before each data row, so a row does not see the templates of
    // the row before it.
    void init()
    {
        m_fx.reset();
        m_tool.reset();
        // The current sign-in is set after the reset, so that it is the one belonging to the fresh
        // fixture.
        AuthStore::setCurrent(&m_fx.auth());
    }

    void hubTakesTheInvoiceWindowWhileThereIsNoTemplate();
    // Qt Test pairs a slot with the one of the same name ending in _data, which fills the table of
    // rows to run it with. Renaming one of them means renaming both.
    void hubFollowsTheStoredTemplates_data();
    void hubFollowsTheStoredTemplates();
    void sheetOpensFromTheHeaderAndTheBrandCard();
    void uploadPaneTakesOnlyADroppedPDF();
    void aPdfThatGivesNothingSaysWhyAtTheTop_data();
    void aPdfThatGivesNothingSaysWhyAtTheTop();
    void websitePaneScansOnlyATypedDomain();
    void uploadRouteEndsInASavedTemplate();
    void websiteRouteScansALocalSite();
    void websiteRouteShowsTheFormWhenADesignArrivesForAnEmptyPage();
    void closingTheWebsitePaneStopsItsPicture();
    void screenshots_data() { UiTest::addSchemeRows(); }
    void screenshots();

private:
    // Adds the rows to those the server already holds and then loads the account's store from it.
    // Calling it twice therefore adds up: one row and then four more give five.
    void insertTemplates(const QJsonArray& rows)
    {
        // An empty list sends no insert but still refreshes the store, which lets a data row ask
        // for no templates at all.
        if (!rows.isEmpty())
            StoreFixture::insertRows<AnyRow>(m_fx.me(), u"invoice_templates"_s, rows);
        awaitTask(m_fx.store().account().loadInvoiceTemplates(m_fx.auth()));
    }

    // The saved templates as the server holds them.
    QList<InvoiceTemplate> storedTemplates()
    {
        // Asks the server itself and not the account's store, so a template found here has really
        // been saved and is not just held in memory.
        return awaitTask(Supabase::shared().select<InvoiceTemplate>(u"invoice_templates"_s, m_fx.me().token,
                                                                    {{u"select"_s, u"*"_s}}));
    }

    // Prepares both things the fake tool gives back: a template file, whose path it learns from
    // the environment, and the brand data as its printed answer. Call it before the scan or drop
    // that starts the AI, because a process takes over the environment as it is when it starts.
    void answerAs(const QString& brandJSON)
    {
        // The file is closed, and so fully written, when this local object goes at the end of the
        // function. A later call overwrites the same file.
        QFile file(m_folder.filePath(u"template.html"_s));
        file.open(QIODevice::WriteOnly);
        file.write(designedTemplate.toUtf8());
        qputenv("FAKE_CLAUDE_WRITE", file.fileName().toUtf8());
        m_tool.answer(designHubToolAnswer(brandJSON));
    }

    // Holds the signed-in user and the store that the widgets are built on. It has to outlive
    // them, which it does because the tests keep their widgets local.
    StoreFixture m_fx;
    AiTest::FakeClaude m_tool;
    // Kept for the whole run and removed with the object. Files of earlier tests stay in it, and
    // opening one for writing empties it first.
    QTemporaryDir m_folder;
};

// Starts with an empty account, tries both ways into a route and back, and ends by adding a
// template, which is what makes the window leave the hub.
void DesignHubTest::hubTakesTheInvoiceWindowWhileThereIsNoTemplate()
{
    InvoiceWindow window(m_fx.store(), m_fx.auth(), nullptr, false);
    window.show();
    // isVisible() is true only when the parents are shown as well, so the window has to be on
    // screen before the checks below mean something.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    BrandWizardPane* hub = window.designHub();
    QVERIFY(hub && hub->isVisible());
    QVERIFY(!window.composerTab()->isVisible());
    QVERIFY(!window.templatesButton()->isVisible());

    // This heading belongs to an account without templates; hubFollowsTheStoredTemplates() expects
    // another one as soon as there is a template.
    QCOMPARE(hub->heroTitle()->text(), u"Hoe moeten je facturen eruitzien?"_s);
    QCOMPARE(hub->counter()->label()->text(), u"0 van 5 templates gebruikt"_s);
    QVERIFY(!hub->counter()->atLimit());
    QVERIFY(!hub->currentCard()->isVisible());
    QVERIFY(hub->tilesRow()->isVisible());
    QVERIFY(!hub->manageTemplatesList()->isVisible());
    QCOMPARE(hub->uploadTile()->badgeText(), u"AANBEVOLEN"_s);
    QCOMPARE(hub->websiteTile()->badgeText(), u"AI"_s);
    QCOMPARE(hub->uploadTile()->footerText(), u"Begin"_s);
    QVERIFY(!hub->uploadTile()->isCurrent() && !hub->websiteTile()->isCurrent());

    // A click on a tile shows its route under the back bar; going back drops the pane.
    QTest::mouseClick(hub->uploadTile(), Qt::LeftButton);
    QCOMPARE(hub->step(), BrandWizardPane::Step::upload);
    // A guarded pointer turns null when its widget is deleted. That is how the test sees below
    // that the pane is really gone and not merely hidden.
    QPointer<QWidget> upload = hub->routePane();
    QVERIFY(qobject_cast<UploadPane*>(upload));
    QVERIFY(upload->isVisible());
    QVERIFY(hub->backButton()->isVisible());
    QTest::mouseClick(hub->backButton(), Qt::LeftButton);
    QCOMPARE(hub->step(), BrandWizardPane::Step::pick);
    // Polled because the deletion may need a turn of the event loop after the click.
    QTRY_VERIFY(!upload);
    QVERIFY(!hub->backButton()->isVisible());

    // The tiles work from the keyboard too.
    hub->websiteTile()->setFocus();
    QTest::keyClick(hub->websiteTile(), Qt::Key_Space);
    QCOMPARE(hub->step(), BrandWizardPane::Step::website);
    QVERIFY(qobject_cast<WebsitePane*>(hub->routePane()));

    // The first template gives the window its tabs back.
    insertTemplates({designHubTemplateRow(u"House style"_s)});
    // Nothing is told to the window directly: it has to notice the change in the store by itself
    // and drop the hub.
    QTRY_VERIFY(!window.designHub());
    QVERIFY(window.composerTab()->isVisible());
    QVERIFY(window.templatesButton()->isVisible());
}

// Each row gives the stored templates and what the hub should show for them. The rows differ in
// where a template came from, whether it has a style and how close the count is to five.
void DesignHubTest::hubFollowsTheStoredTemplates_data()
{
    QTest::addColumn<QJsonArray>("rows");
    QTest::addColumn<QString>("counter");
    QTest::addColumn<QString>("card");    // the card's label row; empty: no card
    QTest::addColumn<QString>("name");    // the card's name
    QTest::addColumn<QString>("current"); // the current tile's title; empty: none
    QTest::addColumn<bool>("atLimit");

    const QJsonObject studio{{u"company"_s, u"Studio Vos"_s}, {u"accent_hex"_s, u"#2F6FDE"_s}};
    // A filled source_path marks a template made from a PDF. The card is expected to show the
    // company of the style, "Studio Vos", and not the row's name, "Old invoice".
    QTest::newRow("uploaded") << QJsonArray{designHubTemplateRow(u"Old invoice"_s,
                                                                 {{u"source_path"_s, u"u/old.pdf"_s},
                                                                  {u"is_default"_s, true},
                                                                  {u"style"_s, studio}})}
                              << u"1 van 5 templates gebruikt"_s << u"HUIDIGE STIJL \u00B7 PDF UPLOAD"_s
                              << u"Studio Vos"_s << u"Upload je factuur"_s << false;
    // An empty source_path counts like a missing one, so the card names the website route. Without
    // a style there is no company, and the card falls back to the row's name.
    QTest::newRow("empty source, no style")
        << QJsonArray{designHubTemplateRow(u"Plain"_s, {{u"source_path"_s, u""_s}})}
        << u"1 van 5 templates gebruikt"_s << u"HUIDIGE STIJL \u00B7 WEBSITE SCAN"_s << u"Plain"_s
        << u"Scan je website"_s << false;
    QJsonArray four;
    for (int i = 1; i <= 4; ++i)
        four.append(designHubTemplateRow(u"T%1"_s.arg(i)));
    // A copy, so adding the fifth row leaves the list of four as it is. The two lists lie on
    // either side of the limit: four is below it, five has reached it.
    QJsonArray five = four;
    five.append(designHubTemplateRow(u"T5"_s));
    // The empty name tells the test not to check which of the templates the card shows.
    QTest::newRow("four") << four << u"4 van 5 templates gebruikt"_s << u"HUIDIGE STIJL \u00B7 WEBSITE SCAN"_s
                          << QString() << u"Scan je website"_s << false;
    QTest::newRow("five") << five << u"5 van 5 templates gebruikt"_s << u"HUIDIGE STIJL \u00B7 WEBSITE SCAN"_s
                          << QString() << u"Scan je website"_s << true;
}

void DesignHubTest::hubFollowsTheStoredTemplates()
{
    QFETCH(QJsonArray, rows);
    QFETCH(QString, counter);
    QFETCH(QString, card);
    QFETCH(QString, name);
    QFETCH(QString, current);
    QFETCH(bool, atLimit);
    // The rows are in the store before the hub is built, so this checks how the hub starts; the
    // deletion at the end checks how it follows a change.
    insertTemplates(rows);
    BrandWizardPane hub(m_fx.store(), m_fx.auth());
    hub.resize(1000, 900);
    hub.show();
    QVERIFY(QTest::qWaitForWindowExposed(&hub));

    QCOMPARE(hub.heroTitle()->text(), u"Pas je factuurontwerp aan"_s);
    QCOMPARE(hub.counter()->label()->text(), counter);
    QCOMPARE(hub.counter()->atLimit(), atLimit);
    QCOMPARE(hub.currentCard()->routeLabel()->text(), card);
    // An empty expectation means unchecked here, not that the label should be empty.
    if (!name.isEmpty())
        QCOMPARE(hub.currentCard()->nameLabel()->text(), name);
    // Compares two yes-or-no values, so a tile wrongly marked as current fails as well. With "Scan
    // je website" expected, the upload tile must answer false and the website tile true.
    QCOMPARE(hub.uploadTile()->isCurrent(), current == hub.uploadTile()->accessibleName());
    QCOMPARE(hub.websiteTile()->isCurrent(), current == hub.websiteTile()->accessibleName());
    // At the maximum the tiles give way to the list to delete templates from.
    QCOMPARE(hub.tilesRow()->isVisible(), !atLimit);
    QCOMPARE(hub.manageTemplatesList()->isVisible(), atLimit);
    if (atLimit) {
        QCOMPARE(hub.manageTemplatesList()->model()->rowCount(), 5);
        // Goes from five templates to four, which puts the account below the limit again and
        // should bring the tiles back without reopening the hub.
        hub.manageTemplatesList()->deleteTemplate(m_fx.store().account().invoiceTemplates().last());
        QTRY_VERIFY(hub.tilesRow()->isVisible());
        QCOMPARE(hub.counter()->label()->text(), u"4 van 5 templates gebruikt"_s);
    }
}

// Follows one window through several sheets: opened from the header, opened at the limit and
// opened from the brand card. Each sheet is closed before the next, so later ones are seen to
// start afresh.
void DesignHubTest::sheetOpensFromTheHeaderAndTheBrandCard()
{
    insertTemplates({designHubTemplateRow(u"Old invoice"_s,
                                          {{u"source_path"_s, u"u/old.pdf"_s},
                                           {u"is_default"_s, true},
                                           {u"style"_s, QJsonObject{{u"company"_s, u"Studio Vos"_s}}}})});
    InvoiceWindow window(m_fx.store(), m_fx.auth(), nullptr, false);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // With a stored template the window opens on its tabs, so the design screens are reached
    // through the templates button.
    QVERIFY(!window.designHub());
    QVERIFY(window.templatesButton()->isVisible());

    QTest::mouseClick(window.templatesButton(), Qt::LeftButton);
    // Guarded, because the sheet is expected to be deleted on closing and the test waits for
    // exactly that.
    QPointer<BrandWizardSheet> sheet = window.templatesSheet();
    QVERIFY(sheet && sheet->isVisible());
    QCOMPARE(sheet->windowTitle(), u"Factuurstijl"_s);
    QCOMPARE(sheet->heroTitle()->text(), u"Pas je factuurontwerp aan"_s);
    QCOMPARE(sheet->savedCard()->routeLabel()->text(), u"HUIDIGE STIJL \u00B7 PDF UPLOAD"_s);
    QCOMPARE(sheet->savedCard()->nameLabel()->text(), u"Studio Vos"_s);
    QVERIFY(sheet->uploadTile()->isCurrent());
    // Being the current route takes the place of the "AANBEVOLEN" badge that the same tile shows
    // on an empty account, and the footer changes along with it.
    QCOMPARE(sheet->uploadTile()->badgeText(), u"HUIDIGE"_s);
    QCOMPARE(sheet->uploadTile()->footerText(), u"Opnieuw maken"_s);
    QVERIFY(!sheet->backButton()->isVisible());

    // "Terug" returns from a route, and the route starts afresh the next time.
    QTest::mouseClick(sheet->websiteTile(), Qt::LeftButton);
    auto* website = qobject_cast<WebsitePane*>(sheet->routePane());
    QVERIFY(website);
    QVERIFY(sheet->backButton()->isVisible());
    QTest::keyClicks(website->domainField(), u"example.org"_s);
    QTest::mouseClick(sheet->backButton(), Qt::LeftButton);
    QCOMPARE(sheet->step(), BrandWizardSheet::Step::pick);
    QTest::mouseClick(sheet->websiteTile(), Qt::LeftButton);
    // Asks the sheet for its pane again: the one used above belonged to the earlier visit and may
    // be deleted by now.
    QVERIFY(qobject_cast<WebsitePane*>(sheet->routePane())->domainField()->text().isEmpty());

    QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);
    QTRY_VERIFY(!sheet);

    // At the maximum the sheet offers the list to make room, so the user is never locked out.
    QJsonArray more;
    // Counts from 2 because the template inserted at the start is the first one: these four bring
    // the account to the limit of five.
    for (int i = 2; i <= 5; ++i)
        more.append(designHubTemplateRow(u"T%1"_s.arg(i)));
    insertTemplates(more);
    window.openTemplates();
    QVERIFY(!window.templatesSheet()->tilesRow()->isVisible());
    QVERIFY(window.templatesSheet()->manageTemplatesList()->isVisible());
    window.templatesSheet()->manageTemplatesList()->deleteTemplate(
        m_fx.store().account().invoiceTemplates().last());
    // The open sheet has to follow the deletion too and swap the list for the tiles.
    QTRY_VERIFY(window.templatesSheet()->tilesRow()->isVisible());
    window.templatesSheet()->close();
    // The window must have let go of the closed sheet before the menu entry below is tried, or the
    // test could not tell a new sheet from the old one.
    QTRY_VERIFY(!window.templatesSheet());

    // The brand card's last menu entry opens a fresh sheet on the route choice.
    QAction* newStyle =
        menuEntry(window.composer()->brandCard()->changeButton(), u"Upload or new style\u2026"_s);
    QVERIFY(newStyle);
    newStyle->trigger();
    QVERIFY(window.templatesSheet());
    QCOMPARE(window.templatesSheet()->step(), BrandWizardSheet::Step::pick);
    window.templatesSheet()->close();
}

// Works on the pane alone, without the hub around it, and passes an empty callback since nothing
// is saved here. The steps build on each other: the file accepted first is still the picked one
// when the layout and the cancelled picker are checked.
void DesignHubTest::uploadPaneTakesOnlyADroppedPDF()
{
    UploadPane pane(m_fx.store(), m_fx.auth(), {});
    pane.resize(1100, 760);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    QVERIFY(pane.dropTarget()->isVisible());
    QVERIFY(!pane.layoutButton()->isVisible());
    QCOMPARE(pane.design(), BrandDesign::forUpload());
    QCOMPARE(pane.layoutButton()->text(), u"Signature"_s);
    QCOMPARE(pane.invoiceColumn()->title()->text(), u"YOUR INVOICE"_s);

    // Only the first dropped item counts, and only a PDF file.
    QTemporaryDir folder;
    // The local file object is closed when the lambda returns, so the bytes are on disk before the
    // pane is given the address.
    const auto file = [&folder](const QString& name, const QByteArray& bytes) {
        QFile out(folder.filePath(name));
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        return QUrl::fromLocalFile(out.fileName());
    };
    const QUrl picture = file(u"logo.png"_s, "\x89PNG");
    // The extension is in capitals to show that case does not matter, and the content only starts
    // like a PDF, so reading it is bound to fail.
    const QUrl invoice = file(u"Old Invoice.PDF"_s, "%PDF-1.4 not really");
    // Hides the function of the same name above within this test and takes only the addresses,
    // since the target is the same each time.
    const auto drop = [&pane](const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(pane.dropTarget(), &enter);
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(pane.dropTarget(), &drop);
    };
    // The same two files are dropped in both orders. With the picture first nothing is picked,
    // although a PDF follows it; with the invoice first it is taken and the picture is ignored.
    drop({picture, invoice});
    QVERIFY(!pane.pickedData());
    drop({invoice, picture});
    QTRY_COMPARE(pane.pickedData(), std::optional<QByteArray>("%PDF-1.4 not really"));
    // The name is that of the file without its folder and extension.
    QCOMPARE(pane.pickedName(), u"Old Invoice"_s);
    // Bytes that do not open as a PDF keep the file and show the form.
    QVERIFY(pane.form()->isVisible());
    QVERIFY(pane.layoutButton()->isVisible());

    // The layout menu lists the nine layouts; choosing one changes only the
    // layout, which is also the one an AI version falls back to.
    const QList<QAction*> layouts = pane.layoutButton()->menu()->actions();
    QCOMPARE(layouts.first()->text(), u"AI Recreation"_s);
    // Copied before the choice is made and changed in just two fields, so the comparison below
    // also catches another field that changes by accident.
    BrandDesign expected = pane.design();
    expected.layout = InvoiceLayout::boldDark;
    expected.layoutBeforeAI = InvoiceLayout::boldDark;
    menuEntry(pane.layoutButton(), u"Bold Dark"_s)->trigger();
    QCOMPARE(pane.design(), expected);
    QCOMPARE(pane.layoutButton()->text(), u"Bold Dark"_s);

    // A cancelled file picker changes nothing.
    pane.setFileChooser([](QWidget*) { return QString(); });
    // An empty path from the chooser stands for a cancelled dialog.
    pane.pickFile();
    QCOMPARE(pane.pickedName(), u"Old Invoice"_s);

    // A file larger than the storage takes is refused before it is read: its
    // size alone decides (a sparse file of 60 MB holds no data). The drop
    // target, where it was picked, stays and names the file with the reason.
    QFile large(folder.filePath(u"Scan.pdf"_s));
    // 60 << 20 is 62,914,560 bytes, above the 50 MB named in the message. The write returns 8
    // because "%PDF-1.4" has eight characters; resizing then only moves the end of the file.
    QVERIFY(large.open(QIODevice::WriteOnly) && large.write("%PDF-1.4") == 8 && large.resize(60 << 20));
    large.close();
    pane.setFileChooser([&large](QWidget*) { return large.fileName(); });
    pane.pickFile();
    // The refused file also clears the earlier pick, so the pane does not go on with "Old Invoice"
    // while the message speaks of another file.
    QCOMPARE(pane.pickedData(), std::nullopt);
    QVERIFY(!pane.reading());
    QVERIFY(pane.dropTarget()->isVisible());
    // The message is looked for among the labels inside the drop target, and it must be visible,
    // because a hidden label may hold a text as well.
    const QList<QLabel*> shown = pane.dropTarget()->findChildren<QLabel*>();
    QVERIFY(std::any_of(shown.cbegin(), shown.cend(), [](const QLabel* label) {
        return label->isVisible() &&
               label->text() == u"Scan.pdf: Deze PDF is groter dan 50 MB. Kies een kleinere PDF."_s;
    }));
}

// The last two rows use the same locked PDF and differ only in the number of templates. At five
// the message about the limit is expected, so that reason goes before the password.
void DesignHubTest::aPdfThatGivesNothingSaysWhyAtTheTop_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("templates");
    QTest::addColumn<QString>("message");
    // Has the first and last line of a PDF but no objects between them, so it passes as a PDF by
    // its looks and fails on opening.
    QTest::newRow("damaged") << QByteArray("%PDF-1.7\nthis is no document\n%%EOF\n") << 0
                             << u"Deze PDF kan niet worden geopend. Het bestand is mogelijk beschadigd."_s;
    QTest::newRow("behind a password")
        << HandMadePdf::locked() << 0
        << u"Deze PDF is met een wachtwoord beveiligd. Kies een PDF zonder wachtwoord."_s;
    QTest::newRow("at the template limit")
        << HandMadePdf::locked() << 5
        << u"Je hebt het maximum van 5 templates bereikt. Verwijder er een via het overzicht voordat je een "
           u"nieuwe genereert."_s;
}

// A picked PDF that gives nothing to learn from says why at the top of the
// form, in sight on a small screen, not under the empty fields.
void DesignHubTest::aPdfThatGivesNothingSaysWhyAtTheTop()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, templates);
    QFETCH(QString, message);
    QFile file(m_folder.filePath(u"Oude factuur.pdf"_s));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    file.close();

    // The pane as a window of 1280 by 720 holds it below the window's header.
    UploadPane shown(m_fx.store(), m_fx.auth(), {});
    UploadPane* pane = &shown;
    pane->resize(1280, 640);
    pane->show();
    QVERIFY(QTest::qWaitForWindowExposed(pane));
    // Templates made elsewhere while the pane is open.
    QJsonArray stored;
    // With a count of 0 the loop adds nothing, and insertTemplates() then only reloads the store.
    for (int i = 1; i <= templates; ++i)
        stored.append(designHubTemplateRow(u"T%1"_s.arg(i)));
    insertTemplates(stored);
    drop(pane->dropTarget(), {QUrl::fromLocalFile(file.fileName())});
    // Not reading is also true before the drop has started anything, so the wait asks for the
    // problem too.
    QTRY_VERIFY_WITH_TIMEOUT(!pane->reading() && pane->pickProblem(), 30000);
    QCOMPARE(*pane->pickProblem(), message);
    // The reason for a PDF that cannot be used is kept apart from an error of generating, which
    // did not take place.
    QVERIFY(!pane->generationError());

    QLabel* box = pane->form()->pickProblemBox();
    QTRY_VERIFY(box->isVisible());
    QCOMPARE(box->text(), message);
    auto* area = pane->form()->findChild<QScrollArea*>();
    QVERIFY(area);
    // The box is placed in the coordinates of the scroll area's viewport. If the viewport's
    // rectangle contains all of it, the message can be read without scrolling; if not, the failure
    // prints its position and size.
    const QRect inView(box->mapTo(area->viewport(), QPoint()), box->size());
    QVERIFY2(area->viewport()->rect().contains(inView),
             qPrintable(
                 u"%1,%2 %3x%4"_s.arg(inView.x()).arg(inView.y()).arg(inView.width()).arg(inView.height())));
    // The viewport could itself reach outside the pane, so the box is checked against the pane as
    // well.
    QVERIFY(pane->rect().contains(QRect(box->mapTo(pane, QPoint()), box->size())));
    // True for the password row without templates only: the damaged file's message lacks the word,
    // and the row at the limit has five templates. The picture is therefore saved once.
    if (templates == 0 && message.contains(u"wachtwoord"_s)) {
        // The sample beside it in the style the form holds, drawn.
        QTRY_VERIFY_WITH_TIMEOUT(pane->preview()->invoicePreview() &&
                                     !pane->preview()->invoicePreview()->isRendering() &&
                                     !pane->preview()->invoicePreview()->shownPDF().isEmpty(),
                                 30000);
        QTRY_VERIFY(Screenshots::laidOut(pane));
        QVERIFY(!Screenshots::save(pane, u"design-upload-locked-1280x720"_s).isNull());
    }

    // Another PDF takes the message away.
    QTest::mouseClick(pane->form()->differentPDFButton(), Qt::LeftButton);
    QVERIFY(!pane->pickProblem());
    QVERIFY(pane->dropTarget()->isVisible());
}

// Needs no site, since the scan is refused before a page is requested.
void DesignHubTest::websitePaneScansOnlyATypedDomain()
{
    WebsitePane pane(m_fx.store(), m_fx.auth(), {});
    pane.resize(1100, 760);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    QCOMPARE(pane.design(), BrandDesign::forWebsite());
    QVERIFY(!pane.formArea()->isVisible());
    QVERIFY(!pane.errorBox()->isVisible());
    // Before a scan the preview waits for a domain; nothing designs yet.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(pane.preview()->content(), DesignPreviewPanel::Content::placeholder);
    QVERIFY(!pane.preview()->findChild<DesignProgressView*>()->isVisible());
    QVERIFY(!pane.scanButton()->isEnabled());
    // Spaces alone do not count as a domain. The text typed next is added after them, so the field
    // then holds a domain with spaces on both sides, and that is accepted.
    QTest::keyClicks(pane.domainField(), u"   "_s);
    QVERIFY(!pane.scanButton()->isEnabled());
    QTest::keyClicks(pane.domainField(), u"example.org "_s);
    QVERIFY(pane.scanButton()->isEnabled());

    // At the template maximum a scan is refused before anything is fetched.
    QJsonArray five;
    for (int i = 1; i <= 5; ++i)
        five.append(designHubTemplateRow(u"T%1"_s.arg(i)));
    // The templates arrive after the pane was built, so the count has to be looked up when the
    // button is pressed.
    insertTemplates(five);
    QTest::mouseClick(pane.scanButton(), Qt::LeftButton);
    QTRY_VERIFY(pane.errorBox()->isVisible());
    QVERIFY(pane.errorBox()->text().contains(u"maximum van 5 templates"_s));
    // No HTML and no fetch in progress together show that the refusal came before the request.
    QVERIFY(pane.rawHTML().isEmpty());
    QVERIFY(!pane.fetching());
}

// Follows an invoice from the drop to the saved row. The printed invoice and the model's answer
// differ on purpose, so each value in the design shows which of the two it came from.
void DesignHubTest::uploadRouteEndsInASavedTemplate()
{
    const QByteArray invoice = oldInvoice();
    QVERIFY(!invoice.isEmpty());
    QFile file(m_folder.filePath(u"Factuur 2026-031.pdf"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(invoice);
    file.close();
    // The model reads the company; the bank details come from the invoice's text.
    answerAs(u"{\"company\":\"Zonneveld Ontwerp B.V.\",\"email\":\"hallo@zonneveld.nl\"}"_s);

    InvoiceWindow window(m_fx.store(), m_fx.auth(), nullptr, false);
    window.resize(1240, 820);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(window.designHub()->uploadTile(), Qt::LeftButton);
    auto* pane = qobject_cast<UploadPane*>(window.designHub()->routePane());
    drop(pane->dropTarget(), {QUrl::fromLocalFile(file.fileName())});
    // Checked without waiting: the drop is delivered synchronously and the name is known before
    // the file has been read.
    QCOMPARE(pane->pickedName(), u"Factuur 2026-031"_s);
    QTRY_VERIFY(pane->form()->isVisible());
    // The PDF is read in its own process first.
    QTRY_VERIFY_WITH_TIMEOUT(!pane->reading(), 30000);
    // Reading comes first and the AI works on its result, so the two are awaited in that order,
    // each with its own limit.
    QTRY_VERIFY_WITH_TIMEOUT(!pane->aiBusy() && !pane->generatingTemplate(), 60000);
    QVERIFY2(!pane->generationError(), qPrintable(pane->generationError().value_or(QString())));
    // Kept as a copy because the pane goes away with the hub after saving, while the design is
    // still compared with the stored row at the end.
    const BrandDesign design = pane->design();
    // The PDF says "Zonneveld Ontwerp" and the model adds "B.V.", so the model's name has won. The
    // IBAN below is missing from the model's answer and can only come from the PDF.
    QCOMPARE(design.company, u"Zonneveld Ontwerp B.V."_s);
    QCOMPARE(design.email, u"hallo@zonneveld.nl"_s);
    QCOMPARE(design.iban, u"NL02RABO0123456789"_s);
    QCOMPARE(design.layout, InvoiceLayout::aiCustom);
    // The template handed to the fake tool does contain a script, so this shows that it was
    // removed on the way in.
    QVERIFY(!design.customTemplateHTML.contains(u"<script"_s, Qt::CaseInsensitive));
    QCOMPARE(pane->previewColumn()->title()->text(), u"AI 1:1 RECREATION"_s);

    // Saving stores the design as the default template, and the window leaves the hub.
    QTest::mouseClick(pane->form()->saveButton(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!window.designHub(), 30000);
    // The designed style is written onto the new row after the PDF's upload.
    const auto company = [this] {
        const QList<InvoiceTemplate>& held = m_fx.store().account().invoiceTemplates();
        return held.size() == 1 && held.first().style ? held.first().style->company : std::nullopt;
    };
    QTRY_COMPARE_WITH_TIMEOUT(company(), std::optional(u"Zonneveld Ontwerp B.V."_s), 30000);
    const QList<InvoiceTemplate> stored = storedTemplates();
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().name, u"Zonneveld Ontwerp B.V."_s);
    // The filled path is what makes the hub treat this template as a PDF upload later on.
    QVERIFY(!stored.first().source_path.value_or(QString()).isEmpty());
    QCOMPARE(stored.first().is_default, std::optional(true));
    QVERIFY(stored.first().style);
    QCOMPARE(stored.first().style->company, std::optional(u"Zonneveld Ontwerp B.V."_s));
    QCOMPARE(stored.first().style->custom_template_html, std::optional(design.customTemplateHTML));
    QVERIFY(!stored.first().style->sample_text.value_or(QString()).isEmpty());
}

// Scans a page served on this machine and saves the result. The callback counts its calls, so
// finishing twice would be noticed as well as not finishing.
void DesignHubTest::websiteRouteScansALocalSite()
{
    TestSite site;
    site.pages.insert(
        "/", TestSite::page(200, "<html><head><title>Zon</title></head><body style=\"background:#0B2A1F\">"
                                 "<h1 style=\"color:#2F6B4F\">Zon Studio</h1></body></html>"));
    answerAs(u"{\"company\":\"Zon Studio\",\"palette\":{\"accent\":\"#2F6B4F\"}}"_s);
    int done = 0;
    WebsitePane pane(m_fx.store(), m_fx.auth(), [&done] { ++done; });
    pane.resize(1100, 760);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    QTest::keyClicks(pane.domainField(), site.url());
    QTest::mouseClick(pane.scanButton(), Qt::LeftButton);
    // Seeing the fetch begin matters: the next wait is for the fetch to be over, and before the
    // start that would already be true.
    QTRY_VERIFY(pane.fetching());
    QVERIFY(!pane.scanButton()->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!pane.fetching() && !pane.generatingVision(), 60000);
    QVERIFY2(!pane.error(), qPrintable(pane.error().value_or(QString())));
    QCOMPARE(site.paths.first(), QByteArray("/"));
    QVERIFY(pane.rawHTML().contains(u"Zon Studio"_s));
    QVERIFY(pane.formArea()->isVisible());
    // Only the host of the typed address is kept as the website.
    QCOMPARE(pane.design().website, u"127.0.0.1"_s);
    QCOMPARE(pane.design().company, u"Zon Studio"_s);
    QCOMPARE(pane.design().accentHex, u"#2F6B4F"_s);
    QVERIFY(!pane.design().customTemplateHTML.isEmpty());

    QTest::mouseClick(pane.form()->saveButton(), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(done, 1, 30000);
    const QList<InvoiceTemplate> stored = storedTemplates();
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.first().name, u"Zon Studio"_s);
    // A scanned site has no source file, and the missing path is how its template is told apart
    // from an uploaded one.
    QVERIFY(!stored.first().source_path);
    QCOMPARE(stored.first().style->html_template, std::optional(u"aiCustom"_s));
}

// A page that reads as empty shows no form; a design made from its picture brings the form up.
void DesignHubTest::websiteRouteShowsTheFormWhenADesignArrivesForAnEmptyPage()
{
    TestSite site;
    site.pages.insert("/", TestSite::page(200, QByteArray()));
    // The answer holds no brand values, but answerAs() still supplies a template file, so a design
    // arrives without a company or colours.
    answerAs(u"{}"_s);
    WebsitePane pane(m_fx.store(), m_fx.auth(), {});
    pane.resize(1100, 760);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    QTest::keyClicks(pane.domainField(), site.url());
    QTest::mouseClick(pane.scanButton(), Qt::LeftButton);
    QTRY_VERIFY(pane.fetching());
    QTRY_VERIFY_WITH_TIMEOUT(!pane.fetching() && !pane.generatingVision(), 60000);
    QVERIFY2(!pane.error(), qPrintable(pane.error().value_or(QString())));
    QVERIFY(!pane.design().customTemplateHTML.isEmpty());
    QCOMPARE(pane.rawHTML(), u"ok"_s);
    QVERIFY(pane.formArea()->isVisible());
}

// The picture being taken when the pane goes stops with it; the scan that
// waited for it ends without touching the pane.
void DesignHubTest::closingTheWebsitePaneStopsItsPicture()
{
    // A web program that tells its process id and then takes its time.
    const QString pidFile = m_folder.filePath(u"picture.pid"_s);
    const QString program = m_folder.filePath(u"slow-web"_s);
    QFile script(program);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The shell writes its own process id and then becomes sleep through exec, which keeps that
    // id. The process watched below is therefore the very one that was started, with no child left
    // behind it.
    script.write("#!/bin/sh\necho $$ > '" + pidFile.toUtf8() + "'\nexec sleep 60\n");
    // Closing writes the text out, and Linux refuses to run a file that is still open for writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    WebProgram::setPath(program);
    // Puts the real web program back even when a check fails and leaves the function early;
    // otherwise the tests after this one would use the slow script.
    const auto restore = qScopeGuard([] { WebProgram::setPath(qEnvironmentVariable("VORNELO_WEB")); });

    TestSite site;
    site.pages.insert("/", TestSite::page(200, "<html><body>Zon Studio</body></html>"));
    // Held by pointer so that the test can choose the moment at which the pane is destroyed.
    auto pane = std::make_unique<WebsitePane>(m_fx.store(), m_fx.auth(), [] {});
    pane->show();
    QVERIFY(QTest::qWaitForWindowExposed(pane.get()));
    QTest::keyClicks(pane->domainField(), site.url());
    QTest::mouseClick(pane->scanButton(), Qt::LeftButton);
    // A file that does not exist yet reads as empty. The line break that echo writes last tells
    // that the number is complete, so half an id is not taken for a whole one.
    const auto writtenPid = [&pidFile] {
        QFile written(pidFile);
        return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
    };
    QTRY_VERIFY_WITH_TIMEOUT(writtenPid().endsWith('\n'), 20000);
    const pid_t pid = writtenPid().trimmed().toInt();
    QVERIFY(pid > 0);
    QVERIFY(pane->fetching());
    // Signal 0 does nothing to the process and only asks whether it exists, so 0 means that it is
    // still running just before the pane goes.
    QCOMPARE(::kill(pid, 0), 0);

    pane.reset();
    // ESRCH means that no such process exists. A process that has ended but has not been collected
    // by its parent still answers, so this waits for both.
    QTRY_VERIFY(::kill(pid, 0) == -1 && errno == ESRCH);
}

namespace {

// Whether the widget, as drawn now, shows a page with text on it: dark
// pixels inside the white of the paper. A page still being drawn is white.
bool designHubShowsInk(QWidget* widget)
{
    // In this format each pixel is one QRgb value, which is what the casts of the scan lines below
    // rely on.
    const QImage drawn = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QRect paper;
    for (int y = 0; y < drawn.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        for (int x = 0; x < drawn.width(); ++x) {
            // Grows a rectangle around the near-white pixels, taking white to be above 245 of 255.
            // Without such a pixel it stays empty, with its bottom at -1, so the second pass does
            // not run and the answer is false.
            if (qGray(line[x]) > 245)
                paper |= QRect(x, y, 1, 1);
        }
    }
    int ink = 0;
    for (int y = paper.top(); y <= paper.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        for (int x = paper.left(); x <= paper.right(); ++x) {
            // The bound of 100 takes in the accent of oldInvoice(): for #C04000, qGray gives (192
            // * 11 + 64 * 16) / 32 = 98. Paler greys are not counted.
            if (qGray(line[x]) < 100)
                ++ink;
        }
    }
    // More than 50 dark pixels are asked for, so a few stray ones do not pass as text.
    return ink > 50;
}

} // namespace

// Runs once per colour scheme and saves a picture of each screen, with the scheme at the end of
// the name so that the two runs do not overwrite each other.
void DesignHubTest::screenshots()
{
    QFETCH(ColorScheme, scheme);
    // Needs a name: as an unnamed temporary it would end with this line, before the first widget
    // is built.
    const UiTest::SchemeScope look(scheme);
    const QString suffix = scheme == ColorScheme::dark ? u"-dark"_s : u"-light"_s;
    {
        // The hub is in the window only while the account has no templates, so these pictures come
        // first. The block closes the window before a template is inserted below.
        InvoiceWindow window(m_fx.store(), m_fx.auth(), nullptr, false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::sendPostedEvents();
        QVERIFY(!Screenshots::save(&window, u"design-hub"_s + suffix).isNull());
        BrandWizardPane* hub = window.designHub();
        QTest::mouseClick(hub->uploadTile(), Qt::LeftButton);
        QCoreApplication::sendPostedEvents();
        QVERIFY(!Screenshots::save(&window, u"design-upload"_s + suffix).isNull());
        // With an old invoice picked: the form, the invoice and the sample in its style.
        QFile file(m_folder.filePath(u"Factuur.pdf"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(oldInvoice());
        file.close();
        auto* upload = qobject_cast<UploadPane*>(hub->routePane());
        drop(upload->dropTarget(), {QUrl::fromLocalFile(file.fileName())});
        QTRY_VERIFY_WITH_TIMEOUT(!upload->reading(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(!upload->aiBusy() && !upload->generatingTemplate(), 30000);
        // The preview exists only after a while, renders on its own and then holds a PDF. The
        // three conditions are checked in this order so that a missing preview is not used.
        QTRY_VERIFY_WITH_TIMEOUT(upload->preview()->invoicePreview() &&
                                     !upload->preview()->invoicePreview()->isRendering() &&
                                     !upload->preview()->invoicePreview()->shownPDF().isEmpty(),
                                 30000);
        // The page is drawn, not only loaded: its text shows.
        QTRY_VERIFY_WITH_TIMEOUT(designHubShowsInk(upload->preview()->invoicePreview()), 30000);
        QVERIFY(!Screenshots::save(&window, u"design-upload-picked"_s + suffix).isNull());
        // The website tile belongs to the first step, so the way to it leads back from the upload
        // route.
        QTest::mouseClick(hub->backButton(), Qt::LeftButton);
        QTest::mouseClick(hub->websiteTile(), Qt::LeftButton);
        QTest::keyClicks(qobject_cast<WebsitePane*>(hub->routePane())->domainField(), u"example.org"_s);
        QCoreApplication::sendPostedEvents();
        QVERIFY(!Screenshots::save(&window, u"design-website"_s + suffix).isNull());
    }
    insertTemplates({designHubTemplateRow(
        u"Old invoice"_s, {{u"source_path"_s, u"u/old.pdf"_s},
                           {u"is_default"_s, true},
                           {u"style"_s, QJsonObject{{u"company"_s, u"Studio Vos"_s},
                                                    {u"accent_hex"_s, u"#2F6FDE"_s},
                                                    {u"footer"_s, u"Kade 1, Amsterdam"_s}}}})});
    BrandWizardSheet sheet(m_fx.store(), m_fx.auth());
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    // The thumbnail renders separately from the window being shown, so the picture waits until a
    // render has ended.
    QSignalSpy rendered(sheet.savedCard()->thumbnail(), &TemplateThumbnail::renderEnded);
    QTRY_VERIFY_WITH_TIMEOUT(!rendered.isEmpty(), 30000);
    QVERIFY(!Screenshots::save(&sheet, u"design-sheet"_s + suffix).isNull());
}

// Supplies the program's main function for this class. The .moc file is included after it because
// a class with Q_OBJECT defined in a .cpp file needs its generated code in the same file.
VORNELO_TEST_MAIN(DesignHubTest)
#include "tst_designhub.moc"
