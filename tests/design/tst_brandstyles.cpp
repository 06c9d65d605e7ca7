// A design route's brand turned into the stored style and the preview's
// brand profile, and the sample invoices and style bridge of the previews.
#include "design/BrandStyles.h"
#include "design/DesignSamples.h"
#include "support/TestClock.h"
#include "support/TestMain.h"

#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

#include <ctime>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// A style as compact JSON with its keys in order, absent keys left out.
QByteArray json(const InvoiceStyle& style)
{
    // QJsonObject holds its keys sorted, so the bytes don't depend on the order in which toJson()
    // inserts them. A comparison of two such texts therefore fails on a missing or extra key as
    // well as on a wrong value.
    return QJsonDocument(style.toJson()).toJson(QJsonDocument::Compact);
}

// The same form of a style written by hand in a test.
QByteArray json(const char* text)
{
    // Parsing and writing again drops the line breaks and indentation of the raw strings and sorts
    // their keys, so a test may lay out its expected text freely. Text that isn't valid JSON
    // parses to a null document and comes back as an empty byte array, so a typing error shows up
    // as an empty expected value.
    return QJsonDocument::fromJson(text).toJson(QJsonDocument::Compact);
}

// A website design with its identity, banner, fonts, logo and layout filled in, and no custom
// HTML. The expected texts in websiteRouteStyles_data() and the checks in websiteRouteProfile()
// repeat these values, so a change here has to be made there too. The accent and the other palette
// colours stay as forWebsite() sets them.
BrandDesign filledWebsiteDesign()
{
    BrandDesign design = BrandDesign::forWebsite();
    design.company = u"Studio Noord"_s;
    design.address = u"Kade 4\n1011 AB Amsterdam"_s;
    design.email = u"hallo@studionoord.nl"_s;
    design.website = u"studionoord.nl"_s;
    design.phone = u"+31 20 123 4567"_s;
    design.kvk = u"12345678"_s;
    design.btw = u"NL123456789B01"_s;
    design.iban = u"NL91ABNA0417164300"_s;
    design.bankName = u"ABN AMRO"_s;
    design.footer = u"Betaling binnen 14 dagen."_s;
    design.bannerHex = u"#112233"_s;
    design.displayFont = u"Playfair Display"_s;
    design.bodyFont = u"Inter"_s;
    design.logoDataURI = u"data:image/png;base64,AAAA"_s;
    design.layout = InvoiceLayout::editorial;
    // The opposite of what a fresh website design gives: the row "before a scan" expects
    // header_dark to be true. A style that ignored the design's own value would be noticed.
    design.headerDark = false;
    return design;
}

} // namespace

// Qt Test runs initTestCase() before the other slots and calls each test once per row of the slot
// that has the same name plus "_data". Renaming one of such a pair without the other parts the
// test from its rows.
class BrandStylesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void uploadRouteStyle_data();
    void uploadRouteStyle();
    void uploadRouteProfile();
    void websiteRouteStyles_data();
    void websiteRouteStyles();
    void websiteRouteProfile();
    void keysNoRouteSets();

    void profileOfStoredStyle_data();
    void profileOfStoredStyle();
    void layoutOfStoredStyle_data();
    void layoutOfStoredStyle();
    void sampleInvoices();
    void samplePeriodsAcrossAClockChange();

private:
    // Builds a table row from a fresh upload design and a change applied to it, so that a row
    // states just what differs from the defaults. The change works on the local copy, and no row
    // sees what another one did.
    static BrandDesign upload(const std::function<void(BrandDesign&)>& change)
    {
        BrandDesign design = BrandDesign::forUpload();
        change(design);
        return design;
    }
};

void BrandStylesTest::initTestCase()
{
    // The route samples count calendar days in the user's zone; make it one with a change of clocks.
    qputenv("TZ", "Europe/Amsterdam");
    // Setting the variable alone isn't enough: tzset() makes the C library read TZ again. The
    // local times in samplePeriodsAcrossAClockChange() depend on it, so this has to happen before
    // any test converts a time.
    tzset();
}

