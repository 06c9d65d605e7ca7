// The invoice archive driven offscreen against vornelo-server: filters and
// counts, each row's menus, status changes, void (its hours and trips free
// again) and delete, the stored PDF's download and the PDF made again; the
// names and inputs of a PDF made again; pictures of the archive.
#include "InvoiceFixture.h"
#include "invoices/StyleBrand.h"
#include "invoices/archive/InvoiceArchiveDelegate.h"
#include "invoices/archive/InvoiceArchiveModel.h"
#include "invoices/archive/InvoiceArchiveView.h"
#include "invoices/archive/InvoicePdfFiles.h"
#include "invoices/archive/InvoiceRegeneration.h"
#include "invoices/archive/InvoiceRowActions.h"
#include "platform/webprogram/WebProgram.h"
#include "records/DayKey.h"
#include "records/Trip.h"
#include "store/InvoiceSaver.h"
#include "store/StoreFixture.h"
#include "support/Screenshots.h"
#include "support/TestMain.h"
#include "ui/UiTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QUuid>

using namespace Qt::StringLiterals;

class ArchiveTest : public QObject
{
    Q_OBJECT

private:
    StoreFixture m_fx;
    QTemporaryDir m_downloads;

    AppStore& store() { return m_fx.store(); }

    AnyRow invoiceRow(const QString& number, const QString& status, QJsonObject fields = {})
    {
        fields.insert(u"number"_s, number);
        fields.insert(u"status"_s, status);
        fields.insert(u"total"_s, 121);
        fields.insert(u"issued_at"_s, u"2026-12-01"_s);
        return StoreFixture::insertRow<AnyRow>(m_fx.me(), u"invoices"_s, fields);
    }

    // Fields of an invoice whose PDF is stored, at the one path its row may name.
    QJsonObject withOwnPdf(QJsonObject fields = {})
    {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        fields.insert(u"id"_s, id);
        fields.insert(u"pdf_path"_s, m_fx.me().id + u"/invoices/"_s + id + u".pdf"_s);
        return fields;
    }

    void loadInvoices()
    {
        awaitTask(store().account().loadInvoices(m_fx.auth()));
        QVERIFY(!store().lastError());
    }

    QList<AnyRow> rows(const QString& table)
    {
        return awaitTask(Supabase::shared().select<AnyRow>(table, m_fx.me().token, {{u"select"_s, u"*"_s}}));
    }

    QJsonObject serverInvoice(const QString& number)
    {
        for (const AnyRow& row : rows(u"invoices"_s)) {
            if (row.json[u"number"_s].toString() == number)
                return row.json.toObject();
        }
        return {};
    }

    static QAbstractButton* chip(QWidget& view, const QString& label)
    {
        for (auto* button : view.findChildren<QAbstractButton*>()) {
            if (button->accessibleName() == label)
                return button;
        }
        return nullptr;
    }

    static QStringList titles(QMenu* menu)
    {
        QStringList shown;
        for (QAction* action : menu->actions())
            shown.append(action->isSeparator() ? u"--"_s : action->text());
        return shown;
    }

    static QAction* entry(QMenu* menu, const QString& title)
    {
        for (QAction* action : menu->actions()) {
            if (action->text() == title)
                return action;
        }
        return nullptr;
    }

    static QAbstractButton* button(QMessageBox* box, const QString& text)
    {
        for (QAbstractButton* candidate : box->buttons()) {
            if (candidate->text() == text)
                return candidate;
        }
        return nullptr;
    }

    // The row's centre and its two buttons, in the list's viewport.
    static QRect rowRect(InvoiceArchiveView& view, int row)
    {
        return view.list()->visualRect(view.model().index(row));
    }

