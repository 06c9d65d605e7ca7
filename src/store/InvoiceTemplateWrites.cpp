// The invoice area's writes of designed templates.

#include "accounts/AuthStore.h"
#include "backend/Supabase.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "store/InvoiceArea.h"
#include "store/InvoiceBodies.h"
#include "store/RowQueries.h"
#include "store/SameAccount.h"
#include "store/StoreTexts.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

const QString templatesTable = u"invoice_templates"_s;

// The user's templates but one.
QueryItems otherTemplatesOfUser(const QString& userId, const QString& keptId)
{
    return {RowQueries::equals(u"user_id"_s, userId), {u"id"_s, u"neq."_s + keptId}};
}

QueryItems templateById(const QString& templateId)
{
    return {RowQueries::equals(u"id"_s, templateId)};
}

} // namespace

QCoro::Task<std::optional<InvoiceTemplate>>
InvoiceArea::insertDefaultTemplate(QString name, InvoiceStyle style, AuthStore& auth)
{
    const Alive alive(this, &auth);
    const SameAccount account(auth);
    const std::optional<QString> token = co_await auth.validToken(30);
    if (!alive || !account || !token)
        co_return std::nullopt;
    const std::optional<QString> userId = auth.userId();
    if (!userId)
        co_return std::nullopt;

    Supabase& backend = Supabase::shared();
    std::optional<InvoiceTemplate> made;
    QString failure;
    try {
        const InvoiceTemplateInsert insert{*userId, name, std::nullopt, std::nullopt, style, true};
        const QList<InvoiceTemplate> rows =
            co_await backend.insert<InvoiceTemplate>(templatesTable, *token, insert);
        if (rows.isEmpty())
            throw std::runtime_error("the backend answered no row");
        made = rows.first();
    } catch (...) {
        failure = StoreTexts::failure(StoreTexts::saveTemplateFailed());
    }
    if (!alive || !account)
        co_return std::nullopt;
    if (!made) {
        m_store.setLastError(failure);
        co_return std::nullopt;
    }

    try {
        const InvoiceTemplateDefaultPatch notDefault{false};
        co_await backend.update<InvoiceTemplate>(templatesTable, *token,
                                                 otherTemplatesOfUser(*userId, made->id), notDefault);
    } catch (...) {
        // The new template is the default; a reload shows any other that still is.
    }
    if (!alive || !account)
        co_return std::nullopt;
    m_store.account().putInvoiceTemplateFirst(*made);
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
            templatesTable, *token, templateById(templateId), patch);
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