// Each row pairs a design with the whole style expected of it, in the normalised form of json().
// The first row shows the defaults, and the later rows can be read as differences from it.
void BrandStylesTest::uploadRouteStyle_data()
{
    QTest::addColumn<BrandDesign>("design");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("nothing picked yet")
        << BrandDesign::forUpload()
        << json(
               R"({"accent_hex":"#E8761A","header_dark":true,"palette_ink":"#0E0E0E","palette_paper":"#FFFFFF",
                    "palette_muted":"#6C6C6C","palette_border":"#E5E5E5","palette_banner":"#1B1F25",
                    "html_template":"signatureEditorial"})");
    // Emptiness is treated in two ways here. An empty identity field such as the address gives no
    // key, while the cleared accent and banner are written as "". The company of one blank isn't
    // empty and isn't trimmed either, so it is stored as " ".
    QTest::newRow("a lone blank is kept, empty text is left out, a cleared accent stays")
        << upload([](BrandDesign& d) {
               d.company = u" "_s;
               d.address = QString();
               d.accentHex = QString();
               d.bannerHex = QString();
               d.headerDark = false;
               d.layout = InvoiceLayout::lightMinimalAccent;
           })
        << json(R"({"company":" ","accent_hex":"","header_dark":false,"palette_ink":"#0E0E0E",
                    "palette_paper":"#FFFFFF","palette_muted":"#6C6C6C","palette_border":"#E5E5E5",
                    "palette_banner":"","html_template":"lightMinimalAccent"})");
    QTest::newRow("the AI slot without its template is stored as the layout before the AI run")
        << upload([](BrandDesign& d) {
               // The order of these steps is the case itself. The layout must be set before
               // useAITemplate(), since it is the one expected back, and the HTML must be cleared
               // afterwards so that the AI slot has nothing to show. The stored name is then
               // "editorialMono" and not "aiCustom".
               d.layout = InvoiceLayout::editorialMono;
               d.useAITemplate(u"<html>{{company}}</html>"_s);
               d.customTemplateHTML.clear();
           })
        << json(
               R"({"accent_hex":"#E8761A","header_dark":true,"palette_ink":"#0E0E0E","palette_paper":"#FFFFFF",
                    "palette_muted":"#6C6C6C","palette_border":"#E5E5E5","palette_banner":"#1B1F25",
                    "html_template":"editorialMono"})");
    // Values pass through as they are: the lower-case VAT number, the line break in the phone
    // number and an ink that is no colour. As the HTML is present this time, the template is
    // stored as "aiCustom", yet the expected style has no custom_template_html key.
    QTest::newRow("identity as held, colours unchecked, AI-made HTML left to the save")
        << upload([](BrandDesign& d) {
               d.company = u"Bakkerij Zon"_s;
               d.email = u"info@zon.nl"_s;
               d.website = u"zon.nl"_s;
               d.phone = u"020 1234567\n2026"_s;
               d.kvk = u"87654321"_s;
               d.btw = u"nl123456789b01"_s;
               d.iban = u"NL91ABNA0417164300"_s;
               d.bankName = u"Rabobank"_s;
               d.footer = u"Graag binnen 30 dagen"_s;
               d.inkHex = u"not a colour"_s;
               d.layout = InvoiceLayout::aiCustom;
               d.customTemplateHTML = u"<html>{{company}}</html>"_s;
           })
        << json(
               R"({"company":"Bakkerij Zon","email":"info@zon.nl","website":"zon.nl","phone":"020 1234567\n2026",
                    "kvk":"87654321","btw":"nl123456789b01","iban":"NL91ABNA0417164300","bank_name":"Rabobank",
                    "accent_hex":"#E8761A","header_dark":true,"footer":"Graag binnen 30 dagen",
                    "palette_ink":"not a colour","palette_paper":"#FFFFFF","palette_muted":"#6C6C6C",
                    "palette_border":"#E5E5E5","palette_banner":"#1B1F25","html_template":"aiCustom"})");
}

void BrandStylesTest::uploadRouteStyle()
{
    QFETCH(BrandDesign, design);
    QFETCH(QByteArray, expected);
    QCOMPARE(json(BrandStyles::currentExtractedStyle(design)), expected);
}

