/*
 * Carries out requests on saved invoices and templates: an operation gets a token from the auth
 * store, sends its request through Supabase and, where the lists are affected, brings the
 * account's rows into line. Operations run as coroutines, so the area or the signed-in account can
 * change while one is suspended; the guards taken before the first wait are tested again before
 * the store is touched. Failures mostly end as text in the store's last error and an empty or
 * false result. Where a stored file and a row belong together, uploads put the file first and
 * deletions take the row first.
 */
#include "store/InvoiceArea.h"

#include "accounts/AuthStore.h"
#include "backend/Supabase.h"
#include "backend/SupabaseError.h"
#include "records/Graphemes.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "store/InvoiceBodies.h"
#include "store/PagedRead.h"
#include "store/RowQueries.h"
#include "store/SameAccount.h"
#include "store/StoreOperation.h"
#include "store/StoreTexts.h"
#include "store/StoredObjects.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"

#include <QUuid>

#include <stdexcept>

using namespace Qt::StringLiterals;

using RowQueries::byId;
using RowQueries::equals;

namespace {

const QString invoicesTable = u"invoices"_s;
const QString templatesTable = u"invoice_templates"_s;
constexpr qint64 pdfLinkSeconds = 600;
constexpr qsizetype sampleTextLength = 800;

// Sorting by id after order_index gives lines with the same index a fixed order, which a read in
// pages needs so that no line is repeated or skipped between two pages.
QueryItems linesQuery(const QString& invoiceId)
{
    return {
        {u"select"_s, u"*"_s}, equals(u"invoice_id"_s, invoiceId), {u"order"_s, u"order_index.asc,id.asc"_s}};
}

// The key is the parameter name of the database function, since arguments are matched by name;
// renaming it on one side alone makes the call fail.
QMap<QString, QString> voidArguments(const QString& invoiceId)
{
    return {{u"p_invoice_id"_s, invoiceId}};
}

// The user's templates but one.
QueryItems otherTemplatesOfUser(const QString& userId, const QString& keptId)
{
    return {equals(u"user_id"_s, userId), {u"id"_s, u"neq."_s + keptId}};
}

QString voidFinalText()
{
    return invoiceArchiveText(u"invoiceErrVoidFinal"_s, Loc::currentCode());
}

// Compares single UTF-16 units, which is enough because these separators all lie below the
// surrogate range. A CR LF pair counts as two breaks and so gives an empty line in between.
bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x0A || u == 0x0B || u == 0x0C || u == 0x0D || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// Blanks, tabs and the other space separators, not line breaks.
bool isBlank(QChar c)
{
    // The tab needs its own test because Unicode classes it as a control character, not as a space
    // separator. The no-break space is covered by the category.
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimBlanks(const QString& line)
{
    // The range start to end is half open and shrinks from both sides. For a line of blanks the
    // first loop runs start up to end, so the second does nothing and the result is empty.
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && isBlank(line.at(start)))
        ++start;
    while (end > start && isBlank(line.at(end - 1)))
        --end;
    return line.mid(start, end - start);
}

// The first line, trimmed of blanks, that is longer than one character.
std::optional<QString> companyLine(const QString& text)
{
    QString line;
    // Tests the line gathered so far and empties it for the next one, whether or not it qualifies.
    // With "A", "  " and " Acme " as lines, the counts are 1, 0 and 4, so "Acme" is returned.
    auto check = [&]() -> std::optional<QString> {
        const QString trimmed = trimBlanks(line);
        line.clear();
        if (Graphemes::count(trimmed) > 1)
            return trimmed;
        return std::nullopt;
    };
    for (const QChar c : text) {
        if (!isLineBreak(c)) {
            line.append(c);
            continue;
        }
        if (const std::optional<QString> found = check())
            return found;
    }
    // The last line may end without a break, so it is tested here; for empty text this gives none.
    return check();
}

} // namespace

InvoiceArea::InvoiceArea(AppStore& store) : m_store(store) {}

QString InvoiceArea::bucket()
{
    return u"invoice-templates"_s;
}

