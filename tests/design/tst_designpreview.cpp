// The preview beside a design's form: what it shows in each state of its
// pane, that the form's edits reach what it draws, "Bekijk groot" and the
// inspector with its export; the brand form's buttons, its AI block and its
// reset. Pictures of the panel, the inspector and both forms.
#include "ai/views/AIOffNotice.h"
#include "design/BrandExtractor.h"
#include "design/BrandStyles.h"
#include "design/InvoiceBrandReader.h"
#include "design/views/BrandForm.h"
#include "design/views/DesignPreviewPanel.h"
#include "design/views/InvoiceInspectorSheet.h"
#include "design/views/LabeledField.h"
#include "design/views/PDFViews.h"
#include "invoices/print/PdfPages.h"
#include "invoices/views/PrintedPagesView.h"
#include "platform/webprogram/WebProgram.h"
#include "store/AppStore.h"
#include "support/Screenshots.h"
#include "support/TestMain.h"
#include "text/Loc.h"
#include "ui/QELToggle.h"
#include "ui/Theme.h"
#include "ui/UiTestSupport.h"

#include <QApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPdfDocument>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using Route = BrandDesignRules::Route;
using Content = DesignPreviewPanel::Content;

// Builds the form, the panel and the inspector as real widgets and works them with synthetic
// clicks and keys, giving each test its own AppStore. Data runs from the form through
// designChanged to the panel's setDesign, on into the render inputs, and from there to a renderer;
// the tests read it at both ends. Tests that count or steer renders pass in their own renderer,
// while the export test passes none and waits for the panel's default one. Language, test mode and
// web program path are shared by the whole process, so they are set up once or put back by a
// guard.
Q_DECLARE_METATYPE(Route)
Q_DECLARE_METATYPE(Content)
Q_DECLARE_METATYPE(BrandDesign)

namespace {

// The PDF with its pages drawn as the web program draws them.
InvoicePrint printed(const QByteArray& pdf, int width)
{
    // The pictures are drawn from the same bytes that travel beside them, so what a panel shows
    // and what a sheet can export come from one document.
    return InvoicePrint{pdf, PdfPages::draw(pdf, width, 40)};
}

// Renders at once with the natively drawn pages: real PDF bytes without the
// web engine. Counts what it was asked to draw.
struct CountingRenders
{
    // Held by shared pointer because the renderer outlives this object in many tests:
    // `CountingRenders().renderer()` makes a temporary that is gone at the end of the statement,
    // while the panel may still call the lambda.
    std::shared_ptr<QList<InvoiceRenderInputs>> asked = std::make_shared<QList<InvoiceRenderInputs>>();

    HTMLInvoicePreview::Renderer renderer() const
    {
        // Captures the list's pointer, not `this`, for the same lifetime reason. The inputs come
        // by value, so the coroutine works on its own copy whatever the caller does next.
        return [asked = asked](InvoiceRenderInputs inputs,
                               int width) -> QCoro::Task<std::optional<InvoicePrint>> {
            // Counted before the pages are drawn, so a test that sees the count rise knows only
            // that a render was asked for. To read a result it has to wait for the preview or the
            // sheet as well.
            asked->append(inputs);
            co_return printed(InvoiceRendering::fallbackPDF(inputs), width);
        };
    }
};

// A renderer with a fixed answer that ignores the inputs. No value means a render that ended
// without a result; bytes are handed on unchecked, so a test can also pass ones that are no PDF.
HTMLInvoicePreview::Renderer giving(std::optional<QByteArray> answer)
{
    return [answer](InvoiceRenderInputs, int width) -> QCoro::Task<std::optional<InvoicePrint>> {
        if (!answer)
            co_return std::nullopt;
        co_return printed(*answer, width);
    };
}

QString aiTemplate()
{
    // No test here reads back what the two placeholders become. What counts is that the text is
    // not empty: that alone makes the panel pass a customHTML on to the renderer.
    return u"<html><body><h1>{{company}}</h1><p>{{invoice_number}}</p></body></html>"_s;
}

BrandDesign designWith(Route route, const QString& customHTML)
{
    // Starts from the route's own defaults and changes two fields. The template is set directly
    // and not through useAITemplate, so the layout stays what the defaults gave.
    BrandDesign design = route == Route::pdfUpload ? BrandDesign::forUpload() : BrandDesign::forWebsite();
    design.company = u"Studio Noord"_s;
    design.customTemplateHTML = customHTML;
    return design;
}

// Whether printed text shows: the PDF view draws its pages a moment after it is shown.
bool designPreviewShowsInk(QWidget* widget)
{
    // Looks only at the upper half without its outer eighths, so dark pixels along the edges don't
    // count. For an image of 520 by 700 that is x 65 to 454 and y 87 to 349. One grab is one
    // moment, so callers repeat it with QTRY_VERIFY.
    const QImage shown = widget->grab().toImage();
    for (int y = shown.height() / 8; y < shown.height() / 2; ++y) {
        for (int x = shown.width() / 8; x < shown.width() * 7 / 8; ++x) {
            // Not only black text passes. The blue #1A5FB4 has grey (26*11 + 95*16 + 180*5) / 32 =
            // 84 and counts as ink, whereas the orange #E8761A comes to 142 and does not.
            if (qGray(shown.pixel(x, y)) < 100)
                return true;
        }
    }
    return false;
}

// The sheet's ground that the pane puts behind the form and the panel.
void onSheetGround(QWidget& widget)
{
    // The palette only names the colour; auto-fill is what paints it. The palette keeps the colour
    // Theme gives at this moment, so the colour scheme has to be chosen before this is called.
    widget.setAutoFillBackground(true);
    QPalette ground = widget.palette();
    ground.setColor(QPalette::Window, Theme::background());
    widget.setPalette(ground);
}

// Runs `act` on the next modal window of type T once it shows, unless `owner`
// is gone first: a modal that never came leaves no poll behind to act on a
// later test's windows.
template <typename T>
void whenModal(QObject* owner, std::function<void(T*)> act)
{
    // Must be called before the click that opens the dialog: a dialog run modally keeps that click
    // from returning, and this timer goes on ticking inside the dialog's own event loop. That is
    // also why `act` may refer to the caller's locals, which are still alive then.
    auto* poll = new QTimer(owner);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        // A modal window of another type is left alone and the poll goes on, so the caller picks T
        // to fit the window it expects.
        if (auto* modal = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // Stopped before `act` runs, so a further tick cannot run it twice should `act` spin
            // an event loop. The timer is inside its own signal here, hence deleteLater and not a
            // plain delete.
            poll->stop();
            poll->deleteLater();
            act(modal);
        }
    });
    poll->start();
}

} // namespace