// Checks the profile field by field, first with the defaults of the upload route and then with two
// colours cleared. The palette must agree with the one in the first row of
// uploadRouteStyle_data(), as both come from the same fresh design.
void BrandStylesTest::uploadRouteProfile()
{
    BrandDesign design = BrandDesign::forUpload();
    BrandProfile profile = BrandStyles::uploadBrandNow(design);
    QCOMPARE(profile.palette.accent, u"#E8761A"_s);
    QCOMPARE(profile.palette.ink, u"#0E0E0E"_s);
    QCOMPARE(profile.palette.paper, u"#FFFFFF"_s);
    QCOMPARE(profile.palette.muted, u"#6C6C6C"_s);
    QCOMPARE(profile.palette.border, u"#E5E5E5"_s);
    QCOMPARE(profile.palette.bannerBg, u"#1B1F25"_s);
    QCOMPARE(profile.palette.accent2, std::nullopt);
    // The pane's fonts reach neither its profile nor its style.
    QCOMPARE(profile.fonts, BrandProfile::Fonts());
    QCOMPARE(profile.logoDataURI, std::nullopt);
    QCOMPARE(profile.density, u"comfortable"_s);

    // A cleared colour must arrive as a present, empty string. For bannerBg, which is an optional,
    // that differs from having no value: std::nullopt would fail the comparison with u"" below.
    // The website route does it the other way and gives no banner at all.
    design.bannerHex.clear();
    design.accentHex.clear();
    profile = BrandStyles::uploadBrandNow(design);
    QCOMPARE(profile.palette.bannerBg, u""_s);
    QCOMPARE(profile.palette.accent, u""_s);
}

// Each design is turned into two styles. The preview style holds the identity, the accent and the
// header flag; the full style adds the palette, fonts, template name, logo and custom HTML where
// the design has them.
void BrandStylesTest::websiteRouteStyles_data()
{
    QTest::addColumn<BrandDesign>("design");
    QTest::addColumn<QByteArray>("preview");
    QTest::addColumn<QByteArray>("full");

    // A run of JSON members without the outer braces, so that the rows can use it alone for the
    // preview style and join it with the palette for the full one. Whoever joins it adds the
    // braces and commas.
    const QByteArray identity =
        R"("company":"Studio Noord","address":"Kade 4\n1011 AB Amsterdam","email":"hallo@studionoord.nl",
           "website":"studionoord.nl","phone":"+31 20 123 4567","kvk":"12345678","btw":"NL123456789B01",
           "iban":"NL91ABNA0417164300","bank_name":"ABN AMRO","accent_hex":"#E8761A","header_dark":false,
           "footer":"Betaling binnen 14 dagen.")";
    // The banner is not part of this shared piece because its key comes and goes with the design:
    // the filled design has one, and the one with the cleared banner must have none.
    const QByteArray palette =
        R"("palette_ink":"#0C0A08","palette_paper":"#FFFFFF","palette_muted":"#5B5347","palette_border":"#E5DDC9")";

    QTest::newRow("before a scan")
        << BrandDesign::forWebsite() << json(R"({"accent_hex":"#E8761A","header_dark":true})")
        << json(
               R"({"accent_hex":"#E8761A","header_dark":true,"palette_ink":"#0C0A08","palette_paper":"#FFFFFF",
                    "palette_muted":"#5B5347","palette_border":"#E5DDC9","html_template":"boldDark"})");

    QTest::newRow("built-in layout") << filledWebsiteDesign() << json("{" + identity + "}")
                                     << json("{" + identity + "," + palette +
                                             R"(,"palette_banner":"#112233","font_display":"Playfair Display",
                                                 "font_body":"Inter","html_template":"editorial",
                                                 "logo_data_uri":"data:image/png;base64,AAAA"})");

    // The layout of this design is still "editorial", as nothing but the HTML was set. The full
    // style is nevertheless expected to say "aiCustom" and to carry the HTML, so on this route the
    // presence of HTML decides. The cleared banner and display font must leave no key behind,
    // while the body font stays.
    BrandDesign made = filledWebsiteDesign();
    made.customTemplateHTML = u"<html>{{company}}</html>"_s;
    made.bannerHex.clear();
    made.displayFont.clear();
    QTest::newRow("AI-made template, no banner, no display font")
        << made << json("{" + identity + "}")
        << json(
               "{" + identity + "," + palette +
               R"(,"font_body":"Inter","html_template":"aiCustom","logo_data_uri":"data:image/png;base64,AAAA",
                    "custom_template_html":"<html>{{company}}</html>"})");
}

void BrandStylesTest::websiteRouteStyles()
{
    QFETCH(BrandDesign, design);
    QFETCH(QByteArray, preview);
    QFETCH(QByteArray, full);
    QCOMPARE(json(BrandStyles::styleNow(design)), preview);
    QCOMPARE(json(BrandStyles::styleFull(design)), full);
}