QCoro::Task<std::optional<QString>> InvoiceArea::allocateInvoiceNumber(AuthStore& auth)
{
    // The token is a parameter because StoreOperation::run supplies it when it calls the lambda.
    // The function takes no arguments, so the map is empty.
    const auto allocate = [](QString token) {
        const QMap<QString, QString> noArguments;
        return Supabase::shared().callRPCReturning<QString>(u"next_invoice_number"_s, token, noArguments);
    };
    const std::optional<QString> number =
        co_await StoreOperation::run(this, &m_store, auth, StoreTexts::allocateNumberFailed(), allocate);
    co_return number;
}

QCoro::Task<std::optional<QString>> InvoiceArea::peekInvoiceNumber(AuthStore& auth)
{
    // Taken before the first co_await, because the area or the auth store may be destroyed while
    // the coroutine is suspended. After each wait that completes, m_store is used only once this
    // has been tested.
    const Alive alive(this, &auth);
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!alive || !token)
        co_return std::nullopt;
    QString failure;
    try {
        const QMap<QString, QString> noArguments;
        const QString number = co_await Supabase::shared().callRPCReturning<QString>(u"peek_invoice_number"_s,
                                                                                     *token, noArguments);
        co_return number;
    } catch (...) {
        failure = StoreTexts::failureSaid(StoreTexts::peekNumberFailed());
    }
    if (alive)
        m_store.setLastError(failure);
    co_return std::nullopt;
}

bool InvoiceArea::isVoidFinal(const std::exception_ptr& error)
{
    // Rethrowing is the way to look inside an exception_ptr, and it requires a non-null pointer.
    // The body is read only for an HTTP status failure; other errors, including those of foreign
    // types, give false.
    try {
        std::rethrow_exception(error);
    } catch (const SupabaseError& failure) {
        return failure.kind() == SupabaseError::Kind::httpStatus &&
               failure.body().contains(u"invoice_void_final"_s);
    } catch (...) {
    }
    return false;
}

// The order of the tests matters. A change to void goes to voidInvoice even if the caller's copy
// is void already; from void to paid is refused with a message; from sent to sent ends without a
// request. What remains is a plain patch of the status.
QCoro::Task<void> InvoiceArea::updateInvoiceStatus(Invoice invoice, InvoiceStatus status, AuthStore& auth)
{
    if (status == InvoiceStatus::voided) {
        co_await voidInvoice(invoice, auth);
        co_return;
    }
    if (invoice.status == InvoiceStatus::voided) {
        m_store.setLastError(voidFinalText());
        co_return;
    }
    if (invoice.status == status)
        co_return;
    const RowDoor::Pass invoicesOut = m_store.account().openInvoicePass();
    const Alive alive(this, &auth);
    const SameAccount account(auth);
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!alive || !account || !token)
        co_return;

    // The exception is kept and dealt with after the handler, since co_await is not allowed inside
    // a catch block and the void case has to reload the list.
    std::exception_ptr error;
    try {
        const InvoiceStatusPatch body{status};
        const QList<Invoice> rows =
            co_await Supabase::shared().update<Invoice>(invoicesTable, *token, byId(invoice.id), body);
        if (!alive || !account)
            co_return;
        // An update that matched no row answers an empty list, and first() must not be called on
        // that. The billed set is reloaded in either case.
        if (!rows.isEmpty())
            m_store.account().replaceInvoiceIfPresent(rows.first());
    } catch (...) {
        error = std::current_exception();
    }
    if (!alive || !account)
        co_return;
    if (!error) {
        co_await m_store.billing().reloadBilledEntrySet(auth);
        co_return;
    }
    // The caller's copy was not void but the backend's row is, so the held list is out of date.
    // Reloading it makes the invoice show its real status beside the message.
    if (isVoidFinal(error)) {
        m_store.setLastError(voidFinalText());
        co_await m_store.account().loadInvoices(auth);
        co_return;
    }
    m_store.setLastError(StoreTexts::failure(StoreTexts::updateInvoiceStatusFailed(), error));
}