// Each private slot is a test, and a slot ending in _data fills the table for the one it is named
// after. Qt Test calls the test once per row, so widgets built in its body are new for every row.
// As the class with Q_OBJECT sits in a .cpp file, its moc output has to be included at the end.
class DesignPreviewTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Runs once, ahead of the tests and thus of the first AppStore. From here QStandardPaths
        // answers with test locations, which keeps whatever resolves its paths through it out of
        // the user's own data.
        QStandardPaths::setTestModeEnabled(true);
        // The export prints through the built web program.
        WebProgram::setPath(qEnvironmentVariable("VORNELO_WEB"));
    }

    void panelFollowsItsPane_data()
    {
        // The rows spell out the panel's priorities. Work in progress wins over everything, even
        // over a finished AI design. Otherwise the upload route shows an invoice as soon as there
        // is a source, while the website route needs an AI design too. The enlarge button goes
        // with the invoice and with nothing else.
        QTest::addColumn<Route>("route");
        QTest::addColumn<bool>("hasSource");
        QTest::addColumn<bool>("working");
        QTest::addColumn<QString>("customHTML");
        QTest::addColumn<Content>("content");
        QTest::addColumn<bool>("enlarge");
        const Route web = Route::websiteScan;
        const Route upload = Route::pdfUpload;
        QTest::newRow("website before a scan")
            << web << false << false << QString() << Content::placeholder << false;
        QTest::newRow("website fetching") << web << false << true << QString() << Content::progress << false;
        QTest::newRow("website scan, no AI design")
            << web << true << false << QString() << Content::placeholder << false;
        QTest::newRow("website AI designing")
            << web << true << true << aiTemplate() << Content::progress << false;
        QTest::newRow("website AI design")
            << web << true << false << aiTemplate() << Content::invoice << true;
        QTest::newRow("upload nothing picked")
            << upload << false << false << QString() << Content::placeholder << false;
        QTest::newRow("upload picked") << upload << true << false << QString() << Content::invoice << true;
        QTest::newRow("upload recreating")
            << upload << true << true << QString() << Content::progress << false;
        QTest::newRow("upload AI version")
            << upload << true << false << aiTemplate() << Content::invoice << true;
    }

    void panelFollowsItsPane()
    {
        QFETCH(Route, route);
        QFETCH(bool, hasSource);
        QFETCH(bool, working);
        QFETCH(QString, customHTML);
        QFETCH(Content, content);
        QFETCH(bool, enlarge);
        AppStore store;
        CountingRenders renders;
        DesignPreviewPanel panel(route, store, nullptr, renders.renderer());
        panel.resize(520, 700);
        // Design and pane state are both in place before the panel is shown, so the first thing it
        // shows is already the row's state.
        panel.setDesign(designWith(route, customHTML));
        panel.setPaneState({hasSource, working});
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));

        QCOMPARE(panel.content(), content);
        // isVisible() is true only once the window itself is shown, which is why the test waits
        // for exposure first.
        QCOMPARE(panel.enlargeButton()->isVisible(), enlarge);
        // The accessor gives null unless the invoice is the current content. Other tests rely on
        // this when they use invoicePreview() as the sign that there is something to wait for.
        QCOMPARE(panel.invoicePreview() != nullptr, content == Content::invoice);
        if (content != Content::invoice) {
            QVERIFY(renders.asked->isEmpty());
            return;
        }
        // The request may come some time after the panel shows, so the count is awaited. The check
        // passes at the moment the size is 1.
        QTRY_COMPARE(renders.asked->size(), 1);
        const InvoiceRenderInputs drawn = renders.asked->constFirst();
        QCOMPARE(drawn.customHTML.has_value(), !customHTML.isEmpty());
        // Each route has its own sample invoice, told apart here by its number.
        QCOMPARE(drawn.metadata.number, route == Route::pdfUpload ? u"2026-0001"_s : u"210326-0001"_s);
        QCOMPARE(drawn.currency, u"EUR"_s);
        // The total is the sum before VAT: 2000 * 0.21 = 420, the amount checked below.
        QCOMPARE(drawn.draft.totalAmount(), 2000.0);
        // The sample's VAT is 21 % of its lines.
        QCOMPARE(drawn.metadata.vatAmount, 420.0);
        QCOMPARE(drawn.style->company, u"Studio Noord"_s);
    }

    void uploadTitleFollowsTheAIVersion()
    {
        AppStore store;
        DesignPreviewPanel panel(Route::pdfUpload, store, nullptr, CountingRenders().renderer());
        QSignalSpy titles(&panel, &DesignPreviewPanel::titleChanged);
        // The starting title is read directly, since the spy is connected after the constructor
        // and could not have seen a signal for it.
        QCOMPARE(panel.title(), u"GENERATED IN YOUR STYLE"_s);
        panel.setDesign(designWith(Route::pdfUpload, aiTemplate()));
        QCOMPARE(panel.title(), u"AI 1:1 RECREATION"_s);
        panel.setDesign(designWith(Route::pdfUpload, QString()));
        QCOMPARE(panel.title(), u"GENERATED IN YOUR STYLE"_s);
        // One signal for each real change: to the AI title and back again.
        QCOMPARE(titles.size(), 2);

        DesignPreviewPanel website(Route::websiteScan, store, nullptr, CountingRenders().renderer());
        // The same AI template leaves the website title as it was; only the upload route renames
        // its preview.
        website.setDesign(designWith(Route::websiteScan, aiTemplate()));
        QCOMPARE(website.title(), u"PREVIEW"_s);
    }

    void theAISlotWithoutItsTemplateIsDrawnAsSaved_data()
    {
        QTest::addColumn<Route>("route");
        QTest::addColumn<BrandDesign>("design");
        QTest::addColumn<InvoiceLayout>("layout");
        // Two readings that differ in the dark header alone. That is enough for InvoiceBrandReader
        // to choose another layout: lightMinimalAccent for the light one, signatureEditorial for
        // the dark one.
        PdfReading light;
        PdfReading dark;
        dark.headerDark = true;
        QTest::newRow("light PDF") << Route::pdfUpload
                                   << InvoiceBrandReader::apply(light, BrandDesign::forUpload())
                                   << InvoiceLayout::lightMinimalAccent;
        QTest::newRow("dark PDF") << Route::pdfUpload
                                  << InvoiceBrandReader::apply(dark, BrandDesign::forUpload())
                                  << InvoiceLayout::signatureEditorial;
        // On the website route the layout comes from the answer. applyAll writes it into the
        // design, where it plays the part that the PDF reading plays in the rows above.
        BrandAnswer answer;
        answer.layout = InvoiceLayout::lightMinimalAccent;
        BrandDesign answered = BrandDesign::forWebsite();
        answer.applyAll(answered);
        QTest::newRow("website answer")
            << Route::websiteScan << answered << InvoiceLayout::lightMinimalAccent;
    }

    // The layout menu's AI entry before the AI designer made a template: the
    // preview draws the layout the save stores, the one the design was read in.
    void theAISlotWithoutItsTemplateIsDrawnAsSaved()
    {
        QFETCH(Route, route);
        QFETCH(BrandDesign, design);
        QFETCH(InvoiceLayout, layout);
        // Moves the design to the AI slot while its template is still empty. The layout it was
        // read in must survive this step, because both checks below expect it back.
        design.useLayout(InvoiceLayout::aiCustom);
        AppStore store;
        DesignPreviewPanel panel(route, store, nullptr, CountingRenders().renderer());
        panel.setDesign(design);
        // inputs() can be read without showing the panel or waiting for a render, so the tests on
        // sample data and layout need no window.
        QCOMPARE(panel.inputs().layout, layout);
        // Each route has its own function for the saved style. Comparing both the preview and the
        // saved style with the row's layout ties the two together: if either side fell back
        // differently, the user would save something other than what was shown.
        const InvoiceStyle saved = route == Route::pdfUpload ? BrandStyles::currentExtractedStyle(design)
                                                             : BrandStyles::styleFull(design);
        QCOMPARE(InvoiceLayouts::resolved(saved), layout);
    }

    void sampleIsInTheProfileCurrency_data()
    {
        // An optional, so that a profile without a currency can be told from one that has it. The
        // separate hasProfile column covers the case where the store has no profile at all; both
        // lacks end in EUR.
        QTest::addColumn<std::optional<QString>>("profileCurrency");
        QTest::addColumn<bool>("hasProfile");
        QTest::addColumn<QString>("currency");
        QTest::newRow("no profile") << std::optional<QString>() << false << u"EUR"_s;
        QTest::newRow("no currency") << std::optional<QString>() << true << u"EUR"_s;
        QTest::newRow("dollars") << std::optional<QString>(u"USD"_s) << true << u"USD"_s;
    }

    void sampleIsInTheProfileCurrency()
    {
        QFETCH(std::optional<QString>, profileCurrency);
        QFETCH(bool, hasProfile);
        QFETCH(QString, currency);
        AppStore store;
        if (hasProfile) {
            Profile profile;
            profile.id = u"me"_s;
            profile.currency = profileCurrency;
            store.setProfile(profile);
        }
        DesignPreviewPanel panel(Route::pdfUpload, store, nullptr, CountingRenders().renderer());
        QCOMPARE(panel.inputs().currency, currency);
        // The currency stands in two places, the render inputs and the draft inside them, and both
        // have to follow the profile.
        QCOMPARE(panel.inputs().draft.currency, currency);
    }

    // The upload route's sample invoice reads in the interface language.
    void uploadSampleReadsInTheInterfaceLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("texts"); // project, the two lines, the start of the explanation
        QTest::newRow("English") << u"en"_s
                                 << QStringList{u"Sample project"_s, u"Design work"_s, u"Front-end build"_s,
                                                u"Thank you for the project."_s};
        QTest::newRow("Dutch") << u"nl"_s
                               << QStringList{u"Voorbeeldproject"_s, u"Ontwerpwerk"_s,
                                              u"Bouw van de front-end"_s, u"Bedankt voor de opdracht."_s};
    }

    void uploadSampleReadsInTheInterfaceLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, texts);
        // Chosen before the panel is built, so the sample is made up in this language from the
        // start.
        Loc::shared().setLang(language);
        // Loc is shared by the whole process and a failing QCOMPARE returns from the test at once.
        // The guard puts English back on that path too; without it later tests would look for
        // fields by English captions in a Dutch form.
        const auto english = qScopeGuard([] { Loc::shared().setLang(u"en"_s); });
        AppStore store;
        DesignPreviewPanel panel(Route::pdfUpload, store, nullptr, CountingRenders().renderer());
        const InvoiceDraft draft = panel.inputs().draft;
        QCOMPARE(draft.projectName, texts[0]);
        QCOMPARE(draft.lines.size(), 2);
        QCOMPARE(draft.lines[0].title, texts[1]);
        QCOMPARE(draft.lines[1].title, texts[2]);
        QVERIFY2(draft.prose.startsWith(texts[3]), qPrintable(draft.prose));
    }

    // The form and the preview share the design: typing redraws the sample.
    void formEditsReachThePreview()
    {
        // Store and counter are declared ahead of the host. Locals go in reverse order, so the
        // host first takes down its children, the panel among them, and the store is still there
        // while that happens.
        AppStore store;
        CountingRenders renders;
        QWidget host;
        auto* row = new QHBoxLayout(&host);
        auto& form = *new BrandForm(Route::pdfUpload, &host);
        auto& panel = *new DesignPreviewPanel(Route::pdfUpload, store, &host, renders.renderer());
        // Only edits pass through here. The form doesn't announce its starting design to the
        // panel, but every signal carries the whole design, so the first edit brings the two
        // level.
        QObject::connect(&form, &BrandForm::designChanged, &panel, &DesignPreviewPanel::setDesign);
        panel.setPaneState({true, false});
        row->addWidget(&form);
        row->addWidget(&panel);
        host.resize(1000, 800);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // Waits out the first render, so that a count above 1 further on must come from the edits.
        QTRY_COMPARE(renders.asked->size(), 1);

        QLineEdit* accent = form.field(u"Accent (#hex)"_s)->lineEdit();
        // The accent field starts with a default colour, so its text is selected for the typing to
        // replace it. Company starts empty and needs no such step.
        accent->selectAll();
        QTest::keyClicks(accent, u"#1A5FB4"_s);
        QTest::keyClicks(form.field(u"Company"_s)->lineEdit(), u"Noord"_s);
        QTest::mouseClick(form.darkBanner(), Qt::LeftButton);

        // Compared without waiting: the signal reaches the panel directly, so the design is there
        // as soon as the click returns. Only the drawing comes later.
        QCOMPARE(panel.design(), form.design());
        QTRY_VERIFY(renders.asked->size() > 1);
        // The order matters. While edits are settling the new render has not begun, so asking
        // isRendering() first could pass in that gap. Once both are false, the last recorded
        // request holds the last edit.
        QTRY_VERIFY(!panel.invoicePreview()->isSettling());
        QTRY_COMPARE(panel.invoicePreview()->isRendering(), false);
        const InvoiceRenderInputs last = renders.asked->constLast();
        // The accent goes two ways, into the brand's palette and into the style, and the renderer
        // gets both.
        QCOMPARE(last.brand.palette.accent, u"#1A5FB4"_s);
        QCOMPARE(last.style->accent_hex, u"#1A5FB4"_s);
        QCOMPARE(last.style->company, u"Noord"_s);
        QCOMPARE(last.style->header_dark, false);
    }

    void enlargeOpensTheInspector_data()
    {
        QTest::addColumn<Route>("route");
        QTest::addColumn<QString>("customHTML");
        QTest::addColumn<QString>("title");
        // The part after the dash names what is drawn: the built-in layout, or the AI design when
        // the design has a template.
        QTest::newRow("upload built-in layout") << Route::pdfUpload << QString() << u"INSPECT — SIGNATURE"_s;
        QTest::newRow("website AI design")
            << Route::websiteScan << aiTemplate() << u"INSPECT — AI RECREATION"_s;
    }

    void enlargeOpensTheInspector()
    {
        QFETCH(Route, route);
        QFETCH(QString, customHTML);
        QFETCH(QString, title);
        AppStore store;
        CountingRenders renders;
        QWidget window;
        auto* panel = new DesignPreviewPanel(route, store, &window, renders.renderer());
        panel->setDesign(designWith(route, customHTML));
        panel->setPaneState({true, false});
        window.resize(520, 700);
        // The panel is a plain child without a layout, so resizing the window would not resize it.
        panel->resize(520, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QTest::mouseClick(panel->enlargeButton(), Qt::LeftButton);
        // Opening doesn't block: the click has returned and the sheet can be asked for at once.
        // Its PDF is not there yet, hence the wait before the export button and the page count are
        // checked.
        InvoiceInspectorSheet* sheet = panel->inspector();
        QVERIFY(sheet);
        QCOMPARE(sheet->titleLabel()->text(), title);
        QCOMPARE(sheet->inputs().customHTML.has_value(), !customHTML.isEmpty());
        QVERIFY(sheet->width() >= InvoiceInspectorSheet::minimumWidth);
        QTRY_VERIFY(sheet->pdf().has_value());
        QVERIFY(sheet->downloadButton()->isEnabled());
        QVERIFY(sheet->pdfView()->pageCount() >= 1);

        // Closing discards the sheet; opening again renders anew. The preview
        // beside the form has made its own render first.
        if (HTMLInvoicePreview* preview = panel->invoicePreview())
            QTRY_VERIFY(preview->renderCount() > 0 && !preview->isSettling() && !preview->isRendering());
        // Taken only after the preview's own render is finished, so that a late request from it
        // can't be mistaken for the sheet's. If the panel and the sheet have each rendered once,
        // this is 2 and reopening must bring it to 3.
        const qsizetype rendersSoFar = renders.asked->size();
        QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);
        // `sheet` must not be used after this point, as the closed one is discarded. The test asks
        // the panel for the new one instead.
        QTRY_VERIFY(!panel->inspector());
        QTest::mouseClick(panel->enlargeButton(), Qt::LeftButton);
        QVERIFY(panel->inspector());
        QTRY_COMPARE(renders.asked->size(), rendersSoFar + 1);
        panel->inspector()->close();
    }

    void inspectorLabelsWhatItRenders_data()
    {
        // What decides is whether the optional holds a value, not what is in it. Without one the
        // label follows the layout.
        QTest::addColumn<std::optional<QString>>("customHTML");
        QTest::addColumn<InvoiceLayout>("layout");
        QTest::addColumn<QString>("label");
        QTest::newRow("editorialMono")
            << std::optional<QString>() << InvoiceLayout::editorialMono << u"Editorial Serif"_s;
        QTest::newRow("aiCustom slot without HTML")
            << std::optional<QString>() << InvoiceLayout::aiCustom << u"AI Recreation"_s;
        // This optional does hold a value, if an empty one, so the label is the AI one and
        // boldDark plays no part.
        QTest::newRow("empty AI HTML")
            << std::optional<QString>(QString()) << InvoiceLayout::boldDark << u"AI Recreation"_s;
    }

    void inspectorLabelsWhatItRenders()
    {
        QFETCH(std::optional<QString>, customHTML);
        QFETCH(InvoiceLayout, layout);
        QFETCH(QString, label);
        QCOMPARE(InvoiceInspectorSheet::activeLabel(customHTML, layout), label);
    }

    // A render without a result leaves "Rendering…" up and nothing to export.
    void inspectorWithoutAPDFOffersNoExport()
    {
        InvoiceInspectorSheet sheet(InvoiceRenderInputs{}, nullptr, giving(std::nullopt));
        QSignalSpy ended(&sheet, &InvoiceInspectorSheet::renderEnded);
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        // renderEnded is also sent for a render without a result. That gives the test a definite
        // moment after which a missing PDF means there will be none, and not that it is still on
        // its way.
        QTRY_COMPARE(ended.size(), 1);
        QVERIFY(!sheet.pdf());
        QVERIFY(!sheet.pdfView());
        QVERIFY(!sheet.downloadButton()->isEnabled());
    }

    // Bytes that are no valid PDF are shown but never saved: a warning instead.
    void invalidBytesAreNotExported()
    {
        // The bytes start like a PDF but are cut short. The sheet accepts them as a result and
        // enables the button; the check comes when the user tries to save.
        InvoiceInspectorSheet sheet(InvoiceRenderInputs{}, nullptr, giving(QByteArray("%PDF-1.7 short")));
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QTRY_VERIFY(sheet.downloadButton()->isEnabled());
        bool sawFileDialog = false;
        QString warning;
        // QDialog is the common base of the file dialog and the message box, so the poll catches
        // whichever comes first and the casts tell which it was.
        whenModal<QDialog>(&sheet, [&](QDialog* modal) {
            sawFileDialog = qobject_cast<QFileDialog*>(modal) != nullptr;
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                warning = box->text() + u" / "_s + box->informativeText();
            // Closing the modal is what lets the mouseClick below return.
            modal->reject();
        });
        QTest::mouseClick(sheet.downloadButton(), Qt::LeftButton);
        QVERIFY(!sawFileDialog);
        QVERIFY(
            warning.startsWith(u"Bestand kan niet worden opgeslagen / De rendering is nog niet voltooid"_s));
    }

    // The whole road: the sample through the web engine, then saved under a
    // name typed without extension.
    void exportWritesARealPDF()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        AppStore store;
        QWidget window;
        // No renderer is passed, so the panel uses its default one.
        auto* panel = new DesignPreviewPanel(Route::pdfUpload, store, &window);
        panel->setDesign(designWith(Route::pdfUpload, QString()));
        panel->setPaneState({true, false});
        panel->resize(520, 700);
        window.show();
        panel->openInspector();
        InvoiceInspectorSheet* sheet = panel->inspector();
        // A full minute in place of the usual five seconds of QTRY_VERIFY, because this render
        // goes through the web engine.
        QTRY_VERIFY_WITH_TIMEOUT(sheet->pdf().has_value(), 60000);

        QString proposed;
        bool typed = false;
        whenModal<QFileDialog>(sheet, [&](QFileDialog* dialog) {
            // value(0) gives an empty string when nothing is proposed, where an index would be out
            // of range.
            proposed = dialog->selectedFiles().value(0);
            // The result is kept and checked after the dialog has closed. A failing QVERIFY in
            // here would only leave the lambda, with the dialog still open and the click still
            // waiting.
            typed = UiTest::typeFileName(dialog, folder.filePath(u"copy"_s));
            // accept() is protected in QFileDialog but public in QDialog. Through the base the
            // call is allowed, and being virtual it still runs the file dialog's own version.
            static_cast<QDialog*>(dialog)->accept();
        });
        QTest::mouseClick(sheet->downloadButton(), Qt::LeftButton);
        QCOMPARE(QFileInfo(proposed).fileName(), u"vornelo-preview.pdf"_s);
        QVERIFY(typed);

        QPdfDocument saved;
        // "copy" was typed and "copy.pdf" is opened, so this also checks that the extension was
        // added on the way.
        QCOMPARE(saved.load(folder.filePath(u"copy.pdf"_s)), QPdfDocument::Error::None);
        QVERIFY(saved.pageCount() >= 1);
        // Reading the text back shows that the file holds the sample's number and the design's
        // company, not just a PDF that opens.
        const QString text = saved.getAllText(0).text();
        QVERIFY2(text.contains(u"2026-0001"_s) && text.contains(u"Studio Noord"_s), qPrintable(text));
        sheet->close();
    }

    void exportPathsEndInPdf_data()
    {
        // A path that ends in .pdf in whatever case is kept letter for letter. Other paths get
        // .pdf added behind what they have, so invoice.txt becomes invoice.txt.pdf and keeps its
        // own extension.
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension") << u"/tmp/invoice"_s << u"/tmp/invoice.pdf"_s;
        QTest::newRow("upper case") << u"/tmp/invoice.PDF"_s << u"/tmp/invoice.PDF"_s;
        QTest::newRow("mixed case") << u"/tmp/invoice.Pdf"_s << u"/tmp/invoice.Pdf"_s;
        QTest::newRow("other extension") << u"/tmp/invoice.txt"_s << u"/tmp/invoice.txt.pdf"_s;
    }

    void exportPathsEndInPdf()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QCOMPARE(InvoiceInspectorSheet::withPdfExtension(chosen), written);
    }

    // A write that cannot happen is reported, and an existing file stays whole.
    void aFailedWriteIsReported()
    {
        QTemporaryDir folder;
        const QString missing = folder.filePath(u"no-such-folder/out.pdf"_s);
        // The result is an error when it holds a value and success when it is empty, the reverse
        // of what has_value() might suggest.
        QVERIFY(InvoiceInspectorSheet::writePDF("%PDF-1.7", missing).has_value());
        QVERIFY(!QFile::exists(missing));
        const QString target = folder.filePath(u"out.pdf"_s);
        QCOMPARE(InvoiceInspectorSheet::writePDF("%PDF-first", target), std::nullopt);
        QFile readBack(target);
        QVERIFY(readBack.open(QIODevice::ReadOnly));
        // Checks that an empty result really means the bytes are on disk, complete and unchanged.
        QCOMPARE(readBack.readAll(), QByteArray("%PDF-first"));
    }

    void formFieldsEditTheDesign_data()
    {
        // `value` equals `typed` in all the rows: the form passes text on as it stands, without
        // trimming spaces or checking that a colour is one.
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("value");
        QTest::newRow("company") << u"Company"_s << u"Studio Noord"_s << u"Studio Noord"_s;
        QTest::newRow("email") << u"Email"_s << u"hallo@noord.nl"_s << u"hallo@noord.nl"_s;
        QTest::newRow("phone") << u"Phone"_s << u"020 123"_s << u"020 123"_s;
        QTest::newRow("website") << u"Website"_s << u"noord.nl"_s << u"noord.nl"_s;
        QTest::newRow("kvk") << u"KvK"_s << u"12345678"_s << u"12345678"_s;
        QTest::newRow("btw") << u"BTW"_s << u"NL001"_s << u"NL001"_s;
        QTest::newRow("iban") << u"IBAN"_s << u"NL91ABNA0417164300"_s << u"NL91ABNA0417164300"_s;
        QTest::newRow("bank") << u"Bank"_s << u"ABN"_s << u"ABN"_s;
        QTest::newRow("accent as a name stays as typed") << u"Accent (#hex)"_s << u"orange"_s << u"orange"_s;
        QTest::newRow("a lone space is kept") << u"Company"_s << u" "_s << u" "_s;
        QTest::newRow("address lines")
            << u"Address"_s << u"Kade 1\n1011 AA Amsterdam"_s << u"Kade 1\n1011 AA Amsterdam"_s;
        QTest::newRow("footer lines") << u"Footer"_s << u"Dank\nje"_s << u"Dank\nje"_s;
    }

    void formFieldsEditTheDesign()
    {
        QFETCH(QString, caption);
        QFETCH(QString, typed);
        QFETCH(QString, value);
        for (const Route route : {Route::pdfUpload, Route::websiteScan}) {
            BrandForm form(route);
            form.show();
            QSignalSpy changes(&form, &BrandForm::designChanged);
            LabeledField* field = form.field(caption);
            QVERIFY(field);
            // A field has one of two editors. lineEdit() is null for those of several lines, which
            // take the other branch.
            if (QLineEdit* line = field->lineEdit()) {
                line->selectAll();
                QTest::keyClicks(line, typed);
            } else {
                const QStringList lines = typed.split(u'\n');
                for (qsizetype i = 0; i < lines.size(); ++i) {
                    // Return goes in between lines only, so "Kade 1\n1011 AA Amsterdam" is typed
                    // with a single Return and no line break at the end.
                    if (i > 0)
                        QTest::keyClick(field->textEdit(), Qt::Key_Return);
                    QTest::keyClicks(field->textEdit(), lines.at(i));
                }
            }
            // Must hold before constLast() is used, which may not be called on an empty list.
            QVERIFY(!changes.isEmpty());
            const BrandDesign design = changes.constLast().constFirst().value<BrandDesign>();
            QCOMPARE(design, form.design());
            // Pairs each caption with the member it should fill, so a field wired to the wrong
            // member fails. A caption left out here would give an empty string, which no row
            // expects.
            const QHash<QString, QString> byCaption{
                {u"Company"_s, design.company}, {u"Address"_s, design.address},
                {u"Email"_s, design.email},     {u"Phone"_s, design.phone},
                {u"Website"_s, design.website}, {u"KvK"_s, design.kvk},
                {u"BTW"_s, design.btw},         {u"IBAN"_s, design.iban},
                {u"Bank"_s, design.bankName},   {u"Accent (#hex)"_s, design.accentHex},
                {u"Footer"_s, design.footer}};
            QCOMPARE(byCaption.value(caption), value);
        }
    }

    void darkBannerSwitchFromTheKeyboard()
    {
        BrandForm form(Route::websiteScan);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.design().headerDark, BrandDesign::forWebsite().headerDark);
        form.darkBanner()->setFocus();
        QTest::keyClick(form.darkBanner(), Qt::Key_Space);
        // Compared with the opposite of the default and not with a fixed value, so the test holds
        // whichever way the default goes.
        QCOMPARE(form.design().headerDark, !BrandDesign::forWebsite().headerDark);
    }

    void aiVersionCanBeRemovedAndThePDFReplaced()
    {
        BrandForm form(Route::pdfUpload);
        BrandDesign design = BrandDesign::forUpload();
        design.company = u"Noord"_s;
        design.iban = u"NL91"_s;
        design.accentHex = u"#112233"_s;
        design.inkHex = u"#010203"_s;
        design.layout = InvoiceLayout::boldDark;
        // Set directly, so the design has a template while its layout is still boldDark. The end
        // of this test takes the other way, through useAITemplate.
        design.customTemplateHTML = aiTemplate();
        form.setDesign(design);
        form.setStatus({.hasPickedData = true,
                        .hasPickedText = true,
                        .aiError = u"Limit"_s,
                        .generationError = u"Failed"_s});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.recreationNote()->text(), u"Klaar! Je voorbeeld rechts is nu de 1:1 AI versie."_s);
        QCOMPARE(form.recreateButton()->text(), u"Opnieuw"_s);
        QVERIFY(form.removeAIButton()->isVisible());
        QVERIFY(form.aiErrorBox()->isVisible());

        QTest::mouseClick(form.removeAIButton(), Qt::LeftButton);
        QVERIFY(form.design().customTemplateHTML.isEmpty());
        // Removing the AI version clears the template and nothing else that is checked here:
        // layout, company and accent stay, while the note and the button go back to their first
        // texts.
        QCOMPARE(form.design().layout, InvoiceLayout::boldDark);
        QCOMPARE(form.design().company, u"Noord"_s);
        QCOMPARE(form.design().accentHex, u"#112233"_s);
        QCOMPARE(form.recreationNote()->text(),
                 u"Laat Claude een HTML-versie maken die exact je originele factuur nadoet."_s);
        QCOMPARE(form.recreateButton()->text(), u"Recreate met AI"_s);
        QVERIFY(!form.removeAIButton()->isVisible());

        QSignalSpy replaced(&form, &BrandForm::differentPDFRequested);
        // The removal above changed the form's design, so the full one is put back before the
        // second button is tried.
        form.setDesign(design);
        QTest::mouseClick(form.differentPDFButton(), Qt::LeftButton);
        QCOMPARE(replaced.size(), 1);
        // The form resets itself on the click, besides sending the request. Nothing in this test
        // answers the signal.
        const BrandDesign reset = form.design();
        QVERIFY(reset.company.isEmpty() && reset.iban.isEmpty());
        QCOMPARE(reset.accentHex, u"#E8761A"_s);
        // Not simply a new upload design: there the banner starts switched on, and the reset
        // leaves it off.
        QCOMPARE(reset.headerDark, false);
        QVERIFY(reset.customTemplateHTML.isEmpty());
        // What came from the previous PDF's look stays.
        QCOMPARE(reset.layout, InvoiceLayout::boldDark);
        QCOMPARE(reset.inkHex, u"#010203"_s);
        QVERIFY(form.field(u"Company"_s)->text().isEmpty());
        QVERIFY(!form.darkBanner()->isOn());

        // After an AI run the design goes back to the layout in use before it.
        BrandDesign aiRun = design;
        aiRun.customTemplateHTML.clear();
        aiRun.layout = InvoiceLayout::editorialMono;
        // useAITemplate stores the template, switches the layout to aiCustom and remembers
        // editorialMono for the way back.
        aiRun.useAITemplate(aiTemplate());
        QCOMPARE(aiRun.layout, InvoiceLayout::aiCustom);
        form.setDesign(aiRun);
        QTest::mouseClick(form.removeAIButton(), Qt::LeftButton);
        QCOMPARE(form.design().layout, InvoiceLayout::editorialMono);
        QVERIFY(form.design().customTemplateHTML.isEmpty());
        form.setDesign(aiRun);
        QTest::mouseClick(form.differentPDFButton(), Qt::LeftButton);
        // Replacing the PDF also returns to the remembered layout. Staying on aiCustom would leave
        // the design in the AI slot with its template gone.
        QCOMPARE(form.design().layout, InvoiceLayout::editorialMono);
    }

    void formButtonsFollowTheFlows_data()
    {
        // Each button depends on its own flow. An extraction blocks only the rerun, saving blocks
        // only the save, and recreating needs the PDF's text and no recreation under way. The
        // notice about declined consent is hidden while a recreation runs.
        QTest::addColumn<BrandForm::Status>("status");
        QTest::addColumn<bool>("rerun");
        QTest::addColumn<bool>("recreate");
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("notice");
        QTest::newRow("picked PDF without text")
            << BrandForm::Status{.hasPickedData = true} << true << false << true << false;
        QTest::newRow("extraction runs")
            << BrandForm::Status{.aiBusy = true, .hasPickedData = true, .hasPickedText = true} << false
            << true << true << false;
        QTest::newRow("saving") << BrandForm::Status{.saving = true,
                                                     .hasPickedData = true,
                                                     .hasPickedText = true}
                                << true << true << false << false;
        QTest::newRow("consent declined, idle")
            << BrandForm::Status{.hasPickedData = true, .hasPickedText = true, .consentDeclined = true}
            << true << true << true << true;
        QTest::newRow("consent declined, recreating") << BrandForm::Status{.generatingTemplate = true,
                                                                           .hasPickedData = true,
                                                                           .hasPickedText = true,
                                                                           .consentDeclined = true}
                                                      << true << false << true << false;
    }

    void formButtonsFollowTheFlows()
    {
        QFETCH(BrandForm::Status, status);
        QFETCH(bool, rerun);
        QFETCH(bool, recreate);
        QFETCH(bool, save);
        QFETCH(bool, notice);
        BrandForm form(Route::pdfUpload);
        form.setStatus(status);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.rerunButton()->isEnabled(), rerun);
        QCOMPARE(form.recreateButton()->isEnabled(), recreate);
        QCOMPARE(form.saveButton()->isEnabled(), save);
        QCOMPARE(form.aiOffNotice()->isVisible(), notice);
        // The fields stay editable whatever runs.
        QVERIFY(form.field(u"Company"_s)->lineEdit()->isEnabled());

        QSignalSpy saves(&form, &BrandForm::saveRequested);
        QSignalSpy recreations(&form, &BrandForm::recreateRequested);
        // Both buttons are clicked in every row. A disabled one sends no signal, so the counts
        // below check that the disabled state really stops the request and is not just a look.
        QTest::mouseClick(form.saveButton(), Qt::LeftButton);
        QTest::mouseClick(form.recreateButton(), Qt::LeftButton);
        QCOMPARE(saves.size(), save ? 1 : 0);
        QCOMPARE(recreations.size(), recreate ? 1 : 0);
    }

    void websiteFormHasOnlyTheFieldsAndSave()
    {
        BrandForm form(Route::websiteScan);
        // On this route the accessors give null: the buttons are absent, not hidden. Code that
        // serves both routes has to check before it uses them.
        QVERIFY(!form.rerunButton() && !form.recreateButton() && !form.differentPDFButton() &&
                !form.aiOffNotice());
        for (const QString& caption :
             {u"Company"_s, u"Address"_s, u"Email"_s, u"Phone"_s, u"Website"_s, u"KvK"_s, u"BTW"_s, u"IBAN"_s,
              u"Bank"_s, u"Accent (#hex)"_s, u"Footer"_s})
            QVERIFY2(form.field(caption), qPrintable(caption));
        const QList<QLabel*> labels = form.findChildren<QLabel*>();
        QVERIFY(std::none_of(labels.begin(), labels.end(),
                             [](const QLabel* label) { return label->text() == u"Header-stijl"_s; }));
        // An empty company and an unreadable colour still save.
        BrandDesign design = BrandDesign::forWebsite();
        // The form doesn't judge the colour: one click on save still sends one request.
        design.accentHex = u"nope"_s;
        form.setDesign(design);
        QSignalSpy saves(&form, &BrandForm::saveRequested);
        form.show();
        QTest::mouseClick(form.saveButton(), Qt::LeftButton);
        QCOMPARE(saves.size(), 1);
    }

    void screenshots_data() { UiTest::addSchemeRows(); }

    void screenshots()
    {
        QFETCH(ColorScheme, scheme);
        // Made before any widget, so that all of them are built in this scheme, and as a local
        // declared earlier it is undone only after they are gone.
        const UiTest::SchemeScope look(scheme);
        // Keeps the pictures of the two schemes apart; without it the second run would use the
        // names of the first.
        const QString suffix = scheme == ColorScheme::dark ? u"-dark"_s : u"-light"_s;
        AppStore store;
        CountingRenders renders;

        BrandDesign design = BrandDesign::forUpload();
        design.company = u"Studio Noord"_s;
        design.address = u"Kade 1\n1011 AA Amsterdam"_s;
        design.email = u"hallo@noord.nl"_s;
        design.kvk = u"12345678"_s;
        design.iban = u"NL91ABNA0417164300"_s;
        design.accentHex = u"#1A5FB4"_s;

        QWidget window;
        auto* row = new QHBoxLayout(&window);
        auto* form = new BrandForm(Route::pdfUpload, &window);
        form->setDesign(design);
        form->setStatus({.hasPickedData = true, .hasPickedText = true});
        auto* panel = new DesignPreviewPanel(Route::pdfUpload, store, &window, renders.renderer());
        panel->setDesign(design);
        panel->setPaneState({true, false});
        row->addWidget(form, 1);
        row->addWidget(panel, 1);
        onSheetGround(window);
        window.resize(1000, 760);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The PDF arrives first and its pages are painted later. Waiting for the bytes alone could
        // give a picture of an empty page.
        QTRY_VERIFY(!panel->invoicePreview()->shownPDF().isEmpty());
        QTRY_VERIFY(designPreviewShowsInk(panel->invoicePreview()));
        QVERIFY(!Screenshots::save(&window, u"design-preview-upload"_s + suffix).isNull());
        QVERIFY(!Screenshots::save(form, u"design-brand-form"_s + suffix).isNull());

        BrandForm website(Route::websiteScan);
        website.setDesign(designWith(Route::websiteScan, QString()));
        onSheetGround(website);
        website.resize(460, 760);
        website.show();
        QVERIFY(QTest::qWaitForWindowExposed(&website));
        QVERIFY(!Screenshots::save(&website, u"design-brand-form-website"_s + suffix).isNull());

        // Gets no design and no pane state, so it stays on its placeholder. There is no page to
        // wait for, and exposure is enough.
        DesignPreviewPanel empty(Route::websiteScan, store, nullptr, renders.renderer());
        onSheetGround(empty);
        empty.resize(480, 640);
        empty.show();
        QVERIFY(QTest::qWaitForWindowExposed(&empty));
        QVERIFY(!Screenshots::save(&empty, u"design-preview-website-empty"_s + suffix).isNull());

        panel->openInspector();
        InvoiceInspectorSheet* sheet = panel->inspector();
        // The view is made only once there is a PDF, so this wait also guards the use of its
        // pointer below.
        QTRY_VERIFY(sheet->pdfView());
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        QTRY_VERIFY(designPreviewShowsInk(sheet->pdfView()));
        QVERIFY(!Screenshots::save(sheet, u"design-inspector"_s + suffix).isNull());
        sheet->close();
    }
};

namespace {

int designPreviewTestMain(int argc, char** argv)
{
    // Qt WebEngine needs shared OpenGL contexts, and the attribute only works when set before the
    // application object is made.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    DesignPreviewTest test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace

VORNELO_TEST_MAIN_FUNCTION(DesignPreviewTest, designPreviewTestMain)

#include "tst_designpreview.moc"
