// The live preview: it renders when what the invoice shows changes, keeps the
// last PDF on show while a new one is made, never lets an older render
// replace a newer one, and says so, with a way to try again, when a render
// gives nothing.
// The printed pages come to rest at every size, their scroll bars shown or
// hidden once. Pictures of the pane in the light and the dark look.
#include "InvoiceFixture.h"
#include "invoices/print/PdfPages.h"
#include "invoices/views/HTMLInvoicePreview.h"
#include "invoices/views/PrintedPagesView.h"
#include "records/UserDefaults.h"
#include "support/Screenshots.h"
#include "support/TestMain.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"
#include "ui/BusySpinner.h"
#include "ui/UiTestSupport.h"

#include <QApplication>
#include <QCoro/QCoroTimer>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Whether the pane shows printed text: the pages are drawn once the view is shown.
bool showsInk(QWidget& widget)
{
    // The middle of the pane lies on the white page in both looks.
    const QImage shown = widget.grab().toImage();
    for (int y = shown.height() / 8; y < shown.height() / 2; ++y) {
        for (int x = shown.width() / 4; x < shown.width() * 3 / 4; ++x) {
            if (qGray(shown.pixel(x, y)) < 100)
                return true;
        }
    }
    return false;
}

// Renders that end when the test says so, in any order, with the pages of
// the fallback drawing (real PDF bytes that do not need the web engine).
class HeldRenders : public QObject
{
    Q_OBJECT

public:
    HTMLInvoicePreview::Renderer renderer()
    {
        return [self = QPointer<HeldRenders>(this)](InvoiceRenderInputs inputs, int width) {
            return held(self, std::move(inputs), width);
        };
    }

    // Renders that end, with nothing, when the preview stops them.
    HTMLInvoicePreview::StoppableRenderer stoppable()
    {
        return [self = QPointer<HeldRenders>(this)](InvoiceRenderInputs inputs, int width,
                                                    std::shared_ptr<RenderStop> stop) {
            if (self) {
                const int index = self->started;
                connect(stop.get(), &RenderStop::requested, self, [self, index] {
                    self->stopped.insert(index);
                    self->failing.insert(index);
                    self->release(index);
                });
            }
            return held(self, std::move(inputs), width);
        };
    }

    // Lets the render started `index`-th (from 0) end.
    void release(int index) { m_released.insert(index); }

    int started = 0;
    QSet<int> failing;
    QSet<int> stopped;

private:
    static QCoro::Task<std::optional<InvoicePrint>> held(QPointer<HeldRenders> self,
                                                         InvoiceRenderInputs inputs, int width)
    {
        if (!self)
            co_return std::nullopt;
        const int index = self->started++;
        // Looked for rather than awaited as a signal: QCoro delivers a signal
        // to its waiters queued, so one emitted for several waiting renders
        // could still reach a render's wait after that render had ended.
        while (self && !self->m_released.contains(index))
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        if (!self || self->failing.contains(index))
            co_return std::nullopt;
        const QByteArray pdf = InvoiceRendering::fallbackPDF(inputs);
        co_return InvoicePrint{pdf, PdfPages::draw(pdf, width, 40)};
    }

    QSet<int> m_released;
};

// Counts what a new layout of the pages does: the viewport resized, a scroll
// bar shown or hidden.
class PagesRelayouts : public QObject
{
public:
    explicit PagesRelayouts(PrintedPagesView& view)
    {
        view.viewport()->installEventFilter(this);
        view.verticalScrollBar()->installEventFilter(this);
        view.horizontalScrollBar()->installEventFilter(this);
    }

    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        count += type == QEvent::Resize || type == QEvent::Show || type == QEvent::Hide ? 1 : 0;
        return false;
    }
};

} // namespace

Q_DECLARE_METATYPE(PrintedPagesView::Fit)

class PreviewTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void rendersOnlyWhatChanged()
    {
        HeldRenders renders;
        HTMLInvoicePreview preview(nullptr, renders.renderer());
        preview.resize(420, 560);
        preview.show();
        InvoiceRenderInputs inputs = InvoiceFixture::invoice(4);
        preview.setInputs(inputs);
        QVERIFY(preview.isSettling());
        QTRY_COMPARE(preview.renderCount(), 1);
        QVERIFY(preview.shownPDF().isEmpty());
        QVERIFY(preview.isRendering());
        renders.release(0);
        QTRY_VERIFY(!preview.shownPDF().isEmpty());
        QVERIFY(!preview.isRendering());

        // The same invoice again: nothing to do.
        preview.setInputs(inputs);
        QVERIFY(!preview.isSettling());
        QCOMPARE(preview.renderCount(), 1);
        // New notes: a render, with the last PDF on show meanwhile.
        const QByteArray first = preview.shownPDF();
        inputs.metadata.notes = u"Paid in two parts"_s;
        preview.setInputs(inputs);
        QTRY_COMPARE(preview.renderCount(), 2);
        QCOMPARE(preview.shownPDF(), first);
        QVERIFY(preview.isRendering());
        // A render that gives nothing says so in place of the last PDF.
        renders.failing.insert(1);
        renders.release(1);
        QTRY_VERIFY(preview.shownPDF().isEmpty());
        QVERIFY(preview.showsFailure());
    }

    // A render that failed or ran out of time says so, with no spinner, and
    // its button renders the same invoice again; the waiting text shows
    // meanwhile, and the PDF once it comes.
    void aFailedRenderSaysSoAndRendersAgain()
    {
        HeldRenders renders;
        HTMLInvoicePreview preview(nullptr, renders.renderer());
        preview.resize(420, 560);
        preview.show();
        preview.setInputs(InvoiceFixture::invoice(4));
        QTRY_COMPARE(preview.renderCount(), 1);
        renders.failing.insert(0);
        renders.release(0);
        QTRY_VERIFY(!preview.isRendering());
        QVERIFY(preview.showsFailure());
        const QString failed = invoiceRenderText(u"invoicePreviewFailed"_s, Loc::currentCode());
        const auto shownTexts = [&preview] {
            QStringList texts;
            for (const QLabel* label : preview.findChildren<QLabel*>()) {
                if (label->isVisible())
                    texts.append(label->text());
            }
            return texts;
        };
        QVERIFY2(shownTexts().contains(failed), qPrintable(shownTexts().join(u" | "_s)));
        for (const BusySpinner* spinner : preview.findChildren<BusySpinner*>())
            QVERIFY(!spinner->isVisible());
        QVERIFY(preview.retryButton()->isVisible());
        QCOMPARE(preview.retryButton()->text(), Loc::text(u"common.retry"_s, Loc::currentCode()));

        QTest::mouseClick(preview.retryButton(), Qt::LeftButton);
        QCOMPARE(preview.renderCount(), 2);
        QVERIFY(!preview.showsFailure());
        QVERIFY(shownTexts().contains(invoiceRenderText(u"invoicePreviewGenerating"_s, Loc::currentCode())));
        renders.release(1);
        QTRY_VERIFY(!preview.shownPDF().isEmpty());
        QVERIFY(!preview.showsFailure());
    }

    void olderRenderNeverReplacesNewer()
    {
        HeldRenders renders;
        HTMLInvoicePreview preview(nullptr, renders.renderer());
        preview.show();
        InvoiceRenderInputs inputs = InvoiceFixture::invoice(2);
        preview.setInputs(inputs);
        QTRY_COMPARE(preview.renderCount(), 1);
        inputs.metadata.clientName = u"Newer client"_s;
        preview.setInputs(inputs);
        QTRY_COMPARE(preview.renderCount(), 2);

        renders.release(1);
        QTRY_VERIFY(!preview.shownPDF().isEmpty());
        const QByteArray newer = preview.shownPDF();
        QVERIFY(!preview.isRendering() || renders.started == 2);
        renders.release(0);
        QTRY_VERIFY(!preview.isRendering());
        QCOMPARE(preview.shownPDF(), newer);
    }

    // A name typed key by key, faster than the fingerprint settles, starts
    // one render for the whole name, and stops the render it supersedes.
    void typingStartsOneRenderAndStopsTheSuperseded()
    {
        HeldRenders renders;
        HTMLInvoicePreview preview(nullptr, renders.stoppable());
        preview.show();
        InvoiceRenderInputs inputs = InvoiceFixture::invoice(2);
        preview.setInputs(inputs);
        QTRY_COMPARE(preview.renderCount(), 1);
        QVERIFY(preview.isRendering());

        QString name;
        for (const QChar letter : u"Morvelink Bouw"_s) {
            name += letter;
            inputs.metadata.clientName = name;
            preview.setInputs(inputs);
            QCoreApplication::processEvents();
        }
        QVERIFY(preview.isSettling());
        QCOMPARE(preview.renderCount(), 1);
        QTRY_COMPARE(preview.renderCount(), 2);
        QCOMPARE(renders.stopped, QSet<int>{0});
        // The stopped render left the waiting text as it was.
        QVERIFY(preview.shownPDF().isEmpty());
        renders.release(1);
        QTRY_VERIFY(!preview.shownPDF().isEmpty());
        QVERIFY(!preview.isRendering());

        // Typing back to what is on show starts nothing.
        inputs.metadata.clientName = u"Morvelink Bou"_s;
        preview.setInputs(inputs);
        QVERIFY(preview.isSettling());
        inputs.metadata.clientName = name;
        preview.setInputs(inputs);
        QVERIFY(!preview.isSettling());
        QCOMPARE(preview.renderCount(), 2);
    }

    // A preview off the screen (behind another page of its window) renders
    // nothing; shown, it renders what it was given last. Hidden while it
    // renders, it stops, and renders again once shown.
    void rendersOnlyOnScreen()
    {
        HeldRenders renders;
        QWidget window;
        auto* preview = new HTMLInvoicePreview(&window, renders.stoppable());
        preview->hide();
        window.show();
        InvoiceRenderInputs inputs = InvoiceFixture::invoice(2);
        preview->setInputs(inputs);
        inputs.metadata.number = u"2026-015"_s;
        preview->setInputs(inputs);
        QTest::qWait(int(HTMLInvoicePreview::settleDelay.count()) * 3);
        QCOMPARE(preview->renderCount(), 0);

        preview->show();
        QTRY_COMPARE(preview->renderCount(), 1);
        window.hide();
        QCOMPARE(renders.stopped, QSet<int>{0});
        QTest::qWait(int(HTMLInvoicePreview::settleDelay.count()) * 2);
        QCOMPARE(preview->renderCount(), 1);

        window.show();
        QTRY_COMPARE(preview->renderCount(), 2);
        renders.release(1);
        QTRY_VERIFY(!preview->shownPDF().isEmpty());
        QVERIFY(!preview->isRendering());
        // Hidden and shown again with nothing to render, it starts nothing.
        window.hide();
        window.show();
        QTest::qWait(int(HTMLInvoicePreview::settleDelay.count()) * 2);
        QCOMPARE(preview->renderCount(), 2);
    }

    void pagesSettleAtEverySize_data()
    {
        QTest::addColumn<PrintedPagesView::Fit>("fit");
        QTest::addColumn<int>("pageCount");
        QTest::addColumn<qreal>("zoom");
        QTest::newRow("one page to the width") << PrintedPagesView::Fit::width << 1 << 1.0;
        QTest::newRow("three pages to the width") << PrintedPagesView::Fit::width << 3 << 1.0;
        QTest::newRow("to the width, zoomed out") << PrintedPagesView::Fit::width << 1 << 0.8;
        QTest::newRow("to the width, zoomed in") << PrintedPagesView::Fit::width << 1 << 1.25;
        QTest::newRow("whole pages") << PrintedPagesView::Fit::page << 2 << 1.0;
        QTest::newRow("whole pages, zoomed in") << PrintedPagesView::Fit::page << 1 << 1.25;
    }

    // Sizes around the one where the pages just fit the height: after a
    // resize and the turns of the event loop it brings, the view rests.
    void pagesSettleAtEverySize()
    {
        QFETCH(PrintedPagesView::Fit, fit);
        QFETCH(int, pageCount);
        QFETCH(qreal, zoom);
        QImage page(120, 170, QImage::Format_RGB32);
        page.fill(Qt::white);
        PrintedPagesView view(fit);
        view.setPages(QList<QImage>(pageCount, page));
        view.setZoom(zoom);
        // Laid out as on the screen, without pictures of every size.
        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.resize(400, 500);
        view.show();
        PagesRelayouts relayouts(view);
        QStringList restless;
        for (int width = 200; width <= 900; width += 50) {
            const int room = width - 2 * PrintedPagesView::margin;
            const int fitted = fit == PrintedPagesView::Fit::width
                                   ? pageCount * qRound(room * zoom * page.height() / page.width()) +
                                         (pageCount + 1) * PrintedPagesView::margin
                                   : 600;
            for (int height = fitted - 24; height <= fitted + 6; height += 3) {
                view.resize(width, height);
                for (int turn = 0; turn < 2; ++turn)
                    QCoreApplication::processEvents();
                relayouts.count = 0;
                for (int turn = 0; turn < 3; ++turn)
                    QCoreApplication::processEvents();
                if (relayouts.count > 0)
                    restless.append(u"%1 x %2: %3"_s.arg(width).arg(height).arg(relayouts.count));
            }
        }
        QVERIFY2(restless.isEmpty(), qPrintable(u"laid out again and again at "_s + restless.join(u", "_s)));
    }

    void pictures_data() { UiTest::addLookRows(); }

    void pictures()
    {
        QFETCH(ColorScheme, scheme);
        QFETCH(QString, language);
        UserDefaults::open().setValue(u"ui_language"_s, language);
        Loc::shared().setLang(language);
        const UiTest::SchemeScope look(scheme);
        const QString suffix = (scheme == ColorScheme::dark ? u"dark-"_s : u"light-"_s) + language;
        HeldRenders renders;
        HTMLInvoicePreview preview(nullptr, renders.renderer());
        preview.resize(460, 620);
        preview.show();
        preview.setInputs(InvoiceFixture::invoice(6));
        QVERIFY(!Screenshots::save(&preview, u"invoice-preview-waiting-"_s + suffix).isNull());
        QTRY_COMPARE(preview.renderCount(), 1);
        renders.release(0);
        QTRY_VERIFY(!preview.shownPDF().isEmpty());
        QTRY_VERIFY(showsInk(preview));
        QVERIFY(!Screenshots::save(&preview, u"invoice-preview-"_s + suffix).isNull());
        // A render that gives nothing.
        InvoiceRenderInputs other = InvoiceFixture::invoice(7);
        preview.setInputs(other);
        QTRY_COMPARE(preview.renderCount(), 2);
        renders.failing.insert(1);
        renders.release(1);
        QTRY_VERIFY(preview.showsFailure());
        QVERIFY(!Screenshots::save(&preview, u"invoice-preview-failed-"_s + suffix).isNull());
    }
};

namespace {

int previewTestMain(int argc, char** argv)
{
    QApplication app(argc, argv);
    PreviewTest test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace

VORNELO_TEST_MAIN_FUNCTION(PreviewTest, previewTestMain)

#include "tst_preview.moc"