// Voiding goes through a database function instead of a status patch, and no row is taken from its
// answer. That is why success ends with a full reload of the invoices.
QCoro::Task<void> InvoiceArea::voidInvoice(Invoice invoice, AuthStore& auth)
{
    const Alive alive(this, &auth);
    const SameAccount account(auth);
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!alive || !account || !token)
        co_return;
    std::exception_ptr error;
    try {
        co_await Supabase::shared().callRPC(u"void_invoice"_s, *token, voidArguments(invoice.id));
    } catch (...) {
        error = std::current_exception();
    }
    if (!alive || !account)
        co_return;
    if (!error) {
        co_await m_store.account().loadInvoices(auth);
        co_return;
    }
    // The code stays empty for errors that are not standard exceptions, and an empty optional
    // never equals the text below, so those end in the general message.
    std::optional<QString> code;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        code = Supabase::errorCode(failure);
    } catch (...) {
    }
    // PGRST202 is PostgREST's code for a function it cannot find, so this case means the backend
    // does not offer void_invoice, not that it refused this invoice.
    if (code == u"PGRST202"_s)
        m_store.setLastError(Loc::shared().t(u"inv.err.voidUnavailable"_s));
    else
        m_store.setLastError(StoreTexts::failure(Loc::shared().t(u"inv.err.voidFailed"_s) + u' ', error));
}

QCoro::Task<void> InvoiceArea::deleteInvoice(Invoice invoice, AuthStore& auth)
{
    const Alive alive(this, &auth);
    const bool deleted = co_await StoreOperation::deleteRow(
        this, &m_store, auth, StoreTexts::deleteInvoiceFailed(), invoicesTable, invoice.id);
    // Nothing local changes and the PDF stays stored unless the row is gone, so a failed deletion
    // leaves the invoice with its file.
    if (!deleted)
        co_return;
    m_store.account().removeInvoiceLocally(invoice.id);
    co_await m_store.billing().reloadBilledEntrySet(auth);
    // Tested again because the reload above suspended the coroutine. An invoice without a recorded
    // path has no file to remove.
    if (!alive || !invoice.pdf_path)
        co_return;
    const QStringList pdf{*invoice.pdf_path};
    co_await StoredObjects::remove(pdf, auth);
}

