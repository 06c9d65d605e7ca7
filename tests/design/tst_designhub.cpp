#include "composer/views/BrandCard.h"
#include "composer/views/ComposerView.h"
#include "composer/views/InvoiceWindow.h"
#include "design/views/BrandForm.h"
#include "design/views/BrandWizardPane.h"
#include "design/views/BrandWizardSheet.h"
#include "design/views/CurrentStyleCard.h"
#include "design/views/DesignProgressView.h"
#include "design/views/PdfDropTarget.h"
#include "design/views/RouteTile.h"
#include "design/views/TemplateManagementList.h"
#include "design/views/TemplateThumbnail.h"
#include "design/views/UploadPane.h"
#include "design/views/WebsitePane.h"
#include "store/StoreFixture.h"
#include "support/Await.h"
#include "support/Screenshots.h"
#include "ui/PillButton.h"
#include "ui/UiTestSupport.h"

#include <QJsonArray>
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

using namespace Qt::StringLiterals;

namespace {

QJsonObject templateRow(const QString& name, const QJsonObject& extra = {})
{
    QJsonObject row = extra;
    row.insert(u"name"_s, name);
    return row;
}

// The menu entry of a button's menu, after the menu was filled as on opening.
QAction* menuEntry(QPushButton* button, const QString& text)
{
    emit button->menu()->aboutToShow();
    for (QAction* action : button->menu()->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace

class DesignHubTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { StoreFixture::startServer(); }
    void init() { m_fx.reset(); }

    void hubTakesTheInvoiceWindowWhileThereIsNoTemplate();
    void hubFollowsTheStoredTemplates_data();
    void hubFollowsTheStoredTemplates();
    void sheetOpensFromTheHeaderAndTheBrandCard();
    void uploadPaneTakesOnlyADroppedPDF();
    void websitePaneScansOnlyATypedDomain();
    void screenshots_data() { UiTest::addSchemeRows(); }
    void screenshots();

private:
    void insertTemplates(const QJsonArray& rows)
    {
        if (!rows.isEmpty())
            StoreFixture::insertRows<AnyRow>(m_fx.me(), u"invoice_templates"_s, rows);
        awaitTask(m_fx.store().account().loadInvoiceTemplates(m_fx.auth()));
    }

    StoreFixture m_fx;
};

void DesignHubTest::hubTakesTheInvoiceWindowWhileThereIsNoTemplate()
{
    InvoiceWindow window(m_fx.store(), m_fx.auth(), nullptr, false);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    BrandWizardPane* hub = window.designHub();
    QVERIFY(hub && hub->isVisible());
    QVERIFY(!window.composerTab()->isVisible());
    QVERIFY(!window.templatesButton()->isVisible());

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
    QPointer<QWidget> upload = hub->routePane();
    QVERIFY(qobject_cast<UploadPane*>(upload));
    QVERIFY(hub->backButton()->isVisible());
    QTest::mouseClick(hub->backButton(), Qt::LeftButton);
    QCOMPARE(hub->step(), BrandWizardPane::Step::pick);
    QTRY_VERIFY(!upload);
    QVERIFY(!hub->backButton()->isVisible());

    // The tiles work from the keyboard too.
    hub->websiteTile()->setFocus();
    QTest::keyClick(hub->websiteTile(), Qt::Key_Space);
    QCOMPARE(hub->step(), BrandWizardPane::Step::website);
    QVERIFY(qobject_cast<WebsitePane*>(hub->routePane()));

    // The first template gives the window its tabs back.
    insertTemplates({templateRow(u"House style"_s)});
    QTRY_VERIFY(!window.designHub());
    QVERIFY(window.composerTab()->isVisible());
    QVERIFY(window.templatesButton()->isVisible());
}

void DesignHubTest::hubFollowsTheStoredTemplates_data()
{
    QTest::addColumn<QJsonArray>("rows");
    QTest::addColumn<QString>("counter");
    QTest::addColumn<QString>("card");    // the card's label row; empty: no card
    QTest::addColumn<QString>("name");    // the card's name
    QTest::addColumn<QString>("current"); // the current tile's title; empty: none
    QTest::addColumn<bool>("atLimit");

    const QJsonObject studio{{u"company"_s, u"Studio Vos"_s}, {u"accent_hex"_s, u"#2F6FDE"_s}};
    QTest::newRow("uploaded") << QJsonArray{templateRow(u"Old invoice"_s, {{u"source_path"_s, u"u/old.pdf"_s},
                                                                           {u"is_default"_s, true},
                                                                           {u"style"_s, studio}})}
                              << u"1 van 5 templates gebruikt"_s << u"HUIDIGE STIJL \u00B7 PDF UPLOAD"_s
                              << u"Studio Vos"_s << u"Upload je factuur"_s << false;
    QTest::newRow("empty source, no style")
        << QJsonArray{templateRow(u"Plain"_s, {{u"source_path"_s, u""_s}})} << u"1 van 5 templates gebruikt"_s
        << u"HUIDIGE STIJL \u00B7 WEBSITE SCAN"_s << u"Plain"_s << u"Scan je website"_s << false;
    QJsonArray four;
    for (int i = 1; i <= 4; ++i)
        four.append(templateRow(u"T%1"_s.arg(i)));
    QJsonArray five = four;
    five.append(templateRow(u"T5"_s));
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
    insertTemplates(rows);
    BrandWizardPane hub(m_fx.store(), m_fx.auth());
    hub.resize(1000, 900);
    hub.show();
    QVERIFY(QTest::qWaitForWindowExposed(&hub));

    QCOMPARE(hub.heroTitle()->text(), u"Pas je factuurontwerp aan"_s);
    QCOMPARE(hub.counter()->label()->text(), counter);
    QCOMPARE(hub.counter()->atLimit(), atLimit);
    QCOMPARE(hub.currentCard()->routeLabel()->text(), card);
    if (!name.isEmpty())
        QCOMPARE(hub.currentCard()->nameLabel()->text(), name);
    QCOMPARE(hub.uploadTile()->isCurrent(), current == hub.uploadTile()->accessibleName());
    QCOMPARE(hub.websiteTile()->isCurrent(), current == hub.websiteTile()->accessibleName());
    // At the maximum the tiles give way to the list to delete templates from.
    QCOMPARE(hub.tilesRow()->isVisible(), !atLimit);
    QCOMPARE(hub.manageTemplatesList()->isVisible(), atLimit);
    if (atLimit) {
        QCOMPARE(hub.manageTemplatesList()->model()->rowCount(), 5);
        hub.manageTemplatesList()->deleteTemplate(m_fx.store().account().invoiceTemplates().last());
        QTRY_VERIFY(hub.tilesRow()->isVisible());
        QCOMPARE(hub.counter()->label()->text(), u"4 van 5 templates gebruikt"_s);
    }
}

void DesignHubTest::sheetOpensFromTheHeaderAndTheBrandCard()
{
    insertTemplates(
        {templateRow(u"Old invoice"_s, {{u"source_path"_s, u"u/old.pdf"_s},
                                        {u"is_default"_s, true},
                                        {u"style"_s, QJsonObject{{u"company"_s, u"Studio Vos"_s}}}})});
    InvoiceWindow window(m_fx.store(), m_fx.auth(), nullptr, false);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!window.designHub());
    QVERIFY(window.templatesButton()->isVisible());

    QTest::mouseClick(window.templatesButton(), Qt::LeftButton);
    QPointer<BrandWizardSheet> sheet = window.templatesSheet();
    QVERIFY(sheet && sheet->isVisible());
    QCOMPARE(sheet->windowTitle(), u"Factuurstijl"_s);
    QCOMPARE(sheet->heroTitle()->text(), u"Pas je factuurontwerp aan"_s);
    QCOMPARE(sheet->savedCard()->routeLabel()->text(), u"HUIDIGE STIJL \u00B7 PDF UPLOAD"_s);
    QCOMPARE(sheet->savedCard()->nameLabel()->text(), u"Studio Vos"_s);
    QVERIFY(sheet->uploadTile()->isCurrent());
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
    QVERIFY(qobject_cast<WebsitePane*>(sheet->routePane())->domainField()->text().isEmpty());

    QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);
    QTRY_VERIFY(!sheet);

