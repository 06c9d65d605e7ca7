// Saving a design as the new default template against vornelo-server: the
// names, the styles stored, the template limit (and deleting at it), the
// website route's insert before the default flags are cleared, and the
// upload route's style write whose failure is reported.
#include "../store/StoreFixture.h"
#include "design/BrandDesign.h"
#include "design/TemplateSave.h"
#include "support/TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString table = u"invoice_templates"_s;

// More than the server takes in one request (16 MB).
QString oversizedTemplate()
{
    return u"<html><body>"_s + QString(17 * 1024 * 1024, u'x') + u"</body></html>"_s;
}

QByteArray smallPdf()
{
    return "%PDF-1.4\n% a stand-in invoice\n%%EOF\n"_ba;
}

InvoiceStyle websiteStyle(const QString& html)
{
    InvoiceStyle style;
    style.company = u"Acme B.V."_s;
    style.accent_hex = u"#112233"_s;
    style.header_dark = true;
    style.html_template = u"aiCustom"_s;
    style.custom_template_html = html;
    return style;
}

} // namespace

class TemplateSaveTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { StoreFixture::startServer(); }
    void init() { m_fx.reset(); }
    void names_data();
    void names();
    void uploadStyleAddsTemplateAndSample();
    void websiteSaveBecomesTheOnlyDefault();
    void failedInsertKeepsTheOldDefault();
    void limitRefusesBothRoutesButNotDeleting();
    void uploadSaveWritesTheDesignedStyle();
    void failedStyleWriteIsReportedAndRetried();
    void rowOfAFailedStyleWriteGoesWithItsPdf();

private:
    AppStore& store() { return m_fx.store(); }
    InvoiceTemplate insertTemplate(const QString& name, bool isDefault)
    {
        return StoreFixture::insertRow<InvoiceTemplate>(
            m_fx.me(), table,
            QJsonObject{{u"name"_s, name}, {u"is_default"_s, isDefault}, {u"style"_s, QJsonObject{}}});
    }
    QList<InvoiceTemplate> serverTemplates()
    {
        return awaitTask(Supabase::shared().select<InvoiceTemplate>(
            table, m_fx.me().token, QueryItems{{u"order"_s, u"created_at.asc,id.asc"_s}}));
    }
    static int defaults(const QList<InvoiceTemplate>& templates)
    {
        return int(std::count_if(templates.begin(), templates.end(),
                                 [](const InvoiceTemplate& t) { return t.is_default == true; }));
    }

    StoreFixture m_fx;
};

void TemplateSaveTest::names_data()
{
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("second"); // picked file name or website
    QTest::addColumn<QString>("upload");
    QTest::addColumn<QString>("website");
    QTest::newRow("company") << u"Acme"_s << u"acme.nl"_s << u"Acme"_s << u"Acme"_s;
    QTest::newRow("second choice") << QString() << u"acme.nl"_s << u"acme.nl"_s << u"acme.nl"_s;
    QTest::newRow("neither") << QString() << QString() << u"Template"_s << u"Template"_s;
}

void TemplateSaveTest::names()
{
    QFETCH(QString, company);
    QFETCH(QString, second);
    QFETCH(QString, upload);
    QFETCH(QString, website);
    QCOMPARE(TemplateSave::uploadName(company, second), upload);
    QCOMPARE(TemplateSave::websiteName(company, second), website);
}

void TemplateSaveTest::uploadStyleAddsTemplateAndSample()
{
    InvoiceStyle extracted;
    extracted.html_template = u"boldDark"_s;
    const InvoiceStyle plain = TemplateSave::uploadStyle(extracted, QString(), QString());
    QCOMPARE(plain, extracted);

    const InvoiceStyle designed =
        TemplateSave::uploadStyle(extracted, u"<html>x</html>"_s, QString(2500, u'a'));
    QCOMPARE(designed.custom_template_html, u"<html>x</html>"_s);
    QCOMPARE(designed.sample_text->size(), 2000);
    QCOMPARE(designed.html_template, u"boldDark"_s); // the pane's layout choice stands
}