// Failure is silent here: a missing path, a missing token and a refused request all give none, and
// the last error is not set.
QCoro::Task<std::optional<QUrl>> InvoiceArea::invoicePdfURL(Invoice invoice, AuthStore& auth)
{
    if (!invoice.pdf_path)
        co_return std::nullopt;
    const Alive alive(this, &auth);
    const SameAccount account(auth);
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!alive || !account || !token)
        co_return std::nullopt;
    try {
        co_return co_await Supabase::shared().signedURL(bucket(), *invoice.pdf_path, pdfLinkSeconds, *token);
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<QList<InvoiceLine>> InvoiceArea::loadInvoiceLines(Invoice invoice, AuthStore& auth)
{
    // The id and the page size are captured by value, so the read does not depend on the area once
    // it has started.
    const auto read = [invoiceId = invoice.id, pageSize = m_store.pageSize()](QString token) {
        return PagedRead::selectAll<InvoiceLine>(u"invoice_lines"_s, token, linesQuery(invoiceId), pageSize);
    };
    std::optional<QList<InvoiceLine>> lines =
        co_await StoreOperation::run(this, &m_store, auth, StoreTexts::loadInvoiceLinesFailed(), read);
    // The caller cannot tell a failed read from an invoice without lines by this result alone.
    if (!lines)
        co_return {};
    co_return std::move(*lines);
}

// The path follows from the two ids alone, so a repeated attempt for an invoice without a recorded
// path goes to the same object. For user "u1" and invoice "i7" it is "u1/invoices/i7.pdf".
QString InvoiceArea::standardPdfPath(const QString& userId, const QString& invoiceId)
{
    return userId + u"/invoices/"_s + invoiceId + u".pdf"_s;
}

QCoro::Task<bool> InvoiceArea::replaceInvoicePDF(Invoice invoice, QByteArray pdfData, AuthStore& auth)
{
    const Alive alive(this, &auth);
    const SameAccount account(auth);
    const std::optional<StoreOperation::SignedIn> user = co_await StoreOperation::signedIn(auth);
    if (!alive || !account || !user)
        co_return false;
    const bool recorded = invoice.pdf_path.has_value();
    const QString path = recorded ? *invoice.pdf_path : standardPdfPath(user->userId, invoice.id);

    QString failure;
    try {
        co_await Supabase::shared().uploadObject(bucket(), path, pdfData, u"application/pdf"_s, user->token);
        if (!alive)
            co_return false;
        // The row already names this path, so replacing the object's content is all there is to
        // do.
        if (recorded)
            co_return true;
        const InvoicePdfPathPatch body{path};
        co_await Supabase::shared().update<Invoice>(invoicesTable, user->token, byId(invoice.id), body);
        if (!alive || !account)
            co_return false;
        // Starts from the held invoice, not the caller's copy, so that other fields changed in the
        // meantime survive. The loop is left straight after the replacement, because the list it
        // walks has just been changed.
        for (const Invoice& held : m_store.account().invoices()) {
            if (held.id == invoice.id) {
                Invoice changed = held;
                changed.pdf_path = path;
                m_store.account().replaceInvoiceIfPresent(changed);
                break;
            }
        }
        co_return true;
    } catch (...) {
        failure = StoreTexts::failure(StoreTexts::regeneratePdfFailed());
    }
    if (alive && account)
        m_store.setLastError(failure);
    co_return false;
}

std::optional<InvoiceTemplate> InvoiceArea::activeInvoiceTemplate() const
{
    const QList<InvoiceTemplate> ordered =
        InvoiceTemplate::sortedLikeMobile(m_store.account().invoiceTemplates());
    if (ordered.isEmpty())
        return std::nullopt;
    return ordered.first();
}

bool InvoiceArea::looksLikePdf(const QByteArray& data)
{
    return data.startsWith("%PDF");
}

namespace {

// A function-local static is created on first use, so the reader can be set at any point of
// start-up. It is shared by all areas in the process and empty until set.
InvoiceArea::PdfTextReader& pdfTextReader()
{
    static InvoiceArea::PdfTextReader reader;
    return reader;
}

} // namespace

void InvoiceArea::setPdfTextReader(PdfTextReader reader)
{
    pdfTextReader() = std::move(reader);
}

// Missing or empty text leaves just the accent colour. Text whose lines all have at most one
// character gives a sample but no company. Lengths are counted by Graphemes instead of QString's
// UTF-16 units.
InvoiceStyle InvoiceArea::uploadedTemplateStyle(const std::optional<QString>& text)
{
    InvoiceStyle style;
    style.accent_hex = u"#E8761A"_s;
    if (text && !text->isEmpty()) {
        style.company = companyLine(*text);
        style.sample_text = Graphemes::first(*text, sampleTextLength);
    }
    return style;
}

QCoro::Task<std::optional<InvoiceTemplate>>
InvoiceArea::uploadInvoiceTemplate(QString name, QByteArray pdfData, AuthStore& auth,
                                   std::optional<QString> readText)
{
    // Checked before anything is sent, so a file of another kind costs no sign-in check and no
    // upload.
    if (!looksLikePdf(pdfData)) {
        m_store.setLastError(StoreTexts::onlyPdfTemplates());
        co_return std::nullopt;
    }
    const Alive alive(this, &auth);
    const SameAccount account(auth);
    const std::optional<StoreOperation::SignedIn> user = co_await StoreOperation::signedIn(auth);
    if (!alive || !account || !user)
        co_return std::nullopt;

    // A copy is kept in the coroutine, so a call of setPdfTextReader during the wait does not
    // replace the function that is running. Text given by the caller, even empty text, keeps the
    // reader from being called.
    const PdfTextReader reader = pdfTextReader();
    if (!readText && reader) {
        readText = co_await reader(pdfData);
        if (!alive || !account)
            co_return std::nullopt;
    }
    const InvoiceStyle style = uploadedTemplateStyle(readText);
    // A new UUID for each upload keeps templates with the same name, or the same PDF uploaded
    // twice, in separate objects.
    const QString path =
        user->userId + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + u".pdf"_s;
    Supabase& backend = Supabase::shared();
    QString failure;
    try {
        co_await backend.uploadObject(bucket(), path, pdfData, u"application/pdf"_s, user->token);
    } catch (...) {
        failure = StoreTexts::failure(StoreTexts::uploadTemplateFailed());
    }
    if (!alive || !account)
        co_return std::nullopt;
    // The empty string stands for success here, so a failure text must never be empty.
    if (!failure.isEmpty()) {
        m_store.setLastError(failure);
        co_return std::nullopt;
    }

    const InvoiceTemplateInsert insert{user->userId, name, path, u"application/pdf"_s, style, true};
    const std::optional<InvoiceTemplate> made =
        co_await insertAsDefault(insert, StoreTexts::uploadTemplateFailed(), user->token, auth);
    // The file was stored before the row, so a failed insert would leave an object that no
    // template names; it is removed again.
    if (!made && alive) {
        const QStringList abandoned{path};
        co_await StoredObjects::remove(abandoned, auth);
    }
    co_return made;
}

QCoro::Task<std::optional<InvoiceTemplate>> InvoiceArea::insertAsDefault(InvoiceTemplateInsert insert,
                                                                         QString failurePrefix, QString token,
                                                                         AuthStore& auth)
{
    // Tested after each request and before the store is touched. The token is the caller's and
    // serves both requests.
    const StoreOperation::Guard guard(this, &m_store, auth);
    Supabase& backend = Supabase::shared();
    // The row first, then the other templates' default flags: a failed
    // insert leaves the old default in place.
    std::optional<InvoiceTemplate> made;
    QString failure;
    try {
        const QList<InvoiceTemplate> rows =
            co_await backend.insert<InvoiceTemplate>(templatesTable, token, insert);
        // An answer without a row gives no id to exclude in the next step, so it is thrown into
        // the same handler as a refused insert.
        if (rows.isEmpty())
            throw std::runtime_error("the backend answered no row");
        made = rows.first();
    } catch (...) {
        failure = StoreTexts::failure(failurePrefix);
    }
    if (!guard)
        co_return std::nullopt;
    if (!made) {
        m_store.setLastError(failure);
        co_return std::nullopt;
    }

    try {
        const InvoiceTemplateDefaultPatch notDefault{false};
        // Leaving out the new id is essential, since the patch would otherwise clear the flag that
        // was just inserted.
        const QueryItems others = otherTemplatesOfUser(insert.user_id, made->id);
        co_await backend.update<InvoiceTemplate>(templatesTable, token, others, notDefault);
    } catch (...) {
        // The new template is the default; a reload shows any other that still is.
    }
    if (!guard)
        co_return std::nullopt;
    m_store.account().putInvoiceTemplateFirst(*made);
    co_return made;
}

QCoro::Task<void> InvoiceArea::deleteInvoiceTemplate(InvoiceTemplate invoiceTemplate, AuthStore& auth)
{
    const bool deleted = co_await StoreOperation::deleteRow(
        this, &m_store, auth, StoreTexts::deleteTemplateFailed(), templatesTable, invoiceTemplate.id);
    if (!deleted)
        co_return;
    m_store.account().removeInvoiceTemplateLocally(invoiceTemplate.id);
    // Templates made by insertDefaultTemplate carry no source path, so for them the work ends with
    // the row.
    if (!invoiceTemplate.source_path)
        co_return;
    const QStringList source{*invoiceTemplate.source_path};
    co_await StoredObjects::remove(source, auth);
}

QCoro::Task<std::optional<InvoiceTemplate>>
InvoiceArea::insertDefaultTemplate(QString name, InvoiceStyle style, AuthStore& auth)
{
    const Alive alive(this, &auth);
    const SameAccount account(auth);
    const std::optional<StoreOperation::SignedIn> user = co_await StoreOperation::signedIn(auth);
    if (!alive || !account || !user)
        co_return std::nullopt;

    // A designed template has no file behind it, so path and content type stay absent. This also
    // means there is nothing to clean up when the insert fails.
    const InvoiceTemplateInsert insert{user->userId, name, std::nullopt, std::nullopt, style, true};
    const std::optional<InvoiceTemplate> made =
        co_await insertAsDefault(insert, StoreTexts::saveTemplateFailed(), user->token, auth);
    co_return made;
}

QCoro::Task<bool> InvoiceArea::updateTemplateStyle(QString templateId, InvoiceStyle style, AuthStore& auth)
{
    const Alive alive(this, &auth);
    const SameAccount account(auth);
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!alive || !account || !token)
        co_return false;
    QString failure;
    try {
        const InvoiceTemplateStylePatch patch{style};
        const QList<InvoiceTemplate> rows = co_await Supabase::shared().update<InvoiceTemplate>(
            templatesTable, *token, byId(templateId), patch);
        // The update answers with the rows it changed, so an empty answer means that no template
        // has this id and is treated as a failure. The templates held by the store are not changed
        // here.
        if (!rows.isEmpty())
            co_return alive&& account;
        throw std::runtime_error("the template no longer exists");
    } catch (...) {
        failure = StoreTexts::failure(StoreTexts::saveTemplateStyleFailed());
    }
    if (alive && account)
        m_store.setLastError(failure);
    co_return false;
}

#include "moc_InvoiceArea.cpp"