    // The brand card's last menu entry opens a fresh sheet on the route choice.
    QAction* newStyle =
        menuEntry(window.composer()->brandCard()->changeButton(), u"Upload or new style\u2026"_s);
    QVERIFY(newStyle);
    newStyle->trigger();
    QVERIFY(window.templatesSheet());
    QCOMPARE(window.templatesSheet()->step(), BrandWizardSheet::Step::pick);
    window.templatesSheet()->close();
}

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
    const auto file = [&folder](const QString& name, const QByteArray& bytes) {
        QFile out(folder.filePath(name));
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        return QUrl::fromLocalFile(out.fileName());
    };
    const QUrl picture = file(u"logo.png"_s, "\x89PNG");
    const QUrl invoice = file(u"Old Invoice.PDF"_s, "%PDF-1.4 not really");
    const auto drop = [&pane](const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(pane.dropTarget(), &enter);
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(pane.dropTarget(), &drop);
    };
    drop({picture, invoice});
    QVERIFY(!pane.pickedData());
    drop({invoice, picture});
    QCOMPARE(pane.pickedData(), std::optional<QByteArray>("%PDF-1.4 not really"));
    QCOMPARE(pane.pickedName(), u"Old Invoice"_s);
    // Bytes that do not open as a PDF keep the file and show the form.
    QVERIFY(pane.form()->isVisible());
    QVERIFY(pane.layoutButton()->isVisible());

    // The layout menu lists the nine layouts; choosing one changes only the layout.
    const QList<QAction*> layouts = pane.layoutButton()->menu()->actions();
    QCOMPARE(layouts.first()->text(), u"AI Recreation"_s);
    BrandDesign expected = pane.design();
    expected.layout = InvoiceLayout::boldDark;
    menuEntry(pane.layoutButton(), u"Bold Dark"_s)->trigger();
    QCOMPARE(pane.design(), expected);
    QCOMPARE(pane.layoutButton()->text(), u"Bold Dark"_s);

    // A cancelled file picker changes nothing.
    pane.setFileChooser([](QWidget*) { return QString(); });
    pane.pickFile();
    QCOMPARE(pane.pickedName(), u"Old Invoice"_s);
}

