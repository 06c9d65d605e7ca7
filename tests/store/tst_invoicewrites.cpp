/*
 * Exercises the store's invoice and template operations against a running test server, comparing
 * what the store holds with what the server has. Most tests insert rows directly, load them into
 * the store with loadInvoices(), call one operation and then look at held() for the store's copy
 * and serverInvoice() for the server's. Operations report failure through the store's lastError,
 * which failureText() reads and clears so that a later check sees new errors only. The fixture is
 * reset before each test, but the server process is shared, so the test that stops it has to stay
 * last.
 */
#include "StoreFixture.h"
#include "design/pdf/PdfFileReading.h"
#include "store/InvoiceBodies.h"
#include "support/TestMain.h"

#include <QBuffer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPdfWriter>
#include <QTest>

using namespace Qt::StringLiterals;

// Invoice numbers, status changes, voiding and deleting with the billed
// bookkeeping they refresh, stored PDFs and lines, and templates made from
// PDF invoices, against vornelo-server.
class InvoiceWritesTest : public QObject
{
    Q_OBJECT

private:
    StoreFixture m_fx;
    // Counts on across tests, as init() resets only the fixture, so newInvoice() does not repeat a
    // number within a run.
    int m_numbers = 0;

    AppStore& store() { return m_fx.store(); }

    // An invoice written with the bodies the composer sends.
    Invoice newInvoice(InvoiceStatus status = InvoiceStatus::draft)
    {
        // Goes straight to the server, so the store knows nothing of the invoice until
        // loadInvoices() is called. The returned value is a copy of the row at this moment and
        // does not follow later changes.
        InvoiceInsert insert;
        insert.user_id = m_fx.me().id;
        insert.number = u"T-%1"_s.arg(++m_numbers);
        insert.issued_at = u"2026-12-13"_s;
        insert.currency = u"EUR"_s;
        insert.subtotal = 100;
        insert.vat_amount = 21;
        insert.total = 121;
        insert.status = status;
        return awaitTask(Supabase::shared().insert<Invoice>(u"invoices"_s, m_fx.me().token, insert)).first();
    }

    // Looks an invoice up in the store's memory, without a request, and gives null when it is not
    // there. Call it again after each write instead of keeping the pointer, because the store's
    // list may have changed.
    const Invoice* held(const QString& id)
    {
        for (const Invoice& invoice : store().account().invoices()) {
            if (invoice.id == id)
                return &invoice;
        }
        return nullptr;
    }

    // Reads the row afresh from the server, to compare with held(). The invoice must exist:
    // first() has nothing to return from an empty answer.
    Invoice serverInvoice(const QString& id)
    {
        return awaitTask(
                   Supabase::shared().select<Invoice>(u"invoices"_s, m_fx.me().token,
                                                      {{u"select"_s, u"*"_s}, {u"id"_s, u"eq."_s + id}}))
            .first();
    }

    // Brings directly inserted invoices into the store. The tests also rely on it for the billed
    // entries and trips, which they check right after this call.
    void loadInvoices()
    {
        awaitTask(store().account().loadInvoices(m_fx.auth()));
        QVERIFY(!store().lastError());
    }

    static QByteArray download(const QUrl& url)
    {
        QNetworkAccessManager network;
        QNetworkReply* reply = network.get(QNetworkRequest(url));
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        reply->deleteLater();
        // An error gives an empty array, so the body of an error answer cannot be taken for the
        // stored file.
        return reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
    }

    // Whether the signed-in user's bucket holds an object at the path.
    bool isStored(const QString& path)
    {
        try {
            // Storage signs a link only for an object it can find, so asking for one, valid for 60
            // s, tells whether the file exists without fetching it.
            awaitTask(Supabase::shared().signedURL(InvoiceArea::bucket(), path, 60, m_fx.me().token));
            return true;
        } catch (const std::exception&) {
            // Every failure counts as not stored, a lost connection included. The tests therefore
            // also check that a file is there before or beside the one that must be gone.
            return false;
        }
    }