void BrandStylesTest::websiteRouteProfile()
{
    BrandDesign design = filledWebsiteDesign();
    BrandProfile profile = BrandStyles::brandNow(design);
    QCOMPARE(profile.palette.accent, u"#E8761A"_s);
    QCOMPARE(profile.palette.ink, u"#0C0A08"_s);
    QCOMPARE(profile.palette.border, u"#E5DDC9"_s);
    QCOMPARE(profile.palette.bannerBg, u"#112233"_s);
    QCOMPARE(profile.fonts.display, u"Playfair Display"_s);
    QCOMPARE(profile.fonts.body, u"Inter"_s);
    QCOMPARE(profile.fonts.mono, std::nullopt);
    QCOMPARE(profile.logoDataURI, u"data:image/png;base64,AAAA"_s);
    QCOMPARE(profile.density, u"comfortable"_s);

    // A design before any scan has no banner, fonts or logo, and the profile must say so with
    // absent values and not with empty strings.
    const BrandProfile fresh = BrandStyles::brandNow(BrandDesign::forWebsite());
    QCOMPARE(fresh.palette.bannerBg, std::nullopt);
    QCOMPARE(fresh.fonts, BrandProfile::Fonts());
    QCOMPARE(fresh.logoDataURI, std::nullopt);
}

// Passes one design through the style and profile functions of both routes. It has custom HTML as
// well as every field of filledWebsiteDesign(), so that the styles are as full as possible when
// the keys are looked for.
void BrandStylesTest::keysNoRouteSets()
{
    BrandDesign design = filledWebsiteDesign();
    design.customTemplateHTML = u"<html></html>"_s;
    // Keys of the stored form that must be absent from all three styles. They are compared as the
    // names used in the JSON, so a key renamed in toJson() has to be renamed here, or its check
    // passes without testing anything.
    const QStringList never = {u"tagline"_s,        u"ink_hex"_s,    u"logo_data_b64"_s,
                               u"currency"_s,       u"vat_rate"_s,   u"payment_terms_days"_s,
                               u"vornelo_footer"_s, u"sample_text"_s};
    for (const InvoiceStyle& style : {BrandStyles::currentExtractedStyle(design),
                                      BrandStyles::styleNow(design), BrandStyles::styleFull(design)}) {
        const QJsonObject object = style.toJson();
        // The key is the failure message, since the condition alone wouldn't tell which of the
        // names was found.
        for (const QString& key : never)
            QVERIFY2(!object.contains(key), qPrintable(key));
    }
    QCOMPARE(BrandStyles::uploadBrandNow(design).palette.accent2, std::nullopt);
    QCOMPARE(BrandStyles::brandNow(design).palette.accent2, std::nullopt);
    // The upload route's style carries no custom HTML of its own: the save adds it.
    QVERIFY(!BrandStyles::currentExtractedStyle(design).custom_template_html);
}

void BrandStylesTest::profileOfStoredStyle_data()
{
    QTest::addColumn<std::optional<InvoiceStyle>>("style");
    QTest::addColumn<BrandProfile>("expected");

    // What a missing style gives, and the base of the other expected profiles. The colours are
    // given by position: accent, ink, paper, muted and border, followed by two optional ones left
    // unset. A change in the order of the palette's fields would silently move them.
    BrandProfile fallback;
    fallback.palette = {u"#E8761A"_s, u"#0C0A08"_s, u"#FFFFFF"_s, u"#5B5347"_s,
                        u"#E5DDC9"_s, std::nullopt, std::nullopt};
    QTest::newRow("no style") << std::optional<InvoiceStyle>() << fallback;

    // The fallback is for absent colours, not empty ones. Muted is present as "" and stays so,
    // while the colours that were never set still come from the fallback.
    InvoiceStyle emptyMuted;
    emptyMuted.palette_muted = u""_s;
    BrandProfile withEmptyMuted = fallback;
    withEmptyMuted.palette.muted = u""_s;
    QTest::newRow("an empty colour is kept") << std::optional(emptyMuted) << withEmptyMuted;

    InvoiceStyle full;
    full.accent_hex = u"#123456"_s;
    full.ink_hex = u"#999999"_s; // not the profile's ink
    full.palette_ink = u"#010203"_s;
    full.palette_paper = u"#FAFAFA"_s;
    full.palette_border = u"#DDDDDD"_s;
    full.palette_banner = u"#202020"_s;
    full.font_display = u"Fraunces"_s;
    full.font_body = u"Inter"_s;
    full.logo_data_uri = u"data:image/png;base64,AAAA"_s; // no logo on the cards
    full.company = u"Zon"_s;
    // Starts from the fallback and replaces what the style sets. The style leaves palette_muted
    // unset on purpose for this comparison: muted must still be #5B5347, which shows that the
    // fallback works per colour and not for the palette as a whole.
    BrandProfile fromFull = fallback;
    fromFull.palette.accent = u"#123456"_s;
    fromFull.palette.ink = u"#010203"_s;
    fromFull.palette.paper = u"#FAFAFA"_s;
    fromFull.palette.border = u"#DDDDDD"_s;
    fromFull.palette.bannerBg = u"#202020"_s;
    fromFull.fonts.display = u"Fraunces"_s;
    fromFull.fonts.body = u"Inter"_s;
    QTest::newRow("stored colours and fonts") << std::optional(full) << fromFull;
}