void TemplateSaveTest::websiteSaveBecomesTheOnlyDefault()
{
    const InvoiceTemplate old = insertTemplate(u"Old"_s, true);
    awaitTask(store().account().loadInvoiceTemplates(m_fx.auth()));

    const InvoiceStyle style = websiteStyle(u"<html><body>{{company}}</body></html>"_s);
    const TemplateSave::Outcome outcome = awaitTask(TemplateSave::saveWebsite(
        store(), m_fx.auth(), TemplateSave::WebsiteRequest{QString(), u"acme.nl"_s, style}));
    QCOMPARE(outcome.kind, TemplateSave::Outcome::Kind::saved);

    const QList<InvoiceTemplate> rows = serverTemplates();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).id, old.id);
    QCOMPARE(rows.at(0).is_default, std::optional(false));
    QCOMPARE(rows.at(1).id, outcome.templateId);
    QCOMPARE(rows.at(1).name, u"acme.nl"_s);
    QCOMPARE(rows.at(1).is_default, std::optional(true));
    QCOMPARE(rows.at(1).style, std::optional(style));
    QVERIFY(!rows.at(1).source_path);
    QCOMPARE(BrandDesignRules::routeOf(rows.at(1)), BrandDesignRules::Route::websiteScan);
    // The reloaded list leads with it.
    QCOMPARE(store().account().invoiceTemplates().first().id, outcome.templateId);
    QCOMPARE(store().account().invoiceTemplates().size(), 2);
}

// The insert fails (its body is larger than the server takes): the old
// default is still the default, and the banner says what failed.
void TemplateSaveTest::failedInsertKeepsTheOldDefault()
{
    const InvoiceTemplate old = insertTemplate(u"Old"_s, true);
    awaitTask(store().account().loadInvoiceTemplates(m_fx.auth()));

    const TemplateSave::Outcome outcome = awaitTask(TemplateSave::saveWebsite(
        store(), m_fx.auth(),
        TemplateSave::WebsiteRequest{u"Acme"_s, QString(), websiteStyle(oversizedTemplate())}));
    QCOMPARE(outcome.kind, TemplateSave::Outcome::Kind::notSaved);
    QVERIFY2(store().lastError().value_or(QString()).startsWith(u"Save invoice template failed: "_s),
             qPrintable(store().lastError().value_or(QString())));

    const QList<InvoiceTemplate> rows = serverTemplates();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().id, old.id);
    QCOMPARE(rows.first().is_default, std::optional(true));
}

void TemplateSaveTest::limitRefusesBothRoutesButNotDeleting()
{
    for (int i = 0; i < BrandDesignRules::templateMaximum; ++i)
        insertTemplate(u"T%1"_s.arg(i), i == 0);
    awaitTask(store().account().loadInvoiceTemplates(m_fx.auth()));

    const TemplateSave::Outcome website = awaitTask(TemplateSave::saveWebsite(
        store(), m_fx.auth(), TemplateSave::WebsiteRequest{u"Acme"_s, QString(), websiteStyle(QString())}));
    QCOMPARE(website.kind, TemplateSave::Outcome::Kind::refused);
    QCOMPARE(website.message,
             u"Je hebt het maximum van 5 templates bereikt. Verwijder er een via het overzicht "
             u"voordat je een nieuwe opslaat."_s);
    TemplateSave::UploadRequest upload;
    upload.pdfData = smallPdf();
    const TemplateSave::Outcome refusedUpload =
        awaitTask(TemplateSave::saveUpload(store(), m_fx.auth(), upload));
    QCOMPARE(refusedUpload.kind, TemplateSave::Outcome::Kind::refused);
    QCOMPARE(
        refusedUpload.message,
        u"Je hebt het maximum van 5 templates bereikt. Verwijder er een voordat je een nieuwe opslaat."_s);
    QCOMPARE(serverTemplates().size(), 5);

    // At the limit a template can still be deleted, and then a design saved.
    awaitTask(
        store().invoices().deleteInvoiceTemplate(store().account().invoiceTemplates().last(), m_fx.auth()));
    QCOMPARE(store().account().invoiceTemplates().size(), 4);
    const TemplateSave::Outcome saved = awaitTask(TemplateSave::saveWebsite(
        store(), m_fx.auth(), TemplateSave::WebsiteRequest{u"Acme"_s, QString(), websiteStyle(QString())}));
    QCOMPARE(saved.kind, TemplateSave::Outcome::Kind::saved);
    QCOMPARE(serverTemplates().size(), 5);
}