void DesignHubTest::websitePaneScansOnlyATypedDomain()
{
    WebsitePane pane(m_fx.store(), m_fx.auth(), {});
    pane.resize(1100, 760);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    QCOMPARE(pane.design(), BrandDesign::forWebsite());
    QVERIFY(!pane.formArea()->isVisible());
    QVERIFY(!pane.errorBox()->isVisible());
    QVERIFY(!pane.scanButton()->isEnabled());
    QTest::keyClicks(pane.domainField(), u"   "_s);
    QVERIFY(!pane.scanButton()->isEnabled());
    QTest::keyClicks(pane.domainField(), u"example.org "_s);
    QVERIFY(pane.scanButton()->isEnabled());

    // At the template maximum a scan is refused before anything is fetched.
    QJsonArray five;
    for (int i = 1; i <= 5; ++i)
        five.append(templateRow(u"T%1"_s.arg(i)));
    insertTemplates(five);
    QTest::mouseClick(pane.scanButton(), Qt::LeftButton);
    QTRY_VERIFY(pane.errorBox()->isVisible());
    QVERIFY(pane.errorBox()->text().contains(u"maximum van 5 templates"_s));
    QVERIFY(pane.rawHTML().isEmpty());
    QVERIFY(!pane.fetching());
}

void DesignHubTest::screenshots()
{
    QFETCH(ColorScheme, scheme);
    const UiTest::SchemeScope look(scheme);
    const QString suffix = scheme == ColorScheme::dark ? u"-dark"_s : u"-light"_s;
    {
        InvoiceWindow window(m_fx.store(), m_fx.auth(), nullptr, false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!Screenshots::save(&window, u"design-hub"_s + suffix).isNull());
        BrandWizardPane* hub = window.designHub();
        QTest::mouseClick(hub->uploadTile(), Qt::LeftButton);
        QVERIFY(!Screenshots::save(&window, u"design-upload"_s + suffix).isNull());
        QTest::mouseClick(hub->backButton(), Qt::LeftButton);
        QTest::mouseClick(hub->websiteTile(), Qt::LeftButton);
        QTest::keyClicks(qobject_cast<WebsitePane*>(hub->routePane())->domainField(), u"example.org"_s);
        QVERIFY(!Screenshots::save(&window, u"design-website"_s + suffix).isNull());
    }
    insertTemplates(
        {templateRow(u"Old invoice"_s, {{u"source_path"_s, u"u/old.pdf"_s},
                                        {u"is_default"_s, true},
                                        {u"style"_s, QJsonObject{{u"company"_s, u"Studio Vos"_s},
                                                                 {u"accent_hex"_s, u"#2F6FDE"_s},
                                                                 {u"footer"_s, u"Kade 1, Amsterdam"_s}}}})});
    BrandWizardSheet sheet(m_fx.store(), m_fx.auth());
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    QSignalSpy rendered(sheet.savedCard()->thumbnail(), &TemplateThumbnail::renderEnded);
    QTRY_VERIFY_WITH_TIMEOUT(!rendered.isEmpty(), 30000);
    QVERIFY(!Screenshots::save(&sheet, u"design-sheet"_s + suffix).isNull());
}

QTEST_MAIN(DesignHubTest)
#include "tst_designhub.moc"