void BrandStylesTest::profileOfStoredStyle()
{
    QFETCH(std::optional<InvoiceStyle>, style);
    QFETCH(BrandProfile, expected);
    QCOMPARE(DesignSamples::brandProfile(style), expected);
}

// The rows show the order of the choice: a known layout name first, then the header flag, then
// lightMinimalAccent. The column hasStyle separates having no style from having one with both
// fields absent.
void BrandStylesTest::layoutOfStoredStyle_data()
{
    QTest::addColumn<std::optional<QString>>("htmlTemplate");
    QTest::addColumn<std::optional<bool>>("headerDark");
    QTest::addColumn<bool>("hasStyle");
    QTest::addColumn<InvoiceLayout>("expected");

    const std::optional<QString> none;
    QTest::newRow("no style") << none << std::optional<bool>() << false << InvoiceLayout::lightMinimalAccent;
    // A dark header without a usable name gives signatureEditorial, as a later row shows, so
    // getting boldDark here proves that the name was used.
    QTest::newRow("named layout wins over the header")
        << std::optional(u"boldDark"_s) << std::optional(true) << true << InvoiceLayout::boldDark;
    QTest::newRow("AI slot without its HTML: a preset")
        << std::optional(u"aiCustom"_s) << std::optional<bool>() << true << InvoiceLayout::lightMinimalAccent;
    // Names are matched with their case: "BoldDark" is not "boldDark", so the dark header decides.
    QTest::newRow("unknown name, dark header")
        << std::optional(u"BoldDark"_s) << std::optional(true) << true << InvoiceLayout::signatureEditorial;
    QTest::newRow("unknown name, light header")
        << std::optional(u"fancy"_s) << std::optional(false) << true << InvoiceLayout::lightMinimalAccent;
    QTest::newRow("nothing said") << none << std::optional<bool>() << true
                                  << InvoiceLayout::lightMinimalAccent;
}

void BrandStylesTest::layoutOfStoredStyle()
{
    QFETCH(std::optional<QString>, htmlTemplate);
    QFETCH(std::optional<bool>, headerDark);
    QFETCH(bool, hasStyle);
    QFETCH(InvoiceLayout, expected);
    // The custom HTML is never set on this style. The row with "aiCustom" relies on that: the name
    // alone must not select the AI slot.
    std::optional<InvoiceStyle> style;
    if (hasStyle) {
        style.emplace();
        style->html_template = htmlTemplate;
        style->header_dark = headerDark;
    }
    QCOMPARE(DesignSamples::resolvedTemplate(style), expected);
}