    // A one-page PDF with the given lines of text.
    static QByteArray pdfWith(const QStringList& lines)
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        {
            // Painter and writer must be gone before the buffer is read, since the document is
            // completed only when they end.
            QPdfWriter writer(&buffer);
            QPainter painter(&writer);
            painter.setFont(QFont(u"DejaVu Sans"_s, 12));
            // The writer's default resolution is 1200 dpi, so 400 units are a third of an inch.
            // The 12 pt font is about 200 units high, which keeps the lines apart and in reading
            // order.
            int y = 400;
            for (const QString& line : lines) {
                painter.drawText(400, y, line);
                y += 400;
            }
        }
        return buffer.data();
    }

    // Takes the last error and clears it, giving an empty text when there was none. Without the
    // clearing, an old message could satisfy the next check or break a later one that expects no
    // error.
    QString failureText()
    {
        const QString text = store().lastError().value_or(QString());
        store().setLastError(std::nullopt);
        return text;
    }

private slots:
    void initTestCase()
    {
        StoreFixture::startServer();
        // The PDF read here, as the reading process reads it.
        InvoiceArea::setPdfTextReader([](QByteArray bytes) -> QCoro::Task<std::optional<QString>> {
            // Replaces the separate reading process with a direct call. A file that cannot be read
            // and one without any text both give nullopt, so the code that asks sees no difference
            // between them.
            const PdfFileReading::Result read = PdfFileReading::read(bytes);
            if (!read.reading || read.reading->text.isEmpty())
                co_return std::nullopt;
            co_return read.reading->text;
        });
    }
    void init() { m_fx.reset(); }

    void numbersPerUserAndYearUnderConcurrentDrafts()
    {
        // Both requests are under way before either is awaited. They may be answered in any order,
        // so the two numbers are compared as a set.
        auto first = store().invoices().allocateInvoiceNumber(m_fx.auth());
        auto second = store().invoices().allocateInvoiceNumber(m_fx.auth());
        const QString a = awaitTask(std::move(first)).value();
        const QString b = awaitTask(std::move(second)).value();
        const QString year = QString::number(QDate::currentDate().year());
        QCOMPARE((QSet<QString>{a, b}), (QSet<QString>{year + u"-0001"_s, year + u"-0002"_s}));

        const TestUser other = StoreFixture::newUser(u"other"_s);
        // The store is signed in as the first user, so the other user's number is asked for
        // directly with that user's token. It starts at 0001 again although two numbers are
        // already taken.
        const QString theirs = awaitTask(Supabase::shared().callRPCReturning<QString>(
            u"next_invoice_number"_s, other.token, QMap<QString, QString>{}));
        QCOMPARE(theirs, year + u"-0001"_s);
        QVERIFY(!store().lastError());
    }

    void savedRowsAndTheMessagesOfTakenWork()
    {
        const Project site = StoreFixture::insertProject(m_fx.me(), u"Site"_s);
        const TaskItem task = StoreFixture::insertTask(m_fx.me(), site.id, u"Work"_s);
        const TimeEntry entry =
            StoreFixture::insertEntry(m_fx.me(), task, QDateTime::currentDateTimeUtc(), 3600);
        const AnyRow trip =
            StoreFixture::insertRow<AnyRow>(m_fx.me(), u"trips"_s,
                                            QJsonObject{{u"started_at"_s, u"2026-12-01T08:00:00Z"_s},
                                                        {u"distance_m"_s, 1000},
                                                        {u"mode"_s, u"car"_s},
                                                        {u"source"_s, u"manual"_s},
                                                        {u"kind"_s, u"business"_s}});
        const QString tripId = trip.json[u"id"_s].toString();
        const Invoice first = newInvoice();
        const Invoice second = newInvoice();

        // The values are given by position; the last one is the line's place on the invoice.
        InvoiceLineInsert line{first.id, task.id, u"Work"_s, std::nullopt, 1, u"h"_s, 100, 100, 0};
        QCOMPARE(awaitTask(Supabase::shared().insert<InvoiceLine>(u"invoice_lines"_s, m_fx.me().token,
                                                                  QList<InvoiceLineInsert>{line}))
                     .size(),
                 1);
        awaitTask(Supabase::shared().insert<InvoiceEntryLink>(
            u"invoice_entries"_s, m_fx.me().token, QList<InvoiceEntryInsert>{{first.id, entry.id}}));
        // The trip id is passed twice and a single link must come back, so a trip listed by two
        // lines does not clash with itself.
        const QList<InvoiceTripLink> links = awaitTask(Supabase::shared().insert<InvoiceTripLink>(
            u"invoice_trips"_s, m_fx.me().token,
            InvoiceSaving::invoiceTripRows(first.id, {tripId, tripId}, InvoiceStatus::draft)));
        QCOMPARE(links.size(), 1);

        // The same work on a second invoice clashes.
        try {
            awaitTask(Supabase::shared().insert<InvoiceEntryLink>(
                u"invoice_entries"_s, m_fx.me().token, QList<InvoiceEntryInsert>{{second.id, entry.id}}));
            QFAIL("the second link of the entry was stored");
        } catch (...) {
            // current_exception() hands over the caught exception whatever its type, and it is
            // only available inside the handler. The step decides the wording: the same kind of
            // clash speaks of hours here and of trips below.
            QCOMPARE(InvoiceSaving::invoiceSaveMessage(std::current_exception(), InvoiceSaveStep::entries),
                     u"Some of these hours are already on another invoice. The list was refreshed: check it "
                     u"and try again."_s);
        }
        try {
            awaitTask(Supabase::shared().insert<InvoiceTripLink>(
                u"invoice_trips"_s, m_fx.me().token,
                InvoiceSaving::invoiceTripRows(second.id, {tripId}, InvoiceStatus::draft)));
            QFAIL("the second link of the trip was stored");
        } catch (...) {
            QCOMPARE(InvoiceSaving::invoiceSaveMessage(std::current_exception(), InvoiceSaveStep::trips),
                     u"Some of these trips are already on another invoice. Refresh and try again."_s);
        }
    }

    // Goes from draft to sent, repeats the same status, and then tries to leave void with a stale
    // copy and with the current one.
    void statusChangesAndTheFinalVoid()
    {
        const Invoice draft = newInvoice();
        const Invoice voided = newInvoice();
        loadInvoices();

        awaitTask(store().invoices().updateInvoiceStatus(draft, InvoiceStatus::sent, m_fx.auth()));
        QCOMPARE(held(draft.id)->status, InvoiceStatus::sent);
        QCOMPARE(serverInvoice(draft.id).status, InvoiceStatus::sent);
        QVERIFY(store().billing().priorBillingReady()); // the billed picture was refreshed
        QVERIFY(!store().lastError());

        // A copy, so that its updated_at stays as it was before the next call.
        const Invoice sent = *held(draft.id);
        awaitTask(store().invoices().updateInvoiceStatus(sent, InvoiceStatus::sent, m_fx.auth()));
        // An unchanged updated_at shows that setting the status it already has did not write the
        // row.
        QCOMPARE(serverInvoice(draft.id).updated_at, sent.updated_at); // nothing sent
        QVERIFY(!store().lastError());

        // Voided elsewhere while this copy still says draft.
        awaitTask(store().invoices().voidInvoice(voided, m_fx.auth()));
        QCOMPARE(held(voided.id)->status, InvoiceStatus::voided);
        const QString voidFinal = u"This invoice is void. A void invoice cannot be changed back."_s;
        // The variable still has the status draft it was inserted with, so the argument itself
        // does not show that the invoice is void. The change must be refused all the same and the
        // server's row stay void.
        awaitTask(store().invoices().updateInvoiceStatus(voided, InvoiceStatus::paid, m_fx.auth()));
        QCOMPARE(failureText(), voidFinal);
        QCOMPARE(serverInvoice(voided.id).status, InvoiceStatus::voided);

        // The void copy itself is refused without a request.
        awaitTask(
            store().invoices().updateInvoiceStatus(*held(voided.id), InvoiceStatus::draft, m_fx.auth()));
        // failureText() cleared the first refusal above, so this message must come from the second
        // attempt.
        QCOMPARE(failureText(), voidFinal);
        // Voiding again is the backend's affair.
        awaitTask(
            store().invoices().updateInvoiceStatus(*held(voided.id), InvoiceStatus::voided, m_fx.auth()));
        QVERIFY(!store().lastError());
    }

    // Checks that voiding frees the work again, both in the store's sets of billed work and in its
    // list of entries still to bill.
    void voidReleasesEntriesAndTrips()
    {
        const Project site = StoreFixture::insertProject(m_fx.me(), u"Site"_s);
        const TaskItem task = StoreFixture::insertTask(m_fx.me(), site.id, u"Work"_s);
        const TimeEntry entry =
            StoreFixture::insertEntry(m_fx.me(), task, QDateTime::currentDateTimeUtc(), 3600);
        const AnyRow trip =
            StoreFixture::insertRow<AnyRow>(m_fx.me(), u"trips"_s,
                                            QJsonObject{{u"started_at"_s, u"2026-12-01T08:00:00Z"_s},
                                                        {u"distance_m"_s, 1000},
                                                        {u"mode"_s, u"car"_s},
                                                        {u"source"_s, u"manual"_s},
                                                        {u"kind"_s, u"business"_s}});
        const QString tripId = trip.json[u"id"_s].toString();
        const Invoice invoice = newInvoice(InvoiceStatus::sent);
        // The links are written directly, without the saver, and loaded together with the invoice
        // by loadInvoices() below.
        StoreFixture::insertRow<AnyRow>(
            m_fx.me(), u"invoice_entries"_s,
            QJsonObject{{u"invoice_id"_s, invoice.id}, {u"time_entry_id"_s, entry.id}});
        StoreFixture::insertRow<AnyRow>(m_fx.me(), u"invoice_trips"_s,
                                        QJsonObject{{u"invoice_id"_s, invoice.id}, {u"trip_id"_s, tripId}});
        loadInvoices();
        // These three checks make sure the work counted as billed before the void. Without them
        // the opposite checks below could pass on a store that never loaded the links.
        QVERIFY(store().billing().billedEntryIds().contains(entry.id));
        QVERIFY(store().trips().billedTripIds().contains(tripId));
        QVERIFY(store().billing().priorBilling().tasks.contains(task.id));

        awaitTask(store().invoices().voidInvoice(invoice, m_fx.auth()));

        QVERIFY(!store().lastError());
        QCOMPARE(held(invoice.id)->status, InvoiceStatus::voided);
        QVERIFY(!store().billing().billedEntryIds().contains(entry.id));
        QVERIFY(!store().trips().billedTripIds().contains(tripId));
        QVERIFY(!store().billing().priorBilling().tasks.contains(task.id));
        // value(0) gives a default entry when the list is empty, so a missing entry shows as a
        // failed comparison and not as a read past the end.
        QCOMPARE(store().billing().unbilledEntries().value(0).id, entry.id);
    }

    // Two invoices each get a PDF and one is deleted; the other shows that nothing beyond the
    // deleted invoice's row and file was touched.
    void deletingRemovesTheRowAndItsPdf()
    {
        const Invoice kept = newInvoice();
        const Invoice gone = newInvoice();
        loadInvoices();
        QVERIFY(awaitTask(store().invoices().replaceInvoicePDF(kept, "%PDF-1.7 kept", m_fx.auth())));
        QVERIFY(awaitTask(store().invoices().replaceInvoicePDF(gone, "%PDF-1.7 gone", m_fx.auth())));
        const QString keptPdf = InvoiceArea::standardPdfPath(m_fx.me().id, kept.id);
        const QString gonePdf = InvoiceArea::standardPdfPath(m_fx.me().id, gone.id);
        // Shows that the file was there, so that its absence after the delete means something.
        QVERIFY(isStored(gonePdf));
        // The store's copy is passed because it has the pdf_path written by the replacement above;
        // the local variable was filled before that.
        awaitTask(store().invoices().deleteInvoice(*held(gone.id), m_fx.auth()));
        QVERIFY(!held(gone.id));
        QVERIFY(held(kept.id));
        QVERIFY(!isStored(gonePdf));
        QVERIFY(isStored(keptPdf));
        QVERIFY(!store().lastError());
        QVERIFY(store().billing().priorBillingReady());
    }

    void storedPdfIsReplacedAndLinked()
    {
        const Invoice invoice = newInvoice();
        loadInvoices();
        // The invoice has no stored path yet, so there is no link to give.
        QVERIFY(!awaitTask(store().invoices().invoicePdfURL(invoice, m_fx.auth())));

        QVERIFY(awaitTask(store().invoices().replaceInvoicePDF(invoice, "%PDF-1.7 first", m_fx.auth())));
        const QString path = InvoiceArea::standardPdfPath(m_fx.me().id, invoice.id);
        // The path is written to the row on the server and to the store's copy without a reload.
        // The check of the number after it shows that the rest of the store's copy survived the
        // update.
        QCOMPARE(serverInvoice(invoice.id).pdf_path, std::optional(path));
        QCOMPARE(held(invoice.id)->pdf_path, std::optional(path));
        QCOMPARE(held(invoice.id)->number, invoice.number);

        // Starts from the copy that already has a path, so this replaces an existing file where
        // the first call created one. The download below must give the second content.
        QVERIFY(awaitTask(
            store().invoices().replaceInvoicePDF(*held(invoice.id), "%PDF-1.7 second", m_fx.auth())));
        const std::optional<QUrl> link =
            awaitTask(store().invoices().invoicePdfURL(*held(invoice.id), m_fx.auth()));
        QVERIFY(link);
        QCOMPARE(download(*link), QByteArray("%PDF-1.7 second"));

        Invoice foreignPath = *held(invoice.id);
        // Points into the folder of a user id that is not the signed-in one. The storage refuses
        // the write with 403, which the store reports.
        foreignPath.pdf_path = u"00000000-0000-0000-0000-000000000000/invoices/x.pdf"_s;
        QVERIFY(!awaitTask(store().invoices().replaceInvoicePDF(foreignPath, "%PDF-1.7", m_fx.auth())));
        QVERIFY(failureText().startsWith(u"Regenerate PDF failed: HTTP 403"_s));
        QVERIFY(!awaitTask(store().invoices().invoicePdfURL(foreignPath, m_fx.auth())));
        // The error of the replacement was cleared by failureText(), so this covers the link
        // alone: no link is given for that path, and no error is set either.
        QVERIFY(!store().lastError());
    }

    // More lines than the backend answers in one request.
    void everyLineOfALongInvoice()
    {
        const Invoice invoice = newInvoice();
        QList<InvoiceLineInsert> lines;
        // Indexes run from 0 to 1002. Comparing the count and the last title shows that the later
        // lines were fetched too and were put after the earlier ones.
        for (int index = 0; index < 1003; ++index)
            lines.append({invoice.id, std::nullopt, u"Line %1"_s.arg(index), std::nullopt, 1, std::nullopt, 1,
                          1, index});
        awaitTask(Supabase::shared().insert<InvoiceLine>(u"invoice_lines"_s, m_fx.me().token, lines));

        const QList<InvoiceLine> loaded =
            awaitTask(store().invoices().loadInvoiceLines(invoice, m_fx.auth()));
        QCOMPARE(loaded.size(), lines.size());
        QCOMPARE(loaded.last().title, u"Line 1002"_s);
        QVERIFY(!store().lastError());
    }

    void linesComeInTheirOrder()
    {
        const Invoice invoice = newInvoice();
        QList<InvoiceLineInsert> lines;
        // Inserted as 2, 0, 1, so reading them back in the order they were stored would fail the
        // comparison below.
        for (int index : {2, 0, 1})
            lines.append({invoice.id, std::nullopt, u"Line %1"_s.arg(index), std::nullopt, 1, std::nullopt, 1,
                          1, index});
        awaitTask(Supabase::shared().insert<InvoiceLine>(u"invoice_lines"_s, m_fx.me().token, lines));

        QStringList titles;
        for (const InvoiceLine& line : awaitTask(store().invoices().loadInvoiceLines(invoice, m_fx.auth())))
            titles.append(line.title);
        QCOMPARE(titles, (QStringList{u"Line 0"_s, u"Line 1"_s, u"Line 2"_s}));

        Invoice unknown = invoice;
        // The backend rejects this text as an id with HTTP 400. The caller gets an empty list, and
        // only lastError tells this apart from an invoice without lines.
        unknown.id = u"not-an-id"_s;
        QVERIFY(awaitTask(store().invoices().loadInvoiceLines(unknown, m_fx.auth())).isEmpty());
        QVERIFY(failureText().startsWith(u"Load invoice lines failed: HTTP 400"_s));
    }

    void templatesFromPdfInvoices()
    {
        // The name says nothing of the type, so the content must decide. The second try has only
        // three bytes, fewer than the %PDF marker, and must be refused in the same way.
        const QByteArray png("\x89PNG\r\n\x1a\n", 8);
        QVERIFY(!awaitTask(store().invoices().uploadInvoiceTemplate(u"Picture"_s, png, m_fx.auth())));
        QCOMPARE(failureText(), u"Only PDF invoices are supported. Pick a .pdf file."_s);
        QVERIFY(!awaitTask(store().invoices().uploadInvoiceTemplate(u"Short"_s, "%PD", m_fx.auth())));
        QCOMPARE(failureText(), u"Only PDF invoices are supported. Pick a .pdf file."_s);

        // The first line has a single letter and is expected to be passed over: the company found
        // is the second line, Acme Studio.
        const QByteArray pdf = pdfWith({u"X"_s, u"Acme Studio"_s, u"Invoice 2026-0001"_s});
        const std::optional<InvoiceTemplate> first =
            awaitTask(store().invoices().uploadInvoiceTemplate(u"Old invoice"_s, pdf, m_fx.auth()));
        QVERIFY(first);
        // The user's first template becomes the default without being asked for.
        QCOMPARE(first->is_default, std::optional(true));
        QCOMPARE(first->content_type, std::optional(u"application/pdf"_s));
        // The file lies in a folder named after the user's id.
        QVERIFY(first->source_path.value().startsWith(m_fx.me().id + u'/'));
        QCOMPARE(first->style.value().company, std::optional(u"Acme Studio"_s));
        QCOMPARE(first->style->accent_hex, std::optional(u"#E8761A"_s));
        QVERIFY(first->style->sample_text.value().contains(u"Invoice 2026-0001"_s));

        const std::optional<InvoiceTemplate> second =
            awaitTask(store().invoices().uploadInvoiceTemplate(u"Newer"_s, pdf, m_fx.auth()));
        // The same bytes uploaded again get a path of their own. With a shared path, deleting one
        // template would take away the other's file.
        QVERIFY(second->source_path != first->source_path);
        // The new template stands first in the store before any reload, and it is the active one.
        QCOMPARE(store().account().invoiceTemplates().first(), *second);
        QCOMPARE(store().invoices().activeInvoiceTemplate()->id, second->id);
        awaitTask(store().account().loadInvoiceTemplates(m_fx.auth()));
        QCOMPARE(store().account().invoiceTemplates().size(), 2);
        // After the reload the older template has lost its default mark, so one default is left
        // and not two.
        QCOMPARE(store().account().invoiceTemplates().last().is_default, std::optional(false));

        awaitTask(store().invoices().deleteInvoiceTemplate(*second, m_fx.auth()));
        QCOMPARE(store().account().invoiceTemplates().size(), 1);
        // Deleting the active template makes the remaining one active, although it was not the
        // default a moment ago.
        QCOMPARE(store().invoices().activeInvoiceTemplate()->id, first->id);
        QVERIFY(!isStored(*second->source_path)); // its file went with it
        QVERIFY(isStored(*first->source_path));
        QVERIFY(!store().lastError());
    }

    void templateTextOfAPdf()
    {
        // The marker at the start is not enough: without a document behind it there is no reading.
        QVERIFY(!PdfFileReading::read("%PDF-1.7 but nothing else").reading);
        const InvoiceStyle none = InvoiceArea::uploadedTemplateStyle(std::nullopt);
        QVERIFY(!none.company && !none.sample_text);
        // Blank lines and the one-letter line are skipped and the rest is trimmed. U+2028 is a
        // line separator and ends the line like a newline, so next is not part of the company.
        const InvoiceStyle style =
            InvoiceArea::uploadedTemplateStyle(u"\n   A  \r\n  Acme Studio \u2028next"_s);
        QCOMPARE(style.company, std::optional(u"Acme Studio"_s));
        const InvoiceStyle longText = InvoiceArea::uploadedTemplateStyle(QString(5000, u'x'));
        // 5000 characters go in and the sample keeps 800 of them.
        QCOMPARE(longText.sample_text.value().size(), 800);
    }

    void signedOutSendsNothing()
    {
        const Invoice invoice = newInvoice();
        loadInvoices();
        // Ended only after the invoice was made and loaded, since both need the session. What the
        // store already holds stays there, as the check on held() shows.
        m_fx.auth().endLocalSession();
        QVERIFY(!awaitTask(store().invoices().allocateInvoiceNumber(m_fx.auth())));
        awaitTask(store().invoices().deleteInvoice(invoice, m_fx.auth()));
        awaitTask(store().invoices().updateInvoiceStatus(invoice, InvoiceStatus::paid, m_fx.auth()));
        QVERIFY(!awaitTask(store().invoices().replaceInvoicePDF(invoice, "%PDF", m_fx.auth())));
        QVERIFY(held(invoice.id));
        // Being signed out is not reported as a failure: the calls return empty or do nothing and
        // set no error.
        QVERIFY(!store().lastError());
    }

    // Last: the backend goes away for good.
    void failuresWhenTheBackendIsGone()
    {
        // The invoice and the template have to be made while the server still runs; the calls
        // below need something to change and delete.
        const Invoice invoice = newInvoice();
        loadInvoices();
        const std::optional<InvoiceTemplate> made =
            awaitTask(store().invoices().uploadInvoiceTemplate(u"T"_s, pdfWith({u"Acme"_s}), m_fx.auth()));
        // Nothing starts the server again, and Qt Test runs the slots in the order they are
        // declared, so a test added after this one would find no backend.
        StoreFixture::server().stop();

        QVERIFY(!awaitTask(store().invoices().allocateInvoiceNumber(m_fx.auth())));
        // Each failureText() clears the message, so the prefix checked here and in the pairs below
        // belongs to the call just before it.
        QVERIFY(failureText().startsWith(u"Allocate invoice number failed: "_s));
        awaitTask(store().invoices().updateInvoiceStatus(invoice, InvoiceStatus::paid, m_fx.auth()));
        QVERIFY(failureText().startsWith(u"Update invoice status failed: "_s));
        awaitTask(store().invoices().voidInvoice(invoice, m_fx.auth()));
        QVERIFY(failureText().startsWith(u"Voiding the invoice failed: "_s));
        awaitTask(store().invoices().deleteInvoice(invoice, m_fx.auth()));
        QVERIFY(failureText().startsWith(u"Delete invoice failed: "_s));
        QVERIFY(!awaitTask(store().invoices().replaceInvoicePDF(invoice, "%PDF", m_fx.auth())));
        QVERIFY(failureText().startsWith(u"Regenerate PDF failed: "_s));
        QVERIFY(awaitTask(store().invoices().loadInvoiceLines(invoice, m_fx.auth())).isEmpty());
        QVERIFY(failureText().startsWith(u"Load invoice lines failed: "_s));
        // The content starts with the PDF marker, so it is not turned away as a wrong file type
        // and the failure comes from the upload.
        QVERIFY(!awaitTask(store().invoices().uploadInvoiceTemplate(u"T"_s, "%PDF-1.4", m_fx.auth())));
        QVERIFY(failureText().startsWith(u"Upload invoice template failed: "_s));
        awaitTask(store().invoices().deleteInvoiceTemplate(*made, m_fx.auth()));
        QVERIFY(failureText().startsWith(u"Delete invoice template failed: "_s));
        // The failed deletions must leave the invoice and the template in the store, which would
        // otherwise hide rows that the server still has.
        QVERIFY(held(invoice.id));
        QCOMPARE(store().account().invoiceTemplates().size(), 1);
    }
};

// Both the PDFs painted here and their fonts need a QGuiApplication. The moc output is included
// after the class because Q_OBJECT is used in a .cpp file.
VORNELO_TEST_GUI_MAIN(InvoiceWritesTest)
#include "tst_invoicewrites.moc"