    template <typename Widget = QMessageBox>
    static Widget* shown(QWidget& view, const QString& name)
    {
        return view.findChild<Widget*>(name);
    }

private slots:
    void initTestCase()
    {
        StoreFixture::startServer();
        WebProgram::setPath(qEnvironmentVariable("VORNELO_WEB"));
        // The Downloads folder of these tests.
        QVERIFY(m_downloads.isValid());
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        QDir().mkpath(config);
        QFile dirs(config + u"/user-dirs.dirs"_s);
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DOWNLOAD_DIR=\"" + m_downloads.path().toUtf8() + "\"\n");
    }

    void init() { m_fx.reset(); }

    void fileNamesAreSafe_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("name");
        QTest::newRow("as typed") << u"2026-0007"_s << u"factuur-2026-0007.pdf"_s;
        QTest::newRow("empty") << QString() << u"factuur-draft.pdf"_s;
        QTest::newRow("path") << u"../../etc/x"_s << u"factuur-.-.-etc-x.pdf"_s;
        QTest::newRow("backslash and dots at the end") << u"a\\b.."_s << u"factuur-a-b.pdf"_s;
        QTest::newRow("control characters") << u"7\n8\t9"_s << u"factuur-7-8-9.pdf"_s;
    }

    void fileNamesAreSafe()
    {
        QFETCH(QString, number);
        QFETCH(QString, name);
        QCOMPARE(InvoicePdfFiles::fileName(number), name);
        QCOMPARE(InvoicePdfFiles::withPdfExtension(u"/tmp/x"_s), u"/tmp/x.pdf"_s);
        QCOMPARE(InvoicePdfFiles::withPdfExtension(u"/tmp/x.PDF"_s), u"/tmp/x.PDF"_s);
    }

    void regenerationKeepsTheLogoAndTheStoredFigures()
    {
        Invoice invoice;
        invoice.number = u"2026-0009"_s;
        invoice.issued_at = u"not a day"_s;
        invoice.currency = u"EUR"_s;
        invoice.subtotal = 100;
        invoice.vat_amount = 9;
        InvoiceTemplate design;
        InvoiceStyle style;
        style.logo_data_uri = u"data:image/png;base64,iVBORw0KGgo="_s;
        style.header_dark = true;
        style.vat_rate = 21;
        design.style = style;
        InvoiceLine line;
        line.title = u"Work"_s;
        line.quantity = 2;
        line.amount = 100;
        const InvoiceRenderInputs inputs =
            InvoiceRegeneration::inputsFor(invoice, {line}, {}, design, {}, {});
        QCOMPARE(inputs.brand.logoDataURI, style.logo_data_uri);
        QCOMPARE(inputs.layout, InvoiceLayout::signatureEditorial);
        QCOMPARE(inputs.metadata.vatRate, std::optional<double>(9));
        QVERIFY(inputs.metadata.issued.isValid());
        QCOMPARE(inputs.draft.to, inputs.draft.from);
        QCOMPARE(inputs.draft.lines.first().hours, 2.0);
        QVERIFY(inputs.metadata.vatGroups.isEmpty());

        // Lines that kept their percents give a mixed-rate invoice its groups back.
        line.id = u"work"_s;
        InvoiceLine travel = line;
        travel.id = u"travel"_s;
        travel.amount = 50;
        invoice.subtotal = 150;
        invoice.vat_amount = 25.5;
        const QHash<QString, double> percents{{line.id, 21}, {travel.id, 9}};
        const InvoiceRenderInputs mixed =
            InvoiceRegeneration::inputsFor(invoice, {line, travel}, percents, design, {}, {});
        const QList<Earnings::VatGroup> groups{{21, 100, 21}, {9, 50, 4.5}};
        QCOMPARE(mixed.metadata.vatGroups, groups);
        QCOMPARE(mixed.metadata.vatRate, std::nullopt);

        // The period printed is the billed one, never issue date to due date.
        const QTimeZone zone = QTimeZone::systemTimeZone();
        invoice.issued_at = u"2026-12-01"_s;
        invoice.due_at = u"2026-12-15"_s;
        const InvoiceRenderInputs older = InvoiceRegeneration::inputsFor(invoice, {line}, {}, design, {}, {});
        QCOMPARE(older.draft.from, DayKey::date(u"2026-12-01"_s, zone).value());
        QCOMPARE(older.draft.to, older.draft.from);
        QCOMPARE(older.metadata.due, DayKey::date(u"2026-12-15"_s, zone));
        invoice.period_from = u"2026-11-01"_s;
        invoice.period_to = u"2026-11-30"_s;
        const InvoiceRenderInputs billed =
            InvoiceRegeneration::inputsFor(invoice, {line}, {}, design, {}, {});
        QCOMPARE(billed.draft.from, DayKey::date(u"2026-11-01"_s, zone).value());
        QCOMPARE(billed.draft.to, DayKey::date(u"2026-11-30"_s, zone).value());
    }

    void filtersCountAndShowTheEmptyState()
    {
        InvoiceArchiveView view(store(), m_fx.auth());
        view.resize(700, 500);
        view.show();
        QVERIFY(view.showsEmptyState());
        QCOMPARE(chip(view, u"All"_s)->accessibleDescription(), u"0"_s);

        invoiceRow(u"D-1"_s, u"draft"_s);
        invoiceRow(u"S-1"_s, u"sent"_s);
        invoiceRow(u"S-2"_s, u"sent"_s);
        invoiceRow(u"P-1"_s, u"paid"_s);
        QTest::mouseClick(view.findChild<QPushButton*>(), Qt::LeftButton); // refresh
        QTRY_COMPARE(view.model().rowCount(), 4);
        QVERIFY(!view.showsEmptyState());
        QCOMPARE(chip(view, u"Sent"_s)->accessibleDescription(), u"2"_s);

        QTest::mouseClick(chip(view, u"Sent"_s), Qt::LeftButton);
        QCOMPARE(view.model().rowCount(), 2);
        QCOMPARE(view.model().data(view.model().index(0), InvoiceArchiveModel::StatusRole).toInt(),
                 int(InvoiceStatus::sent));
        chip(view, u"Void"_s)->setFocus();
        QTest::keyClick(chip(view, u"Void"_s), Qt::Key_Space);
        QVERIFY(view.showsEmptyState());
        QCOMPARE(chip(view, u"Paid"_s)->accessibleDescription(), u"1"_s);
    }

    // A save that could not remove its invoice again leaves it without a
    // stored PDF: the archive marks it unfinished, so that it can be deleted.
    void anInvoiceWithoutItsPdfIsShownUnfinished()
    {
        invoiceRow(u"F-1"_s, u"sent"_s, withOwnPdf());
        invoiceRow(u"F-2"_s, u"sent"_s);
        loadInvoices();
        InvoiceArchiveModel model(store());
        QCOMPARE(model.rowCount(), 2);
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex index = model.index(row);
            const bool unfinished = model.invoiceAt(row).number == u"F-2"_s;
            QCOMPARE(index.data(InvoiceArchiveModel::UnfinishedRole).toBool(), unfinished);
            QCOMPARE(index.data(InvoiceArchiveModel::BadgeRole).toString(),
                     unfinished ? u"Unfinished"_s : u"Sent"_s);
            QVERIFY(index.data(Qt::AccessibleTextRole)
                        .toString()
                        .contains(unfinished ? u"Unfinished"_s : u"Sent"_s));
        }
    }

    // Making the PDF of an unfinished invoice again would print whatever
    // lines it kept under the row's total and store the PDF as if the save
    // had ended: it is refused with the reason, and the row stays
    // unfinished and deletable.
    void anUnfinishedInvoiceIsNotMadeAgain()
    {
        invoiceRow(u"F-3"_s, u"sent"_s);
        loadInvoices();
        InvoiceArchiveView view(store(), m_fx.auth());
        view.resize(700, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const Invoice unfinished = store().account().invoices().first();
        QTest::mouseClick(view.list()->viewport(), Qt::LeftButton, {},
                          InvoiceArchiveDelegate::menuButtonRect(rowRect(view, 0)).center());
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = view.findChild<QMenu*>()));
        entry(menu, u"Regenereer PDF"_s)->trigger();
        menu->close();
        QMessageBox* box = nullptr;
        QTRY_VERIFY((box = shown(view, u"regenerateUnfinished"_s)));
        QCOMPARE(box->text(), u"This invoice was not saved completely"_s);
        QVERIFY(!view.actions().isRegenerating(unfinished.id));
        box->close();

        QVERIFY(serverInvoice(u"F-3"_s)[u"pdf_path"_s].isNull());
        QVERIFY(!QFile::exists(m_downloads.filePath(InvoicePdfFiles::fileName(u"F-3"_s))));
        loadInvoices();
        QVERIFY(view.model().index(0).data(InvoiceArchiveModel::UnfinishedRole).toBool());
        QVERIFY(entry(view.actions().actionMenu(unfinished), u"Delete invoice"_s));
    }

    void menusOfARow_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("actionMenu");
        QTest::addColumn<QStringList>("contextMenu");
        const QString voidAction = u"Void (release hours)"_s;
        QTest::newRow("draft")
            << u"draft"_s
            << QStringList{u"Regenereer PDF"_s, u"--"_s, u"Mark sent"_s,     u"Mark paid"_s, u"--"_s,
                           voidAction,          u"--"_s, u"Delete invoice"_s}
            << QStringList{u"Markeer als verzonden"_s,
                           u"Markeer als betaald"_s,
                           u"--"_s,
                           u"Download PDF"_s,
                           u"Regenereer PDF"_s,
                           u"--"_s,
                           voidAction,
                           u"Verwijder factuur"_s};
        QTest::newRow("void") << u"void"_s << QStringList{u"Regenereer PDF"_s, u"--"_s, u"Delete invoice"_s}
                              << QStringList{u"Download PDF"_s, u"Regenereer PDF"_s, u"--"_s,
                                             u"Verwijder factuur"_s};
    }

    void menusOfARow()
    {
        QFETCH(QString, status);
        QFETCH(QStringList, actionMenu);
        QFETCH(QStringList, contextMenu);
        invoiceRow(u"M-1"_s, status);
        loadInvoices();
        InvoiceArchiveView view(store(), m_fx.auth());
        view.resize(700, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTest::mouseClick(view.list()->viewport(), Qt::LeftButton, {},
                          InvoiceArchiveDelegate::menuButtonRect(rowRect(view, 0)).center());
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = view.findChild<QMenu*>()));
        QCOMPARE(titles(menu), actionMenu);
        menu->close();
        QTRY_VERIFY(!view.findChild<QMenu*>());

        // The keyboard opens the fuller menu; without a stored PDF it cannot download.
        view.list()->setFocus();
        view.list()->setCurrentIndex(view.model().index(0));
        QTest::keyClick(view.list(), Qt::Key_Return);
        QTRY_VERIFY((menu = view.findChild<QMenu*>()));
        QCOMPARE(titles(menu), contextMenu);
        QVERIFY(!entry(menu, u"Download PDF"_s)->isEnabled());
        menu->close();
    }

    void aStatusAskedForDuringAnotherChangeFollowsIt()
    {
        invoiceRow(u"Q-1"_s, u"draft"_s);
        loadInvoices();
        InvoiceArchiveView view(store(), m_fx.auth());
        view.resize(700, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QMenu* menu = view.actions().actionMenu(view.model().invoiceAt(0));
        // The second is asked for before the first has reached the server.
        entry(menu, u"Mark sent"_s)->trigger();
        entry(menu, u"Mark paid"_s)->trigger();
        menu->deleteLater();
        QTRY_COMPARE(serverInvoice(u"Q-1"_s)[u"status"_s].toString(), u"paid"_s);
        QTRY_COMPARE(chip(view, u"Paid"_s)->accessibleDescription(), u"1"_s);
    }

    void statusVoidAndDeleteGoThroughTheStore()
    {
        const Project project = StoreFixture::insertProject(m_fx.me(), u"Dock"_s);
        const TaskItem task = StoreFixture::insertTask(m_fx.me(), project.id, u"Crane"_s);
        const TimeEntry logged =
            StoreFixture::insertEntry(m_fx.me(), task, QDateTime::currentDateTimeUtc().addDays(-1), 1800);
        TripInsert trip;
        trip.started_at = StoreFixture::isoText(QDateTime::currentDateTimeUtc().addDays(-1));
        trip.ended_at = trip.started_at;
        trip.distance_m = 5000;
        trip.mode = u"car"_s;
        trip.source = u"manual"_s;
        trip.kind = u"business"_s;
        const Trip driven = StoreFixture::insertRow<Trip>(m_fx.me(), u"trips"_s, trip.toJson());
        const AnyRow sent = invoiceRow(u"S-9"_s, u"sent"_s, {{u"project_id"_s, project.id}});
        StoreFixture::insertRow<AnyRow>(
            m_fx.me(), u"invoice_entries"_s,
            {{u"invoice_id"_s, sent.json[u"id"_s]}, {u"time_entry_id"_s, logged.id}});
        StoreFixture::insertRow<AnyRow>(m_fx.me(), u"invoice_trips"_s,
                                        {{u"invoice_id"_s, sent.json[u"id"_s]}, {u"trip_id"_s, driven.id}});
        awaitTask(store().sync().refreshAll(m_fx.auth()));
        InvoiceArchiveView view(store(), m_fx.auth());
        view.resize(700, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.model().subtitle(view.model().invoiceAt(0)), u"Dock"_s);

        // Mark paid, twice in a row: one change.
        QTest::mouseClick(view.list()->viewport(), Qt::LeftButton, {},
                          InvoiceArchiveDelegate::menuButtonRect(rowRect(view, 0)).center());
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = view.findChild<QMenu*>()));
        QAction* paid = entry(menu, u"Mark paid"_s);
        paid->trigger();
        paid->trigger();
        menu->close();
        QTRY_VERIFY(!view.findChild<QMenu*>());
        QTRY_COMPARE(serverInvoice(u"S-9"_s)[u"status"_s].toString(), u"paid"_s);
        QTRY_COMPARE(chip(view, u"Paid"_s)->accessibleDescription(), u"1"_s);

        // Void: its hours and trip are free to bill again.
        view.actions().actionMenu(view.model().invoiceAt(0))->popup(QPoint());
        QTRY_VERIFY((menu = view.findChild<QMenu*>()));
        entry(menu, u"Void (release hours)"_s)->trigger();
        menu->close();
        QTRY_VERIFY(!view.findChild<QMenu*>());
        QMessageBox* confirm = nullptr;
        QTRY_VERIFY((confirm = shown(view, u"confirmVoid"_s)));
        QTest::mouseClick(button(confirm, u"Void invoice"_s), Qt::LeftButton);
        QTRY_COMPARE(serverInvoice(u"S-9"_s)[u"status"_s].toString(), u"void"_s);
        QTRY_COMPARE(chip(view, u"Void"_s)->accessibleDescription(), u"1"_s);
        QVERIFY(rows(u"invoice_entries"_s).isEmpty());
        QVERIFY(rows(u"invoice_trips"_s).isEmpty());
        QTRY_VERIFY(!store().billing().billedEntryIds().contains(logged.id));
        QTRY_VERIFY(!store().trips().billedTripIds().contains(driven.id));

        // Delete from the context menu.
        view.list()->setFocus();
        view.list()->setCurrentIndex(view.model().index(0));
        QTest::keyClick(view.list(), Qt::Key_Menu);
        QTRY_VERIFY((menu = view.findChild<QMenu*>()));
        QAction* remove = entry(menu, u"Verwijder factuur"_s);
        QVERIFY(remove);
        remove->trigger();
        QTRY_VERIFY((confirm = shown(view, u"confirmDelete"_s)));
        QTest::mouseClick(button(confirm, u"Delete"_s), Qt::LeftButton);
        QTRY_VERIFY(view.showsEmptyState());
        QVERIFY(rows(u"invoices"_s).isEmpty());
    }

    void downloadAndRegenerationGiveTheSameText()
    {
        const Project project = StoreFixture::insertProject(m_fx.me(), u"Lighthouse"_s);
        const TaskItem task = StoreFixture::insertTask(m_fx.me(), project.id, u"Lamp"_s);
        const TimeEntry logged =
            StoreFixture::insertEntry(m_fx.me(), task, QDateTime::currentDateTimeUtc().addDays(-1), 5400);
        // A layout that prints the billed period.
        InvoiceStyle bold;
        bold.html_template = u"boldDark"_s;
        const InvoiceTemplate design = StoreFixture::insertRow<InvoiceTemplate>(
            m_fx.me(), u"invoice_templates"_s,
            QJsonObject{{u"name"_s, u"Bold"_s}, {u"style"_s, bold.toJson()}});
        awaitTask(store().sync().refreshAll(m_fx.auth()));

        InvoiceSaveRequest request;
        request.projectId = project.id;
        request.templateId = design.id;
        request.status = InvoiceStatus::sent;
        request.clientName = u"Keeper BV"_s;
        Earnings::BuiltLine line;
        line.title = u"Lamp"_s;
        line.quantity = 1.5;
        line.unit = u"uur"_s;
        line.unitPrice = 60;
        line.amount = 90;
        line.taskId = task.id;
        request.lines = {line};
        Earnings::ComposerTask billed;
        billed.task = task;
        billed.entryIds = {logged.id};
        request.tasks = {billed};
        request.vatDefaultPercent = 21.0;
        request.vat = Earnings::computeVat(request.lines, std::nullopt, request.vatDefaultPercent);

        // The composer renders from the same values the archive reads back.
        const QDateTime today =
            *DayKey::date(DayKey::key(QDateTime::currentDateTime(), QTimeZone::systemTimeZone()),
                          QTimeZone::systemTimeZone());
        InvoiceRenderInputs composed;
        composed.draft.projectName = project.name;
        composed.draft.from = today.addDays(-14);
        composed.draft.to = today.addDays(-1);
        request.periodFrom = composed.draft.from;
        request.periodTo = composed.draft.to;
        composed.style = design.style;
        composed.brand = styleBrand(design.style);
        composed.layout = InvoiceLayout::boldDark;
        composed.draft.currency = u"EUR"_s;
        composed.draft.lines = {DraftLine{task.id, line.title, 1.5, 90, 60, u"uur"_s, {}, true, {}}};
        composed.metadata.issued = today;
        composed.metadata.clientName = request.clientName;
        composed.metadata.vatRate = 21;
        composed.metadata.vatAmount = request.vat.vatAmount;
        composed.metadata.senderName = store().profile() ? store().profile()->display_name : std::nullopt;
        const InvoicePdfRender render = [composed](QString number) {
            InvoiceRenderInputs inputs = composed;
            inputs.metadata.number = number;
            return InvoiceRendering::finalPDF(inputs);
        };
        InvoiceSaver saver(store());
        const InvoiceSaveOutcome saved = awaitTask(saver.save(request, render, m_fx.auth()));
        QVERIFY(saved.invoice);

        InvoiceArchiveView view(store(), m_fx.auth());
        view.resize(700, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        // Download the stored PDF under the name the panel proposes.
        QTest::mouseClick(view.list()->viewport(), Qt::LeftButton, {},
                          InvoiceArchiveDelegate::downloadButtonRect(rowRect(view, 0)).center());
        QFileDialog* panel = nullptr;
        QTRY_VERIFY((panel = shown<QFileDialog>(view, u"savePdf"_s)));
        const QString proposed = m_downloads.filePath(InvoicePdfFiles::fileName(saved.invoice->number));
        QCOMPARE(panel->selectedFiles(), QStringList{proposed});
        static_cast<QDialog*>(panel)->accept();
        QTRY_VERIFY(QFile::exists(proposed));
        QTRY_VERIFY(!view.actions().isDownloading(saved.invoice->id));
        const QString copy = m_downloads.filePath(u"stored-copy.pdf"_s);
        QVERIFY(QFile::rename(proposed, copy));

        // Make it again: a sent invoice asks first.
        view.actions().requestRegenerate(store().account().invoices().first());
        QMessageBox* box = nullptr;
        QTRY_VERIFY((box = shown(view, u"confirmRegenerate"_s)));
        QTest::mouseClick(button(box, u"Replace PDF"_s), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT((box = shown(view, u"regenerateReady"_s)), 60000);
        QVERIFY2(box->informativeText().endsWith(u"(en bijgewerkt in het archief)."_s),
                 qPrintable(box->informativeText()));
        const QString storedText = InvoiceFixture::pdfText(copy);
        QVERIFY(storedText.contains(saved.invoice->number));
        const QString periodStart = InvoiceText::formatDate(composed.draft.from, u"d MMM yyyy"_s);
        QVERIFY2(storedText.contains(InvoiceFixture::flattened(periodStart)), qPrintable(periodStart));
        QCOMPARE(InvoiceFixture::pdfText(proposed), storedText);
        box->close();
    }

    void anUnreadableStoredPdfIsMadeAgain()
    {
        const AnyRow sent = invoiceRow(u"U-1"_s, u"sent"_s);
        const QString path = m_fx.me().id + u"/invoices/"_s + sent.json[u"id"_s].toString() + u".pdf"_s;
        awaitTask(Supabase::shared().uploadObject(u"invoice-templates"_s, path, "<html>gone</html>",
                                                  u"application/pdf"_s, m_fx.me().token));
        awaitTask(Supabase::shared().update<AnyRow>(u"invoices"_s, m_fx.me().token,
                                                    {{u"id"_s, u"eq."_s + sent.json[u"id"_s].toString()}},
                                                    QJsonObject{{u"pdf_path"_s, path}}));
        loadInvoices();
        InvoiceArchiveView view(store(), m_fx.auth());
        view.resize(700, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.actions().download(store().account().invoices().first());
        QMessageBox* box = nullptr;
        QTRY_VERIFY((box = shown(view, u"unreadablePdf"_s)));
        QVERIFY(!shown<QFileDialog>(view, u"savePdf"_s));
        // No second question before the PDF is made again.
        QTest::mouseClick(button(box, u"Genereer opnieuw"_s), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(shown(view, u"regenerateReady"_s), 60000);
        QVERIFY(QFile::exists(m_downloads.filePath(u"factuur-U-1.pdf"_s)));
    }

    // A design whose rows cannot all be printed: the PDF made again is the
    // plain invoice page, and the message that it is ready says so.
    void aPlainPageMadeAgainIsToldAsSuch()
    {
        const QString unprintable = u"<html><body><h1>{{number}}</h1><table><tbody>"
                                    "<tr style=\"position:relative;top:-3000px\"><td>Hidden work</td></tr>"
                                    "</tbody></table></body></html>"_s;
        const InvoiceTemplate broken = StoreFixture::insertRow<InvoiceTemplate>(
            m_fx.me(), u"invoice_templates"_s,
            QJsonObject{{u"name"_s, u"Broken design"_s},
                        {u"style"_s, QJsonObject{{u"company"_s, u"Studio Vos"_s},
                                                 {u"custom_template_html"_s, unprintable}}}});
        invoiceRow(u"B-1"_s, u"draft"_s, withOwnPdf({{u"template_id"_s, broken.id}}));
        awaitTask(store().sync().refreshAll(m_fx.auth()));
        InvoiceArchiveView view(store(), m_fx.auth());
        view.resize(700, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.actions().requestRegenerate(store().account().invoices().first());
        QMessageBox* box = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((box = shown(view, u"regenerateReady"_s)), 120000);
        QVERIFY2(box->informativeText().endsWith(u"bevat de PDF de eenvoudige factuurpagina."_s),
                 qPrintable(box->informativeText()));
        box->close();
    }

    void aDownloadThatCannotBeWrittenSaysSo()
    {
        const AnyRow sent = invoiceRow(u"W-1"_s, u"sent"_s);
        const QString path = m_fx.me().id + u"/invoices/"_s + sent.json[u"id"_s].toString() + u".pdf"_s;
        const QByteArray pdf = "%PDF-1.4\n" + QByteArray(1200, ' ');
        awaitTask(Supabase::shared().uploadObject(u"invoice-templates"_s, path, pdf, u"application/pdf"_s,
                                                  m_fx.me().token));
        awaitTask(Supabase::shared().update<AnyRow>(u"invoices"_s, m_fx.me().token,
                                                    {{u"id"_s, u"eq."_s + sent.json[u"id"_s].toString()}},
                                                    QJsonObject{{u"pdf_path"_s, path}}));
        loadInvoices();
        InvoiceArchiveView view(store(), m_fx.auth());
        view.resize(700, 400);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // A folder that cannot be made: a file stands in its place.
        QFile blocker(m_downloads.filePath(u"blocked"_s));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString target = blocker.fileName() + u"/factuur-W-1.pdf"_s;

        view.actions().download(store().account().invoices().first());
        QFileDialog* panel = nullptr;
        QTRY_VERIFY((panel = shown<QFileDialog>(view, u"savePdf"_s)));
        QVERIFY(UiTest::typeFileName(panel, target));
        static_cast<QDialog*>(panel)->accept();
        QMessageBox* box = nullptr;
        QTRY_VERIFY((box = shown(view, u"pdfNotWritten"_s)));
        QCOMPARE(box->text(), u"Opslaan mislukt"_s);
        QCOMPARE(box->informativeText(), target);
        QVERIFY(!QFile::exists(target));
        QTRY_VERIFY(!view.actions().isDownloading(store().account().invoices().first().id));
        box->close();
    }

    void screenshots_data() { UiTest::addLookRows(); }

    void screenshots()
    {
        QFETCH(ColorScheme, scheme);
        QFETCH(QString, language);
        const UiTest::SchemeScope look(scheme);
        Loc::shared().setLang(language);
        const QString suffix = UiTest::lookSuffix(scheme, language);
        {
            InvoiceArchiveView empty(store(), m_fx.auth());
            empty.resize(720, 420);
            empty.show();
            QVERIFY(QTest::qWaitForWindowExposed(&empty));
            QVERIFY(!Screenshots::save(&empty, u"invoice-archive-empty"_s + suffix).isNull());
        }
        const Project project = StoreFixture::insertProject(m_fx.me(), u"Harbour"_s);
        invoiceRow(u"2026-0004"_s, u"draft"_s,
                   {{u"project_id"_s, project.id}, {u"client_name"_s, u"Pier & Co"_s}});
        invoiceRow(u"2026-0003"_s, u"sent"_s, withOwnPdf({{u"client_name"_s, u"Keeper BV"_s}}));
        invoiceRow(u"2026-0002"_s, u"paid"_s, withOwnPdf({{u"project_id"_s, project.id}}));
        invoiceRow(u"2026-0001"_s, u"void"_s, {{u"client_name"_s, u"Old client"_s}});
        awaitTask(store().sync().refreshAll(m_fx.auth()));
        InvoiceArchiveView full(store(), m_fx.auth());
        full.resize(720, 420);
        full.show();
        QVERIFY(QTest::qWaitForWindowExposed(&full));
        QVERIFY(!Screenshots::save(&full, u"invoice-archive"_s + suffix).isNull());
        Loc::shared().setLang(u"en"_s);
    }
};

namespace {

int archiveTestMain(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    ArchiveTest test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace

VORNELO_TEST_MAIN_FUNCTION(ArchiveTest, archiveTestMain)

#include "tst_archive.moc"