void BrandStylesTest::sampleInvoices()
{
    const QDateTime now = QDateTime(QDate(2026, 12, 14), QTime(9, 30), Qt::UTC);
    // Must exist before the first sample is built, because the dates below are compared with
    // exactly this moment.
    const TestClock clock(now);

    const InvoiceDraft card = DesignSamples::cardDraft();
    QCOMPARE(card.projectName, u"Voorbeeldproject"_s);
    QCOMPARE(card.to, now);
    // 14 days of 24 hours: 14 × 86,400 = 1,209,600 seconds.
    QCOMPARE(card.from.secsTo(now), 1209600);
    QCOMPARE(card.currency, u"EUR"_s);
    QCOMPARE(card.lines.size(), 1);
    QCOMPARE(card.lines.first().title, u"Onderhoud · maart"_s);
    QCOMPARE(card.totalAmount(), 650.0);
    QCOMPARE(card.totalHours(), 10.0);

    // Three states of the currency are told apart: no profile or a profile without one gives EUR,
    // a set one is taken over, and an empty one is kept.
    Profile profile;
    QCOMPARE(DesignSamples::sampleDraft(std::nullopt, u"en"_s).currency, u"EUR"_s);
    QCOMPARE(DesignSamples::sampleDraft(profile, u"en"_s).currency, u"EUR"_s);
    profile.currency = u"USD"_s;
    QCOMPARE(DesignSamples::sampleDraft(profile, u"en"_s).currency, u"USD"_s);
    profile.currency = u""_s; // present but empty: used as it is
    QCOMPARE(DesignSamples::sampleDraft(profile, u"en"_s).currency, u""_s);

    const InvoiceDraft upload = DesignSamples::sampleDraft(std::nullopt, u"en"_s);
    QCOMPARE(upload.projectName, u"Sample project"_s);
    QCOMPARE(upload.lines.first().title, u"Design work"_s);
    QCOMPARE(upload.lines.last().title, u"Front-end build"_s);
    QCOMPARE(upload.totalAmount(), 2000.0);
    QCOMPARE(upload.totalHours(), 20.0);
    QVERIFY(upload.prose.startsWith(u"Thank you for the project."_s));

    const InvoiceDraft website = DesignSamples::previewDraft(u"GBP"_s);
    QCOMPARE(website.currency, u"GBP"_s);
    QCOMPARE(website.projectName, u"Voorbeeld project"_s);
    QCOMPARE(website.lines.first().title, u"Strategie & ontwerp"_s);
    QCOMPARE(website.totalAmount(), 2000.0);
    QCOMPARE(website.prose,
             u"Bedankt voor de opdracht. Hieronder de uitsplitsing van het opgeleverde werk."_s);
    // Sample lines stand for no real work, so none may refer to a task or a time entry. They must
    // be marked as included as well.
    for (const InvoiceDraft& draft : {card, upload, website}) {
        QVERIFY(draft.coveredEntryIds.isEmpty());
        for (const DraftLine& line : draft.lines) {
            QCOMPARE(line.unit, u"h"_s);
            QVERIFY(line.included && !line.taskId && !line.description && line.entryIds.isEmpty());
        }
    }

    const InvoiceMetadata metadata = DesignSamples::previewMetadata();
    QCOMPARE(metadata.number, u"2026-0001"_s);
    QCOMPARE(metadata.issued, now);
    QCOMPARE(metadata.due, now.addDays(14));
    QCOMPARE(metadata.clientName, u"Voorbeeld B.V."_s);
    QCOMPARE(metadata.clientAddress, u"Kalverstraat 1\n1012 NX Amsterdam"_s);
    QCOMPARE(metadata.vatRate, 21.0);
    // 21% of the card's 650 is 136.50. The website draft's 2,000 would give 420, so this amount
    // goes with the card's total and not with that draft's.
    QCOMPARE(metadata.vatAmount, 136.5);
    QVERIFY(!metadata.clientEmail && !metadata.notes && !metadata.senderName && metadata.vatGroups.isEmpty());
}

// Tells two ways of going back 14 days apart, which differ when the clocks change in between. From
// 5 April 14:00 local time, 1,209,600 seconds back is 22 March 13:00, while 14 calendar days back
// is 22 March 14:00, a period one hour shorter.
void BrandStylesTest::samplePeriodsAcrossAClockChange()
{
    // Summer time began in Amsterdam on 29 March 2026.
    const QDateTime now = QDateTime(QDate(2026, 4, 5), QTime(12, 0), Qt::UTC);
    const TestClock clock(now);
    // Checks the zone itself first. If the setting from initTestCase() had no effect, the test
    // stops here and not at a sample that did nothing wrong.
    QCOMPARE(now.toLocalTime().time(), QTime(14, 0));

    // The card goes back a fixed number of seconds, the routes 14 calendar days.
    QCOMPARE(DesignSamples::cardDraft().from.toLocalTime().time(), QTime(13, 0));
    const QDateTime routeFrom = DesignSamples::sampleDraft(std::nullopt, u"en"_s).from;
    QCOMPARE(routeFrom.toLocalTime().time(), QTime(14, 0));
    QCOMPARE(routeFrom.toLocalTime().date(), QDate(2026, 3, 22));
    QCOMPARE(DesignSamples::previewDraft(u"EUR"_s).from, routeFrom);
}

// The generated moc code is included after this line because the class with Q_OBJECT is declared
// in this source file and not in a header.
VORNELO_TEST_GUILESS_MAIN(BrandStylesTest)
#include "tst_brandstyles.moc"