void TemplateSaveTest::uploadSaveWritesTheDesignedStyle()
{
    insertTemplate(u"Old"_s, true);
    awaitTask(store().account().loadInvoiceTemplates(m_fx.auth()));

    TemplateSave::UploadRequest request;
    request.pdfData = smallPdf();
    request.pickedName = u"oude-factuur"_s;
    request.pickedText = QString(2500, u'a');
    request.customTemplateHTML = u"<html><body>{{company}}</body></html>"_s;
    request.extractedStyle.accent_hex = u"#445566"_s;
    request.extractedStyle.html_template = u"aiCustom"_s;
    const TemplateSave::Outcome outcome = awaitTask(TemplateSave::saveUpload(store(), m_fx.auth(), request));
    QCOMPARE(outcome.kind, TemplateSave::Outcome::Kind::saved);

    const QList<InvoiceTemplate> rows = serverTemplates();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(defaults(rows), 1);
    const InvoiceTemplate& made = rows.at(1);
    QCOMPARE(made.id, outcome.templateId);
    QCOMPARE(made.name, u"oude-factuur"_s);
    QCOMPARE(made.is_default, std::optional(true));
    QVERIFY(made.source_path && !made.source_path->isEmpty());
    QCOMPARE(made.style->accent_hex, u"#445566"_s);
    QCOMPARE(made.style->custom_template_html, request.customTemplateHTML);
    QCOMPARE(made.style->sample_text, QString(2000, u'a'));
    QCOMPARE(store().account().invoiceTemplates().first().style, made.style);
}

// The row is made but its style is too large for the server: the save says
// so instead of closing, and saving again writes only the style.
void TemplateSaveTest::failedStyleWriteIsReportedAndRetried()
{
    TemplateSave::UploadRequest request;
    request.pdfData = smallPdf();
    request.company = u"Acme"_s;
    request.customTemplateHTML = oversizedTemplate();
    const TemplateSave::Outcome failed = awaitTask(TemplateSave::saveUpload(store(), m_fx.auth(), request));
    QCOMPARE(failed.kind, TemplateSave::Outcome::Kind::styleNotSaved);
    QCOMPARE(failed.message,
             u"Het sjabloon is aangemaakt, maar de vormgeving kon niet worden bewaard. Probeer "
             u"opnieuw te bewaren."_s);
    QVERIFY(failed.templateId);
    QVERIFY2(store().lastError().value_or(QString()).startsWith(u"Save template style failed: "_s),
             qPrintable(store().lastError().value_or(QString())));

    request.customTemplateHTML = u"<html><body>{{company}}</body></html>"_s;
    request.templateId = failed.templateId;
    const TemplateSave::Outcome saved = awaitTask(TemplateSave::saveUpload(store(), m_fx.auth(), request));
    QCOMPARE(saved.kind, TemplateSave::Outcome::Kind::saved);
    const QList<InvoiceTemplate> rows = serverTemplates();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().id, failed.templateId);
    QCOMPARE(rows.first().style->custom_template_html, request.customTemplateHTML);
}

// "Use a different PDF" after a failed style write: the row the save made
// holds the old PDF, so it is deleted with that PDF rather than left in the
// template list beside the next save.
void TemplateSaveTest::rowOfAFailedStyleWriteGoesWithItsPdf()
{
    TemplateSave::UploadRequest request;
    request.pdfData = smallPdf();
    request.customTemplateHTML = oversizedTemplate();
    const TemplateSave::Outcome failed = awaitTask(TemplateSave::saveUpload(store(), m_fx.auth(), request));
    QCOMPARE(failed.kind, TemplateSave::Outcome::Kind::styleNotSaved);
    const std::optional<QString> source = serverTemplates().value(0).source_path;
    QVERIFY(source);
    store().setLastError(std::nullopt);

    awaitTask(TemplateSave::dropUnstyledUpload(store(), m_fx.auth(), *failed.templateId));
    QVERIFY(serverTemplates().isEmpty());
    QVERIFY(store().account().invoiceTemplates().isEmpty());
    QVERIFY(!store().lastError());
    QVERIFY_THROWS_EXCEPTION(std::exception, awaitTask(Supabase::shared().signedURL(
                                                 InvoiceArea::bucket(), *source, 60, m_fx.me().token)));
}

VORNELO_TEST_GUILESS_MAIN(TemplateSaveTest)
#include "tst_templatesave.moc"
