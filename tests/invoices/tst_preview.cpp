// The live preview: it renders when what the invoice shows changes, keeps the
// last PDF on show while a new one is made, never lets an older render
// replace a newer one, and shows the waiting text when a render gives nothing.
// Pictures of the pane in the light and the dark look.
#include "InvoiceFixture.h"
#include "invoices/print/PdfPages.h"
#include "invoices/views/HTMLInvoicePreview.h"
#include "records/UserDefaults.h"
#include "support/Screenshots.h"
#include "support/TestMain.h"
#include "text/Loc.h"
#include "ui/UiTestSupport.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QLabel>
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
                    emit self->released(index);
                });
            }
            return held(self, std::move(inputs), width);
        };
    }

    int started = 0;
    QSet<int> failing;
    QSet<int> stopped;

signals:
    void released(int index);

private:
    static QCoro::Task<std::optional<InvoicePrint>> held(QPointer<HeldRenders> self,
                                                         InvoiceRenderInputs inputs, int width)
    {
        if (!self)
            co_return std::nullopt;
        const int index = self->started++;
        while (true) {
            const int released = co_await qCoro(self.data(), &HeldRenders::released);
            if (!self || released == index)
                break;
        }
        if (!self || self->failing.contains(index))
            co_return std::nullopt;
        const QByteArray pdf = InvoiceRendering::fallbackPDF(inputs);
        co_return InvoicePrint{pdf, PdfPages::draw(pdf, width, 40)};
    }
};

} // namespace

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
        emit renders.released(0);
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
        // A render that gives nothing brings the waiting text back.
        renders.failing.insert(1);
        emit renders.released(1);
        QTRY_VERIFY(preview.shownPDF().isEmpty());
    }

    void olderRenderNeverReplacesNewer()
    {
        HeldRenders renders;
        HTMLInvoicePreview preview(nullptr, renders.renderer());
        InvoiceRenderInputs inputs = InvoiceFixture::invoice(2);
        preview.setInputs(inputs);
        QTRY_COMPARE(preview.renderCount(), 1);
        inputs.metadata.clientName = u"Newer client"_s;
        preview.setInputs(inputs);
        QTRY_COMPARE(preview.renderCount(), 2);

        emit renders.released(1);
        QTRY_VERIFY(!preview.shownPDF().isEmpty());
        const QByteArray newer = preview.shownPDF();
        QVERIFY(!preview.isRendering() || renders.started == 2);
        emit renders.released(0);
        QTRY_VERIFY(!preview.isRendering());
        QCOMPARE(preview.shownPDF(), newer);
    }

    // A name typed key by key, faster than the fingerprint settles, starts
    // one render for the whole name, and stops the render it supersedes.
    void typingStartsOneRenderAndStopsTheSuperseded()
    {
        HeldRenders renders;
        HTMLInvoicePreview preview(nullptr, renders.stoppable());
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
        emit renders.released(1);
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
        emit renders.released(0);
        QTRY_VERIFY(!preview.shownPDF().isEmpty());
        QTRY_VERIFY(showsInk(preview));
        QVERIFY(!Screenshots::save(&preview, u"invoice-preview-"_s + suffix).isNull());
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
