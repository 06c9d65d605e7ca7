/*
 * Drives the invoice window from outside, with clicks, keys and menu entries, and compares the
 * widgets' texts, the composer's state and the rows on a test server with amounts worked out by
 * hand. A test mostly puts its rows on the server first, then builds an InvoiceWindow on the
 * fixture's store and waits until the state is no longer working and the billing state is ready,
 * because loading runs on the event loop. Saving, exporting, the accessibility tree, column widths
 * and preview renders are each checked on such a window or on a ComposerView alone. The store, the
 * language and the render program outlive a single check, so they are reset by init() or by scope
 * guards.
 */
#include "../invoices/InvoiceFixture.h"
#include "ComposerSeed.h"
#include "backend/Supabase.h"
#include "composer/ComposerState.h"
#include "composer/views/BrandCard.h"
#include "composer/views/ComposerSaving.h"
#include "composer/views/ComposerView.h"
#include "composer/views/InvoiceWindow.h"
#include "composer/views/MetadataPane.h"
#include "composer/views/PeriodCard.h"
#include "composer/views/SaveNoticeBar.h"
#include "composer/views/TaskTreeCard.h"
#include "composer/views/TaskTreeModel.h"
#include "composer/views/TaskTreeView.h"
#include "invoices/archive/InvoiceArchiveView.h"
#include "invoices/views/HTMLInvoicePreview.h"
#include "invoices/views/InvoiceRendering.h"
#include "invoices/views/PrintedPagesView.h"
#include "platform/webprogram/WebProgram.h"
#include "records/Clock.h"
#include "store/StoreSeed.h"
#include "support/Await.h"
#include "support/Screenshots.h"
#include "support/TestClock.h"
#include "support/TestMain.h"
#include "text/ComposerFormat.h"
#include "text/FeatureTexts.h"
#include "ui/AccessibleTreeReader.h"
#include "ui/DateStepper.h"
#include "ui/MoneyField.h"
#include "ui/PillButton.h"
#include "ui/QELToggle.h"
#include "ui/UiTestSupport.h"

#include <QAccessible>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWindow>

namespace {

// Expected amounts go through the composer's own formatter, so the tests pin the figures and not
// the way money is written. A change to grouping or blanks in ComposerFormat::money moves both
// sides of a comparison together.
QString euro(double amount)
{
    return ComposerFormat::money(amount, u"EUR"_s, u"en"_s);
}

// The action of a button's menu that shows this text, after the menu was filled as on opening.
QAction* menuItem(QPushButton* button, const QString& text)
{
    // The menu is never really opened here, so the signal is sent by hand; entries that are made
    // in answer to it exist only after this line.
    emit button->menu()->aboutToShow();
    for (QAction* action : button->menu()->actions()) {
        // Texts are compared as a user reads them, not as the action stores them, because Qt takes
        // a single "&" in an action's text as a shortcut mark.
        if (UiTest::shownMenuText(action->text()) == text)
            return action;
    }
    // A missing entry gives null, so a caller can wait for it with QTRY_VERIFY or check it before
    // it calls trigger().
    return nullptr;
}

// Whether the widget, as drawn now, shows the colour somewhere.
bool showsColour(QWidget* widget, const QColor& colour)
{
    // RGB32 stores one QRgb for each pixel, which is what makes the cast of a scan line below
    // valid whatever format the grab came in.
    const QImage drawn = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < drawn.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        for (int x = 0; x < drawn.width(); ++x) {
            // The distance is the sum of the three channel differences. For #2F6FDE, which is 47,
            // 111, 222, a drawn pixel of 50, 115, 215 is 3 + 4 + 7 = 14 away and counts as the
            // colour; smoothed edges blended far into the background do not.
            const int distance = qAbs(qRed(line[x]) - colour.red()) + qAbs(qGreen(line[x]) - colour.green()) +
                                 qAbs(qBlue(line[x]) - colour.blue());
            if (distance < 24)
                return true;
        }
    }
    return false;
}

// Finds a row by its title among the rows the model lists now; the first match wins when titles
// repeat. The result of -1 is also used as a check, since a folded project's tasks leave the
// model. A row number goes stale once something is folded or unfolded, so look it up again after
// that.
int rowOf(const TaskTreeModel& model, const QString& title)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.row(row).title == title)
            return row;
    }
    return -1;
}

// What shows of the composer's scope column.
QWidget* composerScopeViewport(const ComposerView& composer)
{
    // Climbs from the brand card to the widget whose direct parent is a QScrollArea. That is the
    // area's viewport and not the scrolled content, which is one level further in and may be wider
    // than what shows. Without a scroll area above the card the result is null.
    QWidget* viewport = composer.brandCard()->parentWidget();
    while (viewport && !qobject_cast<QScrollArea*>(viewport->parentWidget()))
        viewport = viewport->parentWidget();
    return viewport;
}

} // namespace

