#include "design/DesignPrompt.h"

#include "invoices/InvoiceHosts.h"

using namespace Qt::StringLiterals;

namespace DesignPrompt {

QString strictVisionPrompt(const QString& workspacePath, const QString& outputPath, bool isWebsiteScan)
{
    const QString imageLine = isWebsiteScan
                                  ? u"- homepage.png — a high-resolution screenshot of the customer's "
                                    u"website homepage. READ IT FIRST "
                                    u"with the Read tool — it's the visual ground truth for their brand."_s
                                  : u"- source.png  — a high-resolution screenshot of the customer's "
                                    u"invoice. READ IT FIRST with the "
                                    u"Read tool — it's the visual ground truth."_s;
    const QString textLine = isWebsiteScan ? u"- text.txt — site text content (company info, copy)."_s
                                           : u"- text.txt — invoice text content (in reading order)."_s;
    const QString compose =
        isWebsiteScan
            ? u"Compose a SINGLE complete HTML invoice document that visually MATCHES the brand of "
              u"homepage.png "
              u"(palette, typography, vibe, density) so the invoice clearly belongs to that company. It "
              u"should "
              u"look professional and 2026-current."_s
            : u"Compose a SINGLE complete HTML document that visually replicates source.png as closely as "
              u"possible (palette, typography, layout, spacing, hero, footer, every flourish)."_s;
    const QString fontService = u"https://"_s + InvoiceHosts::fontStyleSheetHost() + u"/css2"_s;

    QString prompt;
    prompt +=
        u"You are an elite invoice designer at a top brand studio. The user will SEND this invoice to their "
        u"real customers — it must look like a polished bill from a real business, not a placeholder. "
        u"Quality > speed. Take the time you need to do it right."_s;
    prompt += u"\n\nWORKSPACE LAYOUT (inside "_s + workspacePath + u"):\n"_s;
    prompt += imageLine + u'\n';
    prompt += textLine + u'\n';
    prompt += u"- brand.json — the customer's identity fields already extracted.\n"_s;
    prompt += u"- template.html — DOES NOT EXIST YET. You will WRITE it.\n"_s;
    prompt += u"\nYOUR PROCESS:\n"_s;
    prompt +=
        u"1. Read the source image so you SEE the brand. Internalise the palette, typography, density, vibe.\n"_s;
    prompt += u"2. Read text.txt + brand.json for content.\n"_s;
    prompt += u"3. "_s + compose + u'\n';
    prompt += u"4. Use the Write tool to write your final HTML to: "_s + outputPath + u'\n';
    prompt +=
        u"\nDESIGN INTENT (read carefully):\n"_s
        u"- You are not making a screenshot copy. You are designing a real bill in the brand's visual "
        u"language: interpret, refine and elevate it into an invoice the company would be proud to send.\n"_s
        u"- Confident hierarchy: a clear \"Factuur\" title with the invoice number, a clear statement of who "
        u"bills whom, a clear total and clear payment instructions.\n"_s
        u"- Money values are big and legible (16-22px, tabular numerals); the grand total is the visual "
        u"anchor, set on an accent fill with generous padding.\n"_s
        u"- Corporate-quality whitespace and tight type. No clutter, no competing emphases — as if reviewed "
        u"by a designer at a top agency.\n"_s;
    prompt += u"\n"_s + QString(60, u'=') + u"\nNON-NEGOTIABLE STRUCTURAL RULES\n"_s;
    prompt +=
        u"The renderer checks these rules. If you skip one, it rejects your HTML and falls back to a preset "
        u"layout.\n"_s;
    prompt += u"1. Output a complete document that starts with <!doctype html>.\n"_s;
    prompt +=
        u"2. The body is exactly A4. Include these three CSS lines verbatim:\n"_s
        u"   * { box-sizing: border-box; }\n"_s
        u"   html, body { width: 794px !important; height: 1123px !important; overflow: hidden !important; "
        u"margin: 0 !important; padding: 0 !important; }\n"_s
        u"   body { display: grid !important; grid-template-rows: auto 1fr auto !important; }\n"_s
        u"   Row 1 is the <header> element (the top brand band), row 2 the <main> element (content and "
        u"watermarks, overflow hidden), row 3 the <footer> element (legal information pinned to the bottom "
        u"of the A4 page). The page fills the canvas top to bottom and edge to edge. Content never scrolls: "
        u"shrink fonts and padding until it fits.\n"_s;
    prompt +=
        u"3. A real <header> element at the top holds the company brand (title, wordmark or logo) and the "
        u"invoice number and dates.\n"_s;
    prompt +=
        u"4. A real <footer> element at the bottom holds at least the company name, KvK, BTW and IBAN when "
        u"available, and the contact details (e-mail, website, phone), on a coloured band.\n"_s;
    prompt +=
        u"5. All CSS sits in one <style> element in the <head>. No external style sheets, no scripts, no "
        u"event handlers, no remote images, except one @import of Google Fonts at the top of that element: "
        u"@import url('"_s +
        fontService +
        u"?family=...&display=swap'); Use only web-safe families or real Google Fonts such as \"Inter\", "
        u"\"Playfair Display\", \"Bodoni Moda\", \"Space Grotesk\" and \"JetBrains Mono\". An italic serif "
        u"title uses Playfair Display.\n"_s;
    prompt +=
        u"6. Colours come from CSS variables at the top of the style element: :root { --accent:#XXX; "
        u"--ink:#XXX; --paper:#XXX; --muted:#XXX; --border:#XXX; --banner:#XXX; } sampled from the source "
        u"image. --paper must be the source page's actual background colour (not #FFFFFF unless the source "
        u"is pure white), --accent the brand's hero colour, --banner the dark colour behind the footer band.\n"_s;
    prompt +=
        u"7. Use these placeholders verbatim; the renderer substitutes them at print time.\n"_s
        u"   Identity: {{company}} {{company_upper}} {{address_html}} {{email}} {{website}} {{phone}} "
        u"{{kvk}} "
        u"{{btw}} {{iban}} {{bank_name}} {{footer_text}}\n"_s
        u"   Invoice: {{number}} {{number_major}} {{number_minor}} {{issued}} {{due}} {{issued_short}} "
        u"{{due_short}} {{period_from}} {{period_to}} {{project_name}} {{year_short}} "
        u"{{payment_terms_days}}\n"_s
        u"   Client: {{bill_to_name}} {{bill_to_address_html}} {{bill_to_email}}\n"_s
        u"   Lines: {{line_rows_html}} inside the table body; each row arrives as a <tr> with three <td> "
        u"cells of the classes desc, qty and amt. Style them: qty right-aligned; amt right-aligned, bold, "
        u"tabular numerals.\n"_s
        u"   Totals: {{subtotal}} {{vat_rows_html}} {{grand}}; {{vat_rows_html}} stands where the VAT goes "
        u"and brings one row per VAT rate (its rate, the amount it applies to, and its VAT), each a <div "
        u"class=\"vat-row\"> with a <span class=\"vat-label\"> and a <span class=\"vat-amt\">. Style them "
        u"like the subtotal row. {{vat_amount}} (the VAT total) and {{vat_rate}} (its rate) are there for "
        u"a summary; they never replace {{vat_rows_html}}.\n"_s
        u"   Misc: {{logo_html}} {{prose_html}}\n"_s;
    prompt +=
        u"8. Professional polish: generous whitespace, a tight type hierarchy, all-caps tracked eyebrows for "
        u"section labels, tabular numerals on every money value, a big accented total row at the end of the "
        u"table.\n"_s;
    prompt += u"\nDO IT NOW. Read the files, compose the HTML, write to "_s + outputPath +
              u". When done, reply with the single word DONE."_s;
    return prompt;
}

} // namespace DesignPrompt