// Qt Test runs the private slots in the order they are declared and calls init() before each test,
// and again for each row of a test that has a _data slot. A test can therefore count on a fresh
// fixture, but not on anything an earlier test stored. A failed QVERIFY or QCOMPARE returns from
// the slot at once, so whatever must be undone belongs in a destructor or scope guard and not on
// the last line.
class ComposerWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Started once for the whole class and before the first init(), which already writes to
        // the server.
        StoreFixture::startServer();
        // Invoices are printed by the built web program.
        WebProgram::setPath(qEnvironmentVariable("VORNELO_WEB"));
    }
    void init()
    {
        // The reset comes first, so that the house style lands in the fresh account. Because of
        // that style a test starts with a design in place; the tests about the design hub have to
        // delete it again before they build their window.
        m_fx.reset();
        ComposerSeed::houseStyle(m_fx.me());
    }

    void choosingWorkUpdatesTheTotals()
    {
        // The seed's entries and the invoice number 2026-0001 hang on dates, so the clock is set
        // before the seed is made and before the window reads the time. Being the first local, it
        // is also put back last.
        TestClock clock(ComposerSeed::now());
        const ComposerSeed seed = ComposerSeed::make(m_fx.me());
        // Tests that look at the preview build the window from the store and the session alone;
        // those that pass nullptr and false, like this one, never ask for preview().
        InvoiceWindow window(m_fx.store(), m_fx.auth(), nullptr, false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ComposerView* composer = window.composer();
        ComposerState& state = composer->state();
        // The work arrives from the server after the window is up. QTRY_COMPARE keeps the event
        // loop turning until the four tasks are selected, and the next line waits until the state
        // has settled, so the totals read below are final.
        QTRY_COMPARE(state.fields().selectedTaskIds.size(), 4);
        QTRY_VERIFY(!state.fields().working);

        TaskTreeCard* card = composer->taskCard();
        const TaskTreeModel& model = *card->model();
        QStringList shown;
        for (int row = 0; row < model.rowCount(); ++row)
            shown.append(model.row(row).title);
        // Projects and their tasks come out of the model as one flat list in display order. The
        // travel costs have a row of their own, although the selection counts tasks only.
        QCOMPARE(shown,
                 (QStringList{u"Logo"_s, u"Sketch"_s, u"Project price and extras"_s, u"Harbour"_s,
                              u"Survey"_s, u"Report"_s, u"Travel costs"_s, u"Repairs"_s, u"Call-out"_s}));
        QCOMPARE(card->selectionCount()->text(), u"4 tasks"_s);
        QCOMPARE(card->selectionTotal()->text(), u"3 h \u00B7 "_s + euro(1155));
        MetadataPane* pane = composer->metadataPane();
        QCOMPARE(pane->numberField()->text(), u"2026-0001"_s);
        QCOMPARE(pane->vatRates()->text(), u"21% / 9%"_s);
        // By hand: 1005 at 21% is 211.05 and 150 at 9% is 13.50, together 224.55 on a subtotal of
        // 1155, so the total is 1379.55. Each rate has a row with its own base.
        QCOMPARE(
            pane->totalsRows(),
            (QStringList{u"Subtotal: "_s + euro(1155), u"VAT 21% on "_s + euro(1005) + u": "_s + euro(211.05),
                         u"VAT 9% on "_s + euro(150) + u": "_s + euro(13.5), u"Total: "_s + euro(1379.55)}));

        // A click on Survey's check box leaves it out.
        TaskTreeView* tree = card->tree();
        const int survey = rowOf(model, u"Survey"_s);
        // visualRect() answers in coordinates of the viewport, so the click below goes to the
        // viewport and not to the tree itself. The geometry helper that places the check box takes
        // the row's data as well as its rectangle.
        const QRect surveyLine = tree->visualRect(model.index(survey));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          TaskTreeGeometry::checkBox(model.row(survey), surveyLine).center());
        QVERIFY(!state.fields().selectedTaskIds.contains(seed.survey.id));
        QCOMPARE(card->selectionCount()->text(), u"3 tasks"_s);
        // Survey is worth 150, so the subtotal falls from 1155 to 1005 at once, without a wait for
        // the server.
        QCOMPARE(pane->totalsRows().first(), u"Subtotal: "_s + euro(1005));

        // Space on a project ticks all of its tasks; Left folds it.
        const int harbour = rowOf(model, u"Harbour"_s);
        // The keys act on the current row of the focused tree, so both the focus and the current
        // index are set before Space is sent.
        tree->setFocus();
        tree->setCurrentIndex(model.index(harbour));
        QTest::keyClick(tree, Qt::Key_Space);
        // Harbour was ticked only in part after Survey was left out. Space then completes the
        // project instead of clearing it.
        QVERIFY(state.fields().selectedTaskIds.contains(seed.survey.id));
        QTest::keyClick(tree, Qt::Key_Left);
        QCOMPARE(rowOf(model, u"Survey"_s), -1);
        QTest::keyClick(tree, Qt::Key_Right);
        // Survey can never be row 0, because its project's row stands above it, so a result above
        // 0 means that it is listed again.
        QVERIFY(rowOf(model, u"Survey"_s) > 0);

        // The travel switch leaves the trip off the invoice.
        const int travel = rowOf(model, u"Travel costs"_s);
        QTest::mouseClick(
            tree->viewport(), Qt::LeftButton, {},
            TaskTreeGeometry::toggle(model.row(travel), tree->visualRect(model.index(travel))).center());
        // Travel is left out per project: the set holds Harbour's id and not that of a task or
        // trip. The trip costs 5, so the full subtotal of 1155 becomes 1150.
        QVERIFY(state.fields().skipTravel.contains(seed.harbour.id));
        QCOMPARE(pane->totalsRows().first(), u"Subtotal: "_s + euro(1150));

        // A client from the list fills the block and hides "Save as client".
        Client acme;
        acme.id = u"c1"_s;
        acme.user_id = m_fx.me().id;
        // The "&" in the name shows whether menu and button keep it as a letter; unescaped, Qt
        // would swallow it as a shortcut mark.
        acme.name = u"Acme & Zn BV"_s;
        acme.email = u"ap@acme.nl"_s;
        acme.address = u"Kade 1"_s;
        // The client goes straight into the store, with no trip to the server, so the picker can
        // list it without a wait.
        StoreSeed::clients(m_fx.store(), {acme});
        QVERIFY(pane->saveClientRow()->isVisible());
        // Checked by itself first, so that a missing entry fails the test here rather than
        // crashing on trigger() in the next line. Each call of menuItem() has the menu filled
        // again, which is why no pointer is carried over from one call to the next.
        QVERIFY(menuItem(pane->clientPicker(), u"Acme & Zn BV"_s));
        menuItem(pane->clientPicker(), u"Acme & Zn BV"_s)->trigger();
        QCOMPARE(pane->clientNameField()->text(), u"Acme & Zn BV"_s);
        QCOMPARE(pane->clientAddressField()->toPlainText(), u"Kade 1"_s);
        QVERIFY(
            UiTest::shownMenuText(pane->clientPicker()->text()).startsWith(u"Acme & Zn BV\nap@acme.nl"_s));
        QVERIFY(!pane->saveClientRow()->isVisible());
        // Taking the client away brings the offer to save one back, with its switch off: the
        // choice made before must not leave the switch on.
        menuItem(pane->clientPicker(), u"No client"_s)->trigger();
        QVERIFY(pane->saveClientRow()->isVisible());
        QVERIFY(!pane->saveClientSwitch()->isOn());

        // Typing a number keeps it; the due date can be switched off.
        pane->numberField()->clear();
        QTest::keyClicks(pane->numberField(), u"A-17"_s);
        QCOMPARE(state.fields().invoiceNumber, u"A-17"_s);
        QTest::mouseClick(pane->dueSwitch(), Qt::LeftButton);
        QVERIFY(!state.fields().dueEnabled);
        QVERIFY(!pane->dueField()->isVisible());
    }

    void manualVatAndTheActions()
    {
        TestClock clock(ComposerSeed::now());
        ComposerSeed::make(m_fx.me());
        InvoiceWindow window(m_fx.store(), m_fx.auth(), nullptr, false);
        int saves = 0;
        int exports = 0;
        window.setSaveHandler(
            [&saves](ComposerSnapshot snapshot, InvoiceStatus) -> QCoro::Task<ComposerSaveOutcome> {
                ++saves;
                Invoice stored;
                // The number is handed back as the snapshot had it, which makes the text of the
                // toast below predictable. With the real handler the backend gives the number.
                stored.number = snapshot.invoiceNumber;
                co_return ComposerSaveOutcome{stored, std::nullopt, std::nullopt};
            });
        window.setExportHandler([&exports](const ComposerSnapshot&, const ComposerNotice&) { ++exports; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ComposerState& state = window.composer()->state();
        MetadataPane* pane = window.composer()->metadataPane();
        // Both conditions are needed. The actions depend on the billing bookkeeping as well as on
        // the work, and waiting for one alone could find the buttons still disabled.
        QTRY_VERIFY(state.billingStateReady() && !state.fields().working);
        QVERIFY(pane->saveDraftButton()->isEnabled());

        QTest::mouseClick(pane->vatSwitch(), Qt::LeftButton);
        QVERIFY(state.fields().vatOverride);
        QCOMPARE(pane->vatField()->value(), std::optional(21.0));
        QCOMPARE(pane->vatRates()->text(), u"21%"_s);
        // One rate now covers the whole subtotal: 1155 at 21% is 242.55, where the separate rates
        // gave 224.55. The row drops its base, since that is the subtotal just above it.
        QCOMPARE(pane->totalsRows()[1], u"VAT 21%: "_s + euro(242.55));

        QLineEdit* percent = pane->vatField()->lineEdit();
        // Selecting the text first makes the typed letters replace the old rate.
        percent->selectAll();
        QTest::keyClicks(percent, u"abc"_s);
        // The state remembers that the text is no number, and saving a draft, saving as sent and
        // downloading are all blocked by it. A valid rate alone lifts the block again, as the next
        // step shows.
        QVERIFY(state.fields().vatInvalid);
        QVERIFY(!pane->saveDraftButton()->isEnabled());
        QVERIFY(!pane->saveSentButton()->isEnabled());
        QVERIFY(!pane->downloadButton()->isEnabled());
        percent->selectAll();
        QTest::keyClicks(percent, u"9"_s);
        QVERIFY(pane->downloadButton()->isEnabled());
        // 1155 at 9% is 103.95, which also proves that the rate typed last is the one in use.
        QCOMPARE(pane->totalsRows()[1], u"VAT 9%: "_s + euro(103.95));

        QTest::mouseClick(pane->downloadButton(), Qt::LeftButton);
        // Compared without a wait, so the export handler has to be called within the click itself.
        QCOMPARE(exports, 1);
        QTest::mouseClick(pane->saveSentButton(), Qt::LeftButton);
        // A sent invoice is printed before it is saved: as long as the other saves wait.
        QTRY_COMPARE_WITH_TIMEOUT(window.composer()->toast()->text(), u"Invoice 2026-0001 saved"_s, 30000);
        // Counted after the toast, when the save has run to its end.
        QCOMPARE(saves, 1);
    }

    // The same button with the real save handler, followed to the rows on the server. Besides the
    // number and status it checks that the stored total is the one the user saw, that a PDF path
    // was stored with a sent invoice, and that the store's own list holds the invoice too.
    void saveButtonStoresTheInvoiceOnTheServer()
    {
        TestClock clock(ComposerSeed::now());
        ComposerSeed::make(m_fx.me());
        InvoiceWindow window(m_fx.store(), m_fx.auth(), nullptr, false);
        window.setSaveHandler(ComposerSaving::saveHandler(m_fx.store(), m_fx.auth(), &window));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ComposerState& state = window.composer()->state();
        MetadataPane* pane = window.composer()->metadataPane();
        QTRY_VERIFY(state.billingStateReady() && !state.fields().working);
        // Taken before the click, because a finished save empties the composer and the totals go
        // with it.
        const QStringList totals = pane->totalsRows();

        // A double click saves one invoice, under the number the backend gives.
        QTest::mouseClick(pane->saveSentButton(), Qt::LeftButton);
        // This click arrives while the first save is still under way, which is the moment when a
        // second invoice could come into being. The count of rows below shows that it did not.
        QTest::mouseClick(pane->saveSentButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(window.composer()->toast()->text(), u"Invoice 2026-0001 saved"_s, 30000);

        // Asks for all columns. The request carries the test user's token, so the rows are read
        // with that user's rights.
        const QueryItems everything{{u"select"_s, u"*"_s}};
        const QList<AnyRow> invoices =
            awaitTask(Supabase::shared().select<AnyRow>(u"invoices"_s, m_fx.me().token, everything));
        QCOMPARE(invoices.size(), 1);
        const QJsonObject invoice = invoices.first().json.toObject();
        QCOMPARE(invoice.value(u"number"_s).toString(), u"2026-0001"_s);
        QCOMPARE(invoice.value(u"status"_s).toString(), u"sent"_s);
        // Both sides are compared as formatted text: the label is cut from the last totals row,
        // and the stored number is formatted in the same way. Rounding below a cent therefore
        // plays no part.
        QCOMPARE(euro(invoice.value(u"total"_s).toDouble()), totals.last().mid(u"Total: "_s.size()));
        QVERIFY(!invoice.value(u"pdf_path"_s).toString().isEmpty());
        const QList<AnyRow> lines =
            awaitTask(Supabase::shared().select<AnyRow>(u"invoice_lines"_s, m_fx.me().token, everything));
        QVERIFY(!lines.isEmpty());
        QCOMPARE(m_fx.store().account().invoices().first().number, u"2026-0001"_s);
    }

    // A design whose rows cannot all be printed: the download and the save
    // fall back to the plain invoice page, and the composer says so where the
    // user works, in a window of 1366 by 768, also once the saved invoice has
    // left it.
    void unprintableDesignIsToldWhenDownloadingAndSaving()
    {
        TestClock clock(ComposerSeed::now());
        ComposerSeed::make(m_fx.me());
        // The design's one table row is pushed 3000 pixels up, off the sheet. It stands in the
        // document but cannot show in print, which is what makes the printing fall back to the
        // plain page.
        const QString unprintable = u"<html><body><h1>{{number}}</h1><table><tbody>"
                                    "<tr style=\"position:relative;top:-3000px\"><td>Hidden work</td></tr>"
                                    "</tbody></table></body></html>"_s;
        StoreFixture::insertRow<AnyRow>(
            m_fx.me(), u"invoice_templates"_s,
            QJsonObject{{u"name"_s, u"Broken design"_s},
                        {u"style"_s, QJsonObject{{u"company"_s, u"Studio Vos"_s},
                                                 {u"custom_template_html"_s, unprintable}}}});
        InvoiceWindow window(m_fx.store(), m_fx.auth(), nullptr, false);
        window.setSaveHandler(ComposerSaving::saveHandler(m_fx.store(), m_fx.auth(), &window));
        window.setExportHandler(ComposerSaving::exportHandler(&window));
        window.resize(1366, 768);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.size(), QSize(1366, 768));
        ComposerState& state = window.composer()->state();
        MetadataPane* pane = window.composer()->metadataPane();
        QTRY_VERIFY(state.billingStateReady() && !state.fields().working);
        // isVisible() is also true for a widget that is scrolled out of sight, so the lambda asks
        // for a part that is really exposed and for the whole rectangle to lie inside the window.
        // In a window 768 high, a button 30 high that starts at 760 would fail.
        const auto shownInWindow = [&window](QWidget* widget) {
            return widget->isVisible() && !widget->visibleRegion().isEmpty() &&
                   window.rect().contains(QRect(widget->mapTo(&window, QPoint()), widget->size()));
        };
        // Kept in a variable and checked, since trigger() on a missing entry would crash the test
        // instead of failing it.
        QAction* broken = menuItem(pane->templatePicker(), u"Broken design"_s);
        QVERIFY(broken);
        broken->trigger();
        QTRY_VERIFY(pane->downloadButton()->isVisible());

        // The user scrolls down to the button.
        QScrollArea* column = nullptr;
        // The nearest scroll area above the pane is the column that the user scrolls. The loop
        // stops at the first one it finds, or ends with null at the top of the window.
        for (QWidget* up = pane->parentWidget(); up && !column; up = up->parentWidget())
            column = qobject_cast<QScrollArea*>(up);
        QVERIFY(column);
        column->ensureWidgetVisible(pane->downloadButton());
        QVERIFY(shownInWindow(pane->downloadButton()));
        QTest::mouseClick(pane->downloadButton(), Qt::LeftButton);
        QFileDialog* dialog = nullptr;
        // The dialog is found by its object name, and only after the print is done, hence the long
        // limit. The extra parentheses keep the assignment in one macro argument, and it is
        // repeated on each try until the dialog exists.
        QTRY_VERIFY_WITH_TIMEOUT((dialog = window.findChild<QFileDialog*>(u"exportPdf"_s)), 120000);
        QCOMPARE(pane->actionMessage()->text(),
                 u"The invoice's design could not be printed, so the PDF holds the plain invoice page."_s);
        // Waited for, because the message may have to be brought into view after its text is set.
        QTRY_VERIFY(shownInWindow(pane->actionMessage()));
        // Rejected, so no file is written; this test is about the message and not about the PDF.
        dialog->reject();

        SaveNoticeBar* notice = window.composer()->saveNotice();
        // The download tells its story beside the buttons and leaves the strip hidden. The strip
        // is for saving, after which the buttons are gone.
        QVERIFY(!notice->isVisible());
        QTest::mouseClick(pane->saveDraftButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(window.composer()->toast()->text(), u"Invoice 2026-0001 saved"_s, 120000);
        const QString saved =
            u"The invoice's design could not be printed, so it was saved with the plain invoice page."_s;
        QTRY_VERIFY(!pane->downloadButton()->isVisible()); // the composer is emptied for the next invoice
        QTRY_VERIFY(shownInWindow(notice));
        QCOMPARE(notice->textLabel()->text(), saved);
        QCOMPARE(notice->accessibleName(), saved);
        // Toast and strip can be up at the same moment, and neither may cover the other.
        QVERIFY(!window.composer()->toast()->geometry().intersects(notice->geometry()));
        // The store keeps the same sentence as its last error, so it can be read outside this
        // composer too.
        QCOMPARE(m_fx.store().lastError(), std::optional(saved));

        // Closed from the keyboard.
        notice->closeButton()->setFocus();
        // Space presses the focused button, so this also shows that the strip can be closed
        // without a mouse.
        QTest::keyClick(notice->closeButton(), Qt::Key_Space);
        QVERIFY(!notice->isVisible());
    }

    // The house style names no VAT rate: work without a rate of its own goes
    // out at 0 %, as earlier releases billed it; work at its own 9 % at 9 %.
    //   Studio (only an hourly rate, as earlier releases wrote it), 60 an
    //   hour, Copy 1 h = 60;  Pantry, 40 an hour at 9 %, Shelf 1 h = 40.
    void savedInvoiceTaxesWorkWithoutARateAsTheProjectShows()
    {
        // The expected sum is 60 at 0% plus 40 at 9%, which is 3.60 VAT and a total of 103.60.
        // Taxing both projects at 9% would give 109.
        TestClock clock(ComposerSeed::now());
        const TestUser& me = m_fx.me();
        const Project studio = StoreFixture::insertProject(me, u"Studio"_s, {{u"hourly_rate"_s, 60}});
        // The project states its rate as a fraction, 0.09, while the invoice lines read back below
        // hold a percentage, 9. The two must not be mixed up when figures are added here.
        const Project pantry = StoreFixture::insertProject(
            me, u"Pantry"_s,
            {{u"billing"_s,
              QJsonObject{{u"model"_s, u"hourly"_s}, {u"unit_price"_s, 40}, {u"vat_rate"_s, 0.09}}}});
        StoreFixture::insertEntry(me, StoreFixture::insertTask(me, studio.id, u"Copy"_s),
                                  ComposerSeed::at(u"2026-12-12T12:00:00Z"_s), 3600);
        StoreFixture::insertEntry(me, StoreFixture::insertTask(me, pantry.id, u"Shelf"_s),
                                  ComposerSeed::at(u"2026-12-11T12:00:00Z"_s), 3600);
        InvoiceWindow window(m_fx.store(), m_fx.auth(), nullptr, false);
        window.setSaveHandler(ComposerSaving::saveHandler(m_fx.store(), m_fx.auth(), &window));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ComposerState& state = window.composer()->state();
        MetadataPane* pane = window.composer()->metadataPane();
        QTRY_VERIFY(state.billingStateReady() && !state.fields().working);
        // Waits for the total as shown before saving, so a wrong figure on the server can be told
        // from a wrong figure on screen.
        QTRY_COMPARE(pane->totalsRows().last(), u"Total: "_s + euro(103.6));

        QTest::mouseClick(pane->saveSentButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(window.composer()->toast()->text(), u"Invoice 2026-0001 saved"_s, 30000);
        const QueryItems everything{{u"select"_s, u"*"_s}};
        const QList<AnyRow> invoices =
            awaitTask(Supabase::shared().select<AnyRow>(u"invoices"_s, m_fx.me().token, everything));
        QCOMPARE(invoices.size(), 1);
        QCOMPARE(invoices.first().json[u"vat_amount"_s].toDouble(), 3.6);
        QCOMPARE(invoices.first().json[u"total"_s].toDouble(), 103.6);
        // The amount can serve as the key because the two lines differ, 40 and 60. A map sorts
        // them, so the order in which the server returns the rows does not matter. A line without
        // a rate reads as -1 and would not pass for the expected 0.
        QMap<double, double> percentByAmount;
        for (const AnyRow& line :
             awaitTask(Supabase::shared().select<AnyRow>(u"invoice_lines"_s, m_fx.me().token, everything)))
            percentByAmount.insert(line.json[u"amount"_s].toDouble(), line.json[u"vat_rate"_s].toDouble(-1));
        QCOMPARE(percentByAmount, (QMap<double, double>{{40.0, 9.0}, {60.0, 0.0}}));
    }

    // AI-made templates stored before templates placed the VAT per rate show
    // only the VAT total; the seed's invoice at 21 % and 9 %, downloaded in
    // one, still states each rate once, with its base and its VAT, on one
    // sheet of the design.
    void aStoredTemplatePrintsTheVatOfEachRate_data()
    {
        // The designs differ in how they lay out the totals, since the rows for each rate have to
        // fit into whatever markup surrounds {{vat_amount}}. The first places {{vat_rows_html}}
        // itself; the other three know nothing of that placeholder.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("ownRows"); // the rows of {{vat_rows_html}}, without rules for them
        QTest::newRow("its own rows") << uR"html(<!doctype html><html><head></head><body>
<h1>Factuur {{number}}</h1><table><tbody>{{line_rows_html}}</tbody></table>
<p>Subtotaal {{subtotal}}</p><p>BTW {{vat_rate}}%: {{vat_amount}}</p>{{vat_rows_html}}<p>Totaal {{grand}}</p>
</body></html>)html"_s << true;
        // Each total is a flex row of two spans, so label and amount are pushed to opposite edges
        // by the design's own rule.
        QTest::newRow("rows of a flex column") << uR"html(<!doctype html><html><head><style>
.row { display: flex; justify-content: space-between; }
</style></head><body><header><h1>Factuur {{number}}</h1></header><main>
<table><tbody>{{line_rows_html}}</tbody></table>
<div class="row"><span>Subtotaal</span><span>{{subtotal}}</span></div>
<div class="row"><span>BTW {{vat_rate}}%</span><span>{{vat_amount}}</span></div>
<div class="row"><span>Totaal</span><span>{{grand}}</span></div>
</main><footer>{{company}}</footer></body></html>)html"_s
                                               << false;
        // Here the VAT stands in a table row between others, and a second table holds the work
        // lines, so the rows of the rates have to end up in the right one of the two.
        QTest::newRow("a table of totals") << uR"html(<!doctype html><html><head></head><body>
<h1>Factuur {{number}}</h1><table class="lines"><tbody>{{line_rows_html}}</tbody></table>
<table class="totals"><tr><td>Subtotaal</td><td>{{subtotal}}</td></tr>
<tr><td>BTW {{vat_rate}}%</td><td class="amt">{{vat_amount}}</td></tr>
<tr class="grand"><td>Totaal</td><td>{{grand}}</td></tr></table>
<footer>{{company}}</footer></body></html>)html"_s
                                           << false;
        // A sheet of its own size around everything, totals written straight into it.
        QTest::newRow("a wrapper around the sheet") << uR"html(<!doctype html><html><head><style>
body { margin: 0; }
.page { width: 794px; height: 1123px; padding: 56px; box-sizing: border-box; overflow: hidden; }
.label { color: #666; }
</style></head><body><div class="page">
<h1>Factuur {{number}}</h1>
<table><tbody>{{line_rows_html}}</tbody></table>
<span class="label">Subtotaal</span> {{subtotal}}<br>
<span class="label">BTW {{vat_rate}}%</span> <strong>{{vat_amount}}</strong><br>
<span class="label">Totaal</span> <strong>{{grand}}</strong>
<footer>{{company}}</footer>
</div></body></html>)html"_s << false;
    }

    // Downloads the seed's invoice in the stored design and reads the written PDF back as text.
    // Finding the design's own heading matters as much as the amounts, because a fallback to the
    // plain page could state the VAT correctly and hide the failure.
    void aStoredTemplatePrintsTheVatOfEachRate()
    {
        QFETCH(QString, stored);
        QFETCH(bool, ownRows);
        TestClock clock(ComposerSeed::now());
        ComposerSeed::make(m_fx.me());
        StoreFixture::insertRow<AnyRow>(
            m_fx.me(), u"invoice_templates"_s,
            QJsonObject{{u"name"_s, u"Studio AI"_s},
                        {u"style"_s, QJsonObject{{u"company"_s, u"Studio Vos"_s},
                                                 {u"html_template"_s, u"aiCustom"_s},
                                                 {u"custom_template_html"_s, stored}}}});
        InvoiceWindow window(m_fx.store(), m_fx.auth(), nullptr, false);
        window.setExportHandler(ComposerSaving::exportHandler(&window));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ComposerState& state = window.composer()->state();
        MetadataPane* pane = window.composer()->metadataPane();
        QTRY_VERIFY(state.billingStateReady() && !state.fields().working);
        // The design was put on the server alone, so the window learns of it with its own loading.
        // Each try fills the menu anew until the entry is there.
        QTRY_VERIFY(menuItem(pane->templatePicker(), u"Studio AI"_s));
        menuItem(pane->templatePicker(), u"Studio AI"_s)->trigger();
        QCOMPARE(state.selectedTemplate()->name, u"Studio AI"_s);

        QTest::mouseClick(pane->downloadButton(), Qt::LeftButton);
        QFileDialog* panel = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((panel = window.findChild<QFileDialog*>(u"exportPdf"_s)), 60000);
        // The folder and the PDF in it are removed when the slot ends, also after a failed check.
        const QTemporaryDir folder;
        panel->setDirectory(folder.path());
        // The dialog suggests a file name by itself, and moving it to the temporary folder must
        // keep that name. The next line makes sure that nothing is written anywhere else.
        const QString path = panel->selectedFiles().value(0);
        QVERIFY2(path.startsWith(folder.path()), qPrintable(path));
        // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the
        // file dialog's own version still runs.
        static_cast<QDialog*>(panel)->accept();
        // The file appears some time after the dialog was accepted.
        QTRY_VERIFY(QFile::exists(path));

        const QStringList pages = InvoiceFixture::pdfPageTexts(path);
        // The extra rows must not push the design onto a second sheet.
        QCOMPARE(pages.size(), 1);
        const QString& text = pages.first();
        QVERIFY2(text.contains(u"Factuur2026-0001"_s), qPrintable(text)); // the design, not the plain page
        const auto money = [](double amount) { return InvoiceText::money(amount, u"EUR"_s); };
        // The combined label stands for both rates, and 224.55 is the sum of 211.05 and 13.50.
        // Wanted texts are flattened like the page's text, in which blanks are gone, as
        // "Factuur2026-0001" above shows.
        for (const QString& wanted :
             {u"BTW 21% / 9%"_s, money(224.55), money(211.05), money(13.5), money(1379.55)})
            QVERIFY2(text.contains(InvoiceFixture::flattened(wanted)), qPrintable(wanted + u" in "_s + text));
        // Counted rather than merely found: a design that places the rows itself must not be given
        // them a second time.
        for (const QString& line : {u"BTW · 21% over "_s + money(1005), u"BTW · 9% over "_s + money(150)})
            QVERIFY2(text.count(InvoiceFixture::flattened(line)) == 1,
                     qPrintable(line + u" once in "_s + text));
        if (ownRows) {
            // Label and amount stand apart; the text reads the money texts' own blanks as plain ones.
            const auto plainBlanks = [](QString text) {
                // The two characters are the no-break space and the narrow no-break space. They
                // are replaced on both sides of the comparison, so that only a missing blank
                // counts as a difference.
                return text.replace(QChar(0x00A0), u' ').replace(QChar(0x202F), u' ');
            };
            // This reading keeps the blanks that the other one drops. Without them, a label run
            // together with its amount would go unnoticed.
            const QString asRead = plainBlanks(InvoiceFixture::pdfPagesAsRead(path).value(0));
            for (const QString& line : {u"BTW · 21% over "_s + money(1005) + u' ' + money(211.05),
                                        u"BTW · 9% over "_s + money(150) + u' ' + money(13.5)})
                QVERIFY2(asRead.contains(plainBlanks(line)), qPrintable(line + u" in "_s + asRead));
        }
    }

    // The line under the list counts the billed time of the projects listed,
    // not of the project the sidebar shows.
    //   Done (shown in the sidebar, nothing open): 2 entries billed;
    //   Harbour (listed): Moorings, 3 entries billed beside its open work.
    void billedTimeLeftOutIsCountedForTheListedProjects()
    {
        // Billed entries are made on both sides so that a wrong count gives itself away: counting
        // the sidebar's project would give 2 and counting both projects 5, while the right answer
        // is 3.
        TestClock clock(ComposerSeed::now());
        const ComposerSeed seed = ComposerSeed::make(m_fx.me());
        const TestUser& me = m_fx.me();
        const AnyRow invoice = StoreFixture::insertRow<AnyRow>(me, u"invoices"_s,
                                                               {{u"number"_s, u"F-1"_s},
                                                                {u"status"_s, u"sent"_s},
                                                                {u"total"_s, 0},
                                                                {u"issued_at"_s, u"2026-12-01"_s}});
        // An entry counts as billed through its row in invoice_entries, which ties it to the
        // invoice. The entry is therefore inserted first, since the link needs its id.
        const auto billedEntry = [&](const TaskItem& task, const QString& endedAt) {
            const TimeEntry entry = StoreFixture::insertEntry(me, task, ComposerSeed::at(endedAt), 600);
            StoreFixture::insertRow<AnyRow>(
                me, u"invoice_entries"_s,
                {{u"invoice_id"_s, invoice.json[u"id"_s]}, {u"time_entry_id"_s, entry.id}});
        };
        const Project done = StoreFixture::insertProject(me, u"Done"_s);
        const TaskItem filing = StoreFixture::insertTask(me, done.id, u"Filing"_s);
        billedEntry(filing, u"2026-12-01T10:00:00Z"_s);
        billedEntry(filing, u"2026-12-02T10:00:00Z"_s);
        const TaskItem moorings = StoreFixture::insertTask(me, seed.harbour.id, u"Moorings"_s);
        for (const QString& endedAt :
             {u"2026-12-03T10:00:00Z"_s, u"2026-12-04T10:00:00Z"_s, u"2026-12-05T10:00:00Z"_s})
            billedEntry(moorings, endedAt);

        // Built after the rows are in place, so the first load already brings the billed entries
        // along.
        InvoiceWindow window(m_fx.store(), m_fx.auth(), nullptr, false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ComposerState& state = window.composer()->state();
        QTRY_VERIFY(state.billingStateReady() && !state.fields().working);
        // Sets what the sidebar would set. The line under the list is read right after it, with no
        // further loading in between.
        state.edit([&done](ComposerFields& f) { f.selectedProjectId = done.id; });
        QLabel* excluded = window.composer()->taskCard()->excludedLine();
        QVERIFY(excluded->isVisible());
        QCOMPARE(excluded->text(), u"3 time entries already billed, left out"_s);

        // Only what ended inside the period counts.
        state.edit([](ComposerFields& f) { f.from = ComposerSeed::at(u"2026-12-05T00:00:00Z"_s); });
        QCOMPARE(excluded->text(), u"1 time entry already billed, left out"_s);
    }

    void bannerAndEmptyState()
    {
        TestClock clock(ComposerSeed::now());
        // Nothing but the house style exists, so the loaded account has no project and no work. An
        // empty list is not an error, and the banner has to stay hidden.
        InvoiceWindow window(m_fx.store(), m_fx.auth(), nullptr, false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ComposerState& state = window.composer()->state();
        QTRY_VERIFY(state.billingStateReady() && !state.fields().working);
        TaskTreeCard* card = window.composer()->taskCard();
        QVERIFY(card->emptyState()->isVisible());
        QVERIFY(!card->banner()->isVisible());
        QVERIFY(card->emptyFigures()->text().contains(u"Projects loaded: 0"_s));
        // Nothing to bill: no totals and no actions.
        QVERIFY(!window.composer()->metadataPane()->totalsCard()->isVisible());
        QVERIFY(!window.composer()->metadataPane()->saveDraftButton()->isVisible());
        // The archive's tab shows once the archive is given.
        QVERIFY(!window.archiveTab()->isVisible());
        window.setArchivePage(new QLabel(u"archive"_s));
        QVERIFY(window.archiveTab()->isVisible());
        QTest::mouseClick(window.archiveTab(), Qt::LeftButton);
        QCOMPARE(window.mode(), InvoiceWindow::Mode::archive);
        // While the archive shows, composer() returns null. A pointer or reference taken from the
        // composer must not be used across a change of tab; ask the window for it again, as the
        // last lines do.
        QVERIFY(!window.composer());
        QTest::mouseClick(window.composerTab(), Qt::LeftButton);
        QVERIFY(window.composer());
    }

    // What assistive technology reaches of the invoice window: every control
    // shown has a role, a name and an action that does what a click does; the
    // tabs' actions change the tab; an open menu is among the application's
    // windows; the archive's rows are not read while the composer covers them.
    void everyControlIsReachable()
    {
        TestClock clock(ComposerSeed::now());
        ComposerSeed::make(m_fx.me());
        StoreFixture::insertRow<AnyRow>(m_fx.me(), u"invoices"_s,
                                        QJsonObject{{u"number"_s, u"2026-001"_s},
                                                    {u"status"_s, u"sent"_s},
                                                    {u"total"_s, 121},
                                                    {u"issued_at"_s, u"2026-12-01"_s}});
        // Work and invoices are loaded into the store before the window is built, and each call is
        // awaited, so the archive has its invoice from the start.
        awaitTask(m_fx.store().sync().refreshAll(m_fx.auth()));
        awaitTask(m_fx.store().account().loadInvoices(m_fx.auth()));
        InvoiceWindow window(m_fx.store(), m_fx.auth(), nullptr, false);
        auto* archive = new InvoiceArchiveView(m_fx.store(), m_fx.auth());
        window.setArchivePage(archive);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY(window.composer()->state().billingStateReady() &&
                    !window.composer()->state().fields().working);

        // Roles a user can operate. Labels, panes and the like are passed over by the check,
        // though their children are still visited.
        const QList<QAccessible::Role> controls{QAccessible::PushButton,  QAccessible::CheckBox,
                                                QAccessible::RadioButton, QAccessible::ComboBox,
                                                QAccessible::ButtonMenu,  QAccessible::ButtonDropDown,
                                                QAccessible::PageTab,     QAccessible::SpinBox};
        // A std::function, since the lambda has to call itself by name. It gathers what it finds
        // instead of stopping, so one run reports all unusable controls together.
        const std::function<void(QAccessibleInterface*, QStringList&)> walk = [&](QAccessibleInterface* node,
                                                                                  QStringList& unusable) {
            // An invisible node ends the descent, so the archive's contents behind the composer
            // are not examined in this walk.
            if (!node || node->state().invisible)
                return;
            if (controls.contains(node->role())) {
                const QString name = node->text(QAccessible::Name);
                const QAccessibleActionInterface* actions = node->actionInterface();
                // One of the three actions is enough: a plain button is pressed, a switch toggled,
                // and a picker may offer to show its menu.
                const bool acts =
                    actions &&
                    (actions->actionNames().contains(QAccessibleActionInterface::pressAction()) ||
                     actions->actionNames().contains(QAccessibleActionInterface::toggleAction()) ||
                     actions->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
                // A name made of blanks counts as none. The class name is what helps to find such
                // a control, so it is part of the message.
                if (name.trimmed().isEmpty() || !acts)
                    unusable.append(QString::fromLatin1(
                                        node->object() ? node->object()->metaObject()->className() : "?") +
                                    u" \""_s + name + u"\""_s);
            }
            for (int index = 0; index < node->childCount(); ++index)
                walk(node->child(index), unusable);
        };
        QStringList unusable;
        walk(QAccessible::queryAccessibleInterface(&window), unusable);
        QVERIFY2(unusable.isEmpty(), qPrintable(unusable.join(u", "_s)));

        // The tabs: toggling the archive's tab shows the archive, the composer's the composer.
        QAccessibleInterface* archiveTab = QAccessible::queryAccessibleInterface(window.archiveTab());
        // Goes through the accessibility action and not a mouse click, since the point is that a
        // screen reader can change the tab by itself.
        archiveTab->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QTRY_COMPARE(window.mode(), InvoiceWindow::Mode::archive);
        QVERIFY(archiveTab->state().checked);
        QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(archive->list());
        // The rows are waited for first; with none, the loop further down would pass without
        // having checked anything.
        QTRY_VERIFY(rows->childCount() >= 1);
        QAccessibleInterface* composerTab = QAccessible::queryAccessibleInterface(window.composerTab());
        composerTab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(window.mode(), InvoiceWindow::Mode::composer);
        QVERIFY(!archiveTab->state().checked);
        // The list still has its children after the change of tab, but each must report itself
        // invisible, or a reader would speak rows that nobody sees.
        for (int index = 0; index < rows->childCount(); ++index)
            QVERIFY(rows->child(index)->state().invisible);

        // An open menu is read as one of the application's windows.
        QMenu* clients = window.composer()->metadataPane()->clientPicker()->menu();
        // popup() returns at once, unlike exec(), so the test can go on while the menu is open.
        clients->popup(window.mapToGlobal(QPoint(40, 40)));
        QTRY_VERIFY(clients->isVisible());
        QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
        QVERIFY(application->indexOfChild(QAccessible::queryAccessibleInterface(clients)) >= 0);
        clients->close();
        // A closed menu has to leave the list of windows again, although the QMenu object itself
        // lives on.
        QVERIFY(application->indexOfChild(QAccessible::queryAccessibleInterface(clients)) < 0);
    }

    // An assistive tool's cache reads the invoice window's tree while the
    // printed pages change between its questions: more or fewer pages, zoomed,
    // the window narrower and back, so that the pages' scroll bars come and go
    // as they do while a preview is drawn. Every child asked for is there or
    // none, at each screen size.
    void treeIsReadWhileThePagesChange()
    {
        ComposerSeed::make(m_fx.me());
        InvoiceWindow window(m_fx.store(), m_fx.auth());
        window.resize(1366, 768);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ComposerState& state = window.composer()->state();
        QTRY_VERIFY(!state.fields().working && state.selectedTemplate());
        HTMLInvoicePreview* preview = window.composer()->preview();
        // The first render is over before the pages are swapped by hand, so its own result does
        // not arrive in between.
        QTRY_VERIFY_WITH_TIMEOUT(preview->renderCount() > 0 && !preview->isRendering(), 60000);
        PrintedPagesView* pages = preview->pagesView();
        QVERIFY(pages->isVisible());

        QImage page(595, 842, QImage::Format_RGB32);
        page.fill(Qt::white);
        for (const QSize& size : {QSize(1280, 720), QSize(1366, 768), QSize(1920, 1080)}) {
            window.resize(size);
            int step = 0;
            // Reset for each window size, so each size must by itself bring the scroll bar up and
            // take it away.
            bool barShown = false;
            bool barHidden = false;
            AccessibleTreeReader reader([&] {
                // Four steps make a round, and the round sets the values. Step 8 opens round 2 and
                // sets two pages, step 9 zooms to 0.25, step 10 goes back to one page, and step 11
                // gives the full width. In round 1 the zoom stays at 1 and the window becomes 200
                // narrower.
                const int round = step / 4;
                switch (step++ % 4) {
                case 0:
                    pages->setPages(QList<QImage>(round % 3, page));
                    break;
                case 1:
                    pages->setZoom(round % 4 < 2 ? 1 : 0.25);
                    break;
                case 2:
                    pages->setPages(QList<QImage>(1, page));
                    break;
                default:
                    window.resize(round % 2 ? size - QSize(200, 0) : size);
                    break;
                }
                // What the change brings on the next turn (the scroll bars
                // shown or hidden, the layout), leaving the painting for later.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
                // Limited to two kinds of event on purpose: processing everything would paint as
                // well and hide the half-finished state in which a reader may ask its questions.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
                barShown = barShown || pages->verticalScrollBar()->isVisible();
                barHidden = barHidden || !pages->verticalScrollBar()->isVisible();
            });
            const QStringList faults = reader.read();
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"\n"_s)));
            // Without this, a reading that never got as far as the pages would also count as free
            // of faults.
            QVERIFY(reader.reached().contains(u"PrintedPagesView"_s));
            // Proves that the scroll bar really came and went during the reading; otherwise the
            // changes would have tested nothing.
            QVERIFY(barShown && barHidden);
        }
    }

    void narrowWindowStacksThePanes_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<int>("scope");
        // 1080 and 1079 sit on either side of the point where the layout changes, so moving that
        // limit by one pixel makes a row fail. The last column is the least width of the scope
        // column at each window width.
        QTest::newRow("1080") << 1080 << true << 340;
        QTest::newRow("1079") << 1079 << false << 320;
        QTest::newRow("800") << 800 << false << 288;
    }

    void narrowWindowStacksThePanes()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        QFETCH(int, scope);
        // The composer stands alone here, without its window, so the width given is exactly the
        // width the layout decides on.
        ComposerView composer(m_fx.store(), m_fx.auth(), false);
        composer.resize(width, 700);
        composer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&composer));
        QCOMPARE(composer.isWide(), wide);
        // Wider only where its cards need more, and then no wider than that.
        QVERIFY(composer.scopeWidth() >= scope);
        // Delivers the layout pass that is still queued, so that the widths below are those of the
        // finished layout.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QWidget* viewport = composerScopeViewport(composer);
        // Two outcomes are allowed. Either the column has its least width, or it grew, and then
        // its content fills the viewport exactly; a column wider than its cards need fails.
        if (composer.scopeWidth() > scope)
            QCOMPARE(viewport->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly)->width(),
                     viewport->width());
        else
            QCOMPARE(composer.scopeWidth(), scope);
        QVERIFY(composer.metadataPane()->isVisible());
    }

    // The scope column is as wide as its cards need: no button or amount in
    // it runs past its edge, in any language, at any width a 1,280 by 720
    // window gives it.
    void scopeColumnCutsNothing_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("width");
        // Three languages at three widths make nine rows, named for example "de, 900". Label
        // lengths differ by language, so a button that fits in one may be cut in another.
        for (const QString& language : {u"de"_s, u"en"_s, u"nl"_s}) {
            for (const int width : {900, 1080, 1280})
                QTest::addRow("%s, %d", qPrintable(language), width) << language << width;
        }
    }

    void scopeColumnCutsNothing()
    {
        QFETCH(QString, language);
        QFETCH(int, width);
        Loc::shared().setLang(language);
        // The language is shared by the whole program, so the guard puts English back even when a
        // check below returns early. Later tests compare English texts.
        const auto english = qScopeGuard([] { Loc::shared().setLang(u"en"_s); });
        TestClock clock(ComposerSeed::now());
        ComposerSeed::make(m_fx.me());
        ComposerView composer(m_fx.store(), m_fx.auth(), false);
        composer.resize(width, 700);
        composer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&composer));
        // The cards are measured with the seed's work in them, since amounts and filled pickers
        // need more room than empty cards.
        QTRY_COMPARE(composer.state().fields().selectedTaskIds.size(), 4);
        QTRY_VERIFY(!composer.state().fields().working && composer.state().billingStateReady());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

        QWidget* viewport = composerScopeViewport(composer);
        QVERIFY(viewport);
        const auto cutControls = [viewport] {
            QStringList cut;
            for (QWidget* control : viewport->findChildren<QWidget*>()) {
                // The column's own scroll bars are no content, and hidden controls cut nothing.
                if (!control->isVisible() || qobject_cast<QScrollBar*>(control))
                    continue;
                // The point at x = width is the first one past the control, so ending exactly at
                // the edge is allowed. In a viewport of 340, a control at 300 with a width of 40
                // ends at 340 and passes; one pixel more is reported.
                const int right = control->mapTo(viewport, QPoint(control->width(), 0)).x();
                const auto* button = qobject_cast<QPushButton*>(control);
                // The second half catches a button that stays inside the column only because it
                // was squeezed below the width its text asks for.
                if (right > viewport->width() || (button && button->width() < button->sizeHint().width()))
                    cut.append(u"%1 \"%2\" ends at %3 of %4"_s
                                   .arg(QString::fromLatin1(control->metaObject()->className()),
                                        button ? button->text() : control->accessibleName())
                                   .arg(right)
                                   .arg(viewport->width()));
            }
            return cut;
        };
        // The column follows a change of its cards one layout pass later.
        QTRY_VERIFY2(cutControls().isEmpty(), qPrintable(cutControls().join(u"\n"_s)));
        // The task tree among them, whose rows end in their amounts.
        QVERIFY(composer.taskCard()->tree()->isVisible());
    }

    // An account without a design: the design hub asks its first question,
    // and the composer behind it, though it selects the unbilled work,
    // renders no preview of it until a design exists and the composer shows.
    void noPreviewRendersBehindTheDesignHub()
    {
        TestClock clock(ComposerSeed::now());
        ComposerSeed::make(m_fx.me());
        // Removes the house style that init() put there. It has to happen before the window is
        // built, because the design hub shows when the account has no design.
        awaitTask(Supabase::shared().deleteFrom(u"invoice_templates"_s, m_fx.me().token,
                                                {{u"user_id"_s, u"eq."_s + m_fx.me().id}}));
        // Renders that fail at once: only whether one starts counts here.
        InvoiceRendering::setRenderProgram(u"/bin/false"_s);
        // The render program is set for the whole process, so it is given back on leaving, also
        // after a failed check.
        const auto renderAgain = qScopeGuard([] { InvoiceRendering::setRenderProgram(QString()); });
        InvoiceWindow window(m_fx.store(), m_fx.auth());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ComposerState& state = window.composer()->state();
        // The composer has its work selected by now, so there would be something to render; only
        // the hub in front holds it back.
        QTRY_VERIFY(window.designHub() && !state.fields().working &&
                    !state.fields().selectedTaskIds.isEmpty());
        HTMLInvoicePreview* preview = window.composer()->preview();
        // That something does not happen cannot be polled for. The wait is three times the delay
        // after which a change leads to a render, so a render that was wrongly scheduled would
        // have been counted by then.
        QTest::qWait(int(HTMLInvoicePreview::settleDelay.count()) * 3);
        QCOMPARE(preview->renderCount(), 0);

        StoreFixture::insertRow<AnyRow>(
            m_fx.me(), u"invoice_templates"_s,
            QJsonObject{{u"name"_s, u"Studio Vos"_s},
                        {u"is_default"_s, true},
                        {u"style"_s, QJsonObject{{u"company"_s, u"Studio Vos"_s}}}});
        awaitTask(m_fx.store().account().loadInvoiceTemplates(m_fx.auth()));
        QTRY_VERIFY(!window.designHub());
        // The count rises although the program fails, so it tells that a render was tried and not
        // that a page came out.
        QTRY_VERIFY_WITH_TIMEOUT(preview->renderCount() > 0, 30000);
    }

    void composerTakesTheActiveTemplateUntilTheUserChooses()
    {
        // No template yet: the design hub shows, with a composer built behind it.
        awaitTask(Supabase::shared().deleteFrom(u"invoice_templates"_s, m_fx.me().token,
                                                {{u"user_id"_s, u"eq."_s + m_fx.me().id}}));
        InvoiceWindow window(m_fx.store(), m_fx.auth(), nullptr, false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ComposerState& state = window.composer()->state();
        QTRY_VERIFY(!state.fields().working && window.designHub());
        QVERIFY(!state.selectedTemplate());

        // The style made in the hub is what the composer then uses.
        const auto addStyle = [this](const QString& company) {
            StoreFixture::insertRow<AnyRow>(m_fx.me(), u"invoice_templates"_s,
                                            QJsonObject{{u"name"_s, company},
                                                        {u"is_default"_s, true},
                                                        {u"style"_s, QJsonObject{{u"company"_s, company}}}});
            awaitTask(m_fx.store().account().loadInvoiceTemplates(m_fx.auth()));
        };
        addStyle(u"R&D Studio Vos"_s);
        QTRY_VERIFY(!window.designHub());
        ComposerView* composer = window.composer();
        // The composer behind the hub is the very one that comes forward, so the reference taken
        // at the start still holds here.
        QCOMPARE(&composer->state(), &state);
        QTRY_VERIFY(state.selectedTemplate());
        QCOMPARE(state.selectedTemplate()->name, u"R&D Studio Vos"_s);
        QCOMPARE(composer->brandCard()->nameLabel()->text(), u"R&D Studio Vos"_s);
        // The picker shows the name as written, "&" included.
        QCOMPARE(UiTest::shownMenuText(composer->metadataPane()->templatePicker()->text()),
                 u"R&D Studio Vos"_s);
        QCOMPARE(state.snapshot().style->company, std::optional(u"R&D Studio Vos"_s));

        // A choice of the user's, even the built-in layout, stays when the templates change.
        QAction* none = menuItem(composer->metadataPane()->templatePicker(), u"None (built-in)"_s);
        QVERIFY(none);
        none->trigger();
        QVERIFY(!state.selectedTemplate());
        addStyle(u"Atelier Noord"_s);
        // Two, because the house style was deleted at the start. The events are then processed, to
        // give the composer its chance to react before the check that it did not.
        QTRY_COMPARE(m_fx.store().account().invoiceTemplates().size(), 2);
        QCoreApplication::processEvents();
        QVERIFY(!state.selectedTemplate());

        // A fresh composer takes the active template again.
        window.startFresh();
        // Asks the window for its composer again, since the state used so far belongs to the one
        // before the fresh start.
        QTRY_VERIFY(window.composer()->state().selectedTemplate());
        QCOMPARE(window.composer()->state().selectedTemplate()->name, u"Atelier Noord"_s);
    }

    void templateChipShowsItsDotBesideTheName()
    {
        StoreFixture::insertRow<AnyRow>(
            m_fx.me(), u"invoice_templates"_s,
            QJsonObject{
                {u"name"_s, u"House style"_s},
                {u"is_default"_s, true},
                {u"style"_s, QJsonObject{{u"company"_s, u"Studio Vos"_s}, {u"accent_hex"_s, u"#2F6FDE"_s}}}});
        InvoiceWindow window(m_fx.store(), m_fx.auth(), nullptr, false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QLabel* name = window.templateChip();
        // The chip shows the company of the style and not the name of the template, "House style".
        QTRY_COMPARE(name->text(), u"Studio Vos"_s);
        QWidget* chip = name->parentWidget();
        QLabel* dot = nullptr;
        // The dot has no accessor, so it is taken as the chip's label that is not the name. A
        // further label in the chip would make this pick unreliable.
        for (QLabel* candidate : chip->findChildren<QLabel*>()) {
            if (candidate != name)
                dot = candidate;
        }
        QVERIFY(dot);
        QCoreApplication::sendPostedEvents(); // the chip laid out with its text

        // The accent fills the dot and stays out of the name's place.
        const QColor accent(u"#2F6FDE"_s);
        QVERIFY(!dot->geometry().intersects(name->geometry()));
        QVERIFY(showsColour(dot, accent));
        QVERIFY(!showsColour(name, accent));
        const QImage drawn = chip->grab().toImage();
        // The grab is in device pixels while geometry() is in logical ones. At a ratio of 2, a dot
        // centred on 10, 12 is looked up at 20, 24.
        const qreal scale = drawn.devicePixelRatio();
        const QPoint dotCentre = dot->geometry().center() * scale;
        QCOMPARE(drawn.pixelColor(dotCentre).name(), accent.name());
    }

    // Letters typed at ten a second, in bursts the preview renders between,
    // with the pointer resting on the preview. A print on a web view of this
    // process maps a window of one A4 page at the screen's corner for each
    // render; under X without a window manager the keyboard then types into
    // whatever window lies under the pointer, and letters were lost. Printed
    // by the render program, no window comes up, and every letter arrives.
    void typingOverTheRenderingPreviewKeepsEveryLetter()
    {
        ComposerSeed::make(m_fx.me());
        InvoiceWindow window(m_fx.store(), m_fx.auth());
        window.show();
        window.activateWindow();
        // Active and not merely exposed, because keys go to the window that has the focus.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        ComposerState& state = window.composer()->state();
        QTRY_VERIFY(!state.fields().working && state.selectedTemplate());
        HTMLInvoicePreview* preview = window.composer()->preview();
        QTRY_VERIFY_WITH_TIMEOUT(preview->renderCount() > 0 && !preview->isRendering(), 60000);
        const int rendersBefore = preview->renderCount();
        // Compared after each letter, so a window that comes up and stays even for one keystroke
        // is caught with the letter at which it appeared.
        const QWindowList windows = QGuiApplication::topLevelWindows();

        const QPoint overPreview = preview->rect().center();
        QTest::mouseMove(preview, overPreview);
        // mouseMove() sends the event to the preview, and setPos() places the real pointer, which
        // is the one that decides the focus where no window manager runs.
        QCursor::setPos(preview->mapToGlobal(overPreview));
        QLineEdit* name = window.composer()->metadataPane()->clientNameField();
        name->setFocus(Qt::MouseFocusReason);
        const QString typed = u"Morvelink Bouw"_s;
        for (qsizetype i = 0; i < typed.size(); ++i) {
            // The key goes to whichever window has the focus at that moment and not to the field
            // directly. Had another window taken the focus, the letter would be lost here as it
            // would be for a user.
            QWindow* focused = QGuiApplication::focusWindow();
            QVERIFY(focused);
            // The last argument waits 100 milliseconds before the key, which gives the ten letters
            // a second. The text holds plain Latin letters and a blank, so toLatin1() loses
            // nothing.
            QTest::keyClick(focused, typed.at(i).toLatin1(), Qt::NoModifier, 100);
            // A pause after every fourth letter lets a render start while typing goes on.
            if (i % 4 == 3)
                QTRY_VERIFY(preview->isRendering());
            QCOMPARE(QGuiApplication::topLevelWindows(), windows);
        }
        // The field and the state are both compared: a letter could reach the widget and still be
        // missing from what is printed.
        QCOMPARE(name->text(), typed);
        QCOMPARE(state.fields().clientName, typed);
        QVERIFY(preview->renderCount() > rendersBefore);
        // Lets the last render finish, so that none is still running when the window is destroyed.
        QTRY_VERIFY_WITH_TIMEOUT(
            !preview->isRendering() && !preview->isSettling() && !preview->shownPDF().isEmpty(), 60000);
    }

    // With the real clock the issue date moves on every millisecond; the
    // preview shows it by day, so redrawing the composer starts no render.
    void previewKeepsItsRenderAsTheRealClockMovesOn()
    {
        ComposerSeed::make(m_fx.me());
        InvoiceWindow window(m_fx.store(), m_fx.auth());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ComposerState& state = window.composer()->state();
        QTRY_VERIFY(!state.fields().working && state.selectedTemplate());
        HTMLInvoicePreview* preview = window.composer()->preview();
        // Waits for the settling to end too, as a render still due from loading would otherwise be
        // taken for one caused by the refresh below.
        QTRY_VERIFY_WITH_TIMEOUT(
            preview->renderCount() > 0 && !preview->isRendering() && !preview->isSettling(), 60000);
        const int renders = preview->renderCount();
        const QDateTime rendered = Clock::now();
        // Makes certain that the clock shows a later time than at the render; within the same
        // millisecond the refresh would prove nothing.
        QTRY_VERIFY(Clock::now() > rendered);
        window.composer()->refresh();
        // A change that matters would first show as settling and only later raise the count, so
        // both are checked.
        QVERIFY(!preview->isSettling());
        QCOMPARE(preview->renderCount(), renders);
        // The store's safety poll reloads: still nothing new to render.
        awaitTask(m_fx.store().sync().refreshAll(m_fx.auth()));
        QCoreApplication::processEvents();
        QVERIFY(!preview->isSettling());
        QCOMPARE(preview->renderCount(), renders);
    }

    void screenshots_data() { UiTest::addLookRows(); }

    void screenshots()
    {
        QFETCH(ColorScheme, scheme);
        QFETCH(QString, language);
        // Holds the colour scheme for this row and gives it back on leaving, as the guard below
        // does for the language.
        const UiTest::SchemeScope look(scheme);
        Loc::shared().setLang(language);
        const auto english = qScopeGuard([] { Loc::shared().setLang(u"en"_s); });
        const QString suffix = UiTest::lookSuffix(scheme, language);
        TestClock clock(ComposerSeed::now());
        {
            // The empty window has a block of its own and is gone before the seed is made, so its
            // picture shows an account without work.
            InvoiceWindow empty(m_fx.store(), m_fx.auth(), nullptr, false);
            empty.show();
            QVERIFY(QTest::qWaitForWindowExposed(&empty));
            QTRY_VERIFY(!empty.composer()->state().fields().working &&
                        empty.composer()->state().billingStateReady());
            // A null result means that the picture was not saved, and that fails the test.
            QVERIFY(!Screenshots::save(&empty, u"composer-empty"_s + suffix).isNull());
            // What a save that stored the plain invoice page leaves above the emptied composer.
            empty.composer()->state().edit([&language](ComposerFields& f) {
                f.saveNotice = composerText(u"macPlainPageSaved"_s, language);
            });
            QTRY_VERIFY(empty.composer()->saveNotice()->isVisible());
            QCoreApplication::sendPostedEvents(); // the strip's place in the laid-out window
            QVERIFY(!Screenshots::save(&empty, u"composer-save-notice"_s + suffix).isNull());
        }
        ComposerSeed::make(m_fx.me());
        InvoiceWindow filled(m_fx.store(), m_fx.auth());
        filled.show();
        QVERIFY(QTest::qWaitForWindowExposed(&filled));
        ComposerState& state = filled.composer()->state();
        QTRY_COMPARE(state.fields().selectedTaskIds.size(), 4);
        QTRY_VERIFY(!state.fields().working && state.selectedTemplate());
        HTMLInvoicePreview* preview = filled.composer()->preview();
        // Read before the client is filled in, so the wait below cannot be satisfied by the render
        // that came first.
        const int rendersBefore = preview->renderCount();
        state.edit([](ComposerFields& f) {
            f.clientName = u"Acme BV"_s;
            f.clientAddress = u"Kade 1\n1011 AB Amsterdam"_s;
        });
        // The render with the client is on show, and its page is drawn.
        QTRY_VERIFY_WITH_TIMEOUT(preview->renderCount() > rendersBefore && !preview->isRendering() &&
                                     !preview->shownPDF().isEmpty(),
                                 30000);
        // The page counts as drawn once the accent colour is found in the preview's pixels; a
        // finished PDF alone does not say that it is painted.
        QTRY_VERIFY_WITH_TIMEOUT(showsColour(preview, QColor(u"#2F6FDE"_s)), 30000);
        QVERIFY(!Screenshots::save(&filled, u"composer-filled"_s + suffix).isNull());

        // A preview whose print gives nothing says so, at the smallest window sizes.
        InvoiceRendering::setRenderProgram(u"/bin/false"_s);
        const auto renderAgain = qScopeGuard([] { InvoiceRendering::setRenderProgram(QString()); });
        // A render starts only when something on the invoice changes, so a new number is needed to
        // send the preview to the program that fails.
        state.edit([](ComposerFields& f) { f.invoiceNumber = u"2026-0099"_s; });
        QTRY_VERIFY_WITH_TIMEOUT(preview->showsFailure() && !preview->isRendering(), 30000);
        for (const QSize& size : {QSize(1366, 768), QSize(1280, 720)}) {
            filled.resize(size);
            QCoreApplication::sendPostedEvents(); // laid out at that size
            QVERIFY(!Screenshots::save(
                         &filled,
                         u"composer-preview-failed-%1x%2"_s.arg(size.width()).arg(size.height()) + suffix)
                         .isNull());
        }

        // The billing bookkeeping could not be read.
        StoreSeed::billingError(m_fx.store(), Loc::shared().t(u"inv.err.priorBilling"_s));
        QTRY_VERIFY(filled.composer()->taskCard()->banner()->isVisible());
        QCoreApplication::sendPostedEvents(); // the banner's place in the laid-out card
        QVERIFY(!filled.composer()->metadataPane()->saveDraftButton()->isEnabled());
        QVERIFY(!Screenshots::save(&filled, u"composer-banner"_s + suffix).isNull());
    }

private:
    // Shared by the tests and emptied by init(). The windows hold on to its store and session, so
    // they are locals of their tests and are gone before the next reset.
    StoreFixture m_fx;
};

// The include below brings in the code that moc makes for a Q_OBJECT class defined in a source
// file; without it the program does not link.
VORNELO_TEST_MAIN(ComposerWindowTest)
#include "tst_composerwindow.moc"
