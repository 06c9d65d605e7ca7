/*
 * Holds the style text for the invoice layouts and returns the one that fits a given layout as a
 * QString. Each layout has its own constant CSS fragment, and css() picks one by enum value,
 * putting the shared page grid in front of three of them. Colours come mostly from custom
 * properties such as --ink, --accent and --muted, which no fragment declares, so the page that
 * receives the text has to define them. Class names like .who and .addr recur with different
 * sizes, so a page should carry just one fragment.
 */
#include "invoices/InvoiceDocument.h"

using namespace Qt::StringLiterals;

namespace {

// The page box and grid of the three detailed layouts with a fixed page.
constexpr auto onePageGrid =
    "html, body { width: 794px; height: 1123px; overflow: hidden; }\n"
    "body { padding: 0; background: var(--paper); color: var(--ink); font-family: 'Inter', -apple-system, "
    "system-ui, sans-serif; display: grid; grid-template-rows: auto 1fr auto; }\n";

// Body padding is zero so that the banner and the footer reach the page edges; .banner and main
// each bring their own 48px side padding, which keeps their text on the same left edge, so change
// both together. .dark-foot is position: fixed and therefore out of the flow: it stays at the
// bottom however short the invoice is, but the content above reserves no room for it. The raw
// string ends only at the )css" sequence, so quotes and brackets in the rules need no escaping.
constexpr auto invoiceLayoutStylesBoldDark = R"css(
body { padding: 0; }
.banner { background: var(--banner); color: #fff; padding: 28px 48px 26px; }
.banner-row { display: flex; justify-content: space-between; align-items: center; }
.banner-eyebrow { font-size: 10px; font-weight: 800; letter-spacing: 1.6px; color: rgba(255,255,255,0.6); }
.banner-title { font-size: 44px; font-weight: 800; color: #fff; letter-spacing: -1px; margin-top: 10px; }
.badge { background: var(--accent); color: var(--ink); border-radius: 4px; padding: 0 10px; }
.banner-meta { display: grid; grid-template-columns: repeat(4, 1fr); gap: 12px; margin-top: 18px; font-size: 10px;
  color: rgba(255,255,255,0.65); }
.banner-meta b { font-size: 12px; color: #fff; }
main { padding: 28px 48px 24px; }
.two-col { display: grid; grid-template-columns: 1fr 1fr; gap: 36px; }
.who { font-size: 15px; font-weight: 800; margin-top: 6px; }
.addr { font-size: 11px; color: var(--muted); }
.grand { display: flex; justify-content: space-between; align-items: center; margin-top: 18px;
  background: var(--accent); color: var(--ink); padding: 16px 20px; border-radius: 6px; }
.grand-label { font-size: 10px; font-weight: 800; letter-spacing: 1.4px; }
.grand-value { font-size: 22px; font-weight: 800; font-variant-numeric: tabular-nums; }
.prose { margin-top: 18px; }
.prose p { font-size: 11px; color: var(--muted); margin-top: 4px; }
.dark-foot { position: fixed; left: 0; right: 0; bottom: 0; background: var(--ink); color: #fff;
  text-align: center; font-size: 9px; padding: 14px 24px; }
.foot-line { color: rgba(255,255,255,0.55); margin-top: 3px; }
)css";

// Here the body padding sets the margins, and .ed-foot repeats its 64px as left and right because
// a fixed box ignores the padding of body. In .ed-grand the label is found by position, as the
// first span, and the amount by its display class. The two selectors have equal weight, so if the
// amount came first it would keep the 28px size from the later rule but also pick up the
// uppercase, letter spacing and muted colour meant for the label.
constexpr auto invoiceLayoutStylesEditorial = R"css(
body { padding: 60px 64px 40px; }
.ed-eyebrow { font-size: 10px; font-weight: 800; letter-spacing: 2.2px; color: var(--muted); }
.ed-title { font-size: 56px; font-weight: 400; font-style: italic; letter-spacing: -1.5px; margin-top: 8px; }
.ed-rule { height: 1px; background: var(--ink); margin-top: 22px; margin-bottom: 28px; }
.two-col { display: grid; grid-template-columns: 1fr 1fr; gap: 48px; }
.who { font-size: 14px; font-weight: 700; margin-top: 6px; }
.addr { font-size: 11px; color: var(--muted); }
.ed-meta { display: grid; grid-template-columns: repeat(3, 1fr); font-size: 12px; margin-top: 28px; }
.ed-grand { display: flex; justify-content: space-between; align-items: baseline; border-top: 2px solid var(--ink);
  padding: 18px 0 8px; margin-top: 12px; }
.ed-grand span:first-child { font-size: 10px; text-transform: uppercase; color: var(--muted); letter-spacing: 1.6px; }
.ed-grand span.display { font-size: 28px; font-style: italic; font-weight: 400; }
.ed-prose { font-size: 11px; font-style: italic; color: var(--muted); max-width: 60%; margin-top: 16px; }
.ed-foot { position: fixed; left: 64px; right: 64px; bottom: 24px; font-size: 9px; color: var(--muted); }
.ed-fine { font-size: 9px; }
)css";

// .pm-card-accent only changes the background, so it goes on an element that also has .pm-card,
// and it must stay below that rule: both weigh the same and the later one wins. The plain card
// uses a literal colour and does not follow the palette variables, unlike the accent card. The
// 14px gap between the cards equals the margin above them, which keeps the spacing even. .pm-foot
// repeats the 56px side padding of body because it is fixed.
constexpr auto invoiceLayoutStylesPastelModern = R"css(
body { padding: 44px 56px 36px; }
.pm-header { display: flex; justify-content: space-between; align-items: flex-start; }
.pm-title { font-size: 48px; font-weight: 700; color: var(--accent); }
.pm-meta { display: grid; grid-template-columns: repeat(3, 1fr); background: var(--accent-soft); padding: 18px 22px;
  border-radius: 14px; margin-top: 22px; }
.pm-blocks { display: grid; grid-template-columns: 1fr 1fr; gap: 14px; margin-top: 14px; }
.pm-card { background: #FAF7F0; padding: 18px 22px; border-radius: 14px; }
.pm-card-accent { background: var(--accent-soft); }
.who { font-size: 14px; font-weight: 700; margin-top: 6px; }
.addr { font-size: 11px; color: var(--muted); }
.pm-grand { display: flex; justify-content: space-between; background: var(--accent); color: var(--ink);
  border-radius: 14px; font-weight: 800; font-size: 18px; padding: 16px 22px; margin-top: 16px; }
.pm-prose { font-size: 11px; color: var(--muted); margin-top: 16px; }
.pm-foot { position: fixed; left: 56px; right: 56px; bottom: 24px; font-size: 9px; color: var(--muted);
  text-align: center; }
)css";

// This is the one fragment of those without the page grid that picks a font family but leaves
// background and text colour to the page. The lines above and below table rows are set on th and
// td, not on tr, because row borders are drawn only when a table collapses its borders, and
// nothing here sets that. .mm-foot repeats the 72px side padding of body, so the two values move
// together.
constexpr auto invoiceLayoutStylesMinimalistMono = R"css(
html, body { font-family: 'Helvetica Neue', Arial, sans-serif; }
body { padding: 60px 72px 44px; }
.mm-header { border-bottom: 1px solid var(--ink); padding-bottom: 16px; }
.mm-eyebrow { font-size: 9px; font-weight: 800; letter-spacing: 2.4px; color: var(--ink); }
.mm-co { font-size: 16px; font-weight: 800; text-transform: uppercase; margin-top: 6px; }
.mm-meta { display: grid; grid-template-columns: repeat(4, 1fr); gap: 16px; font-size: 10px; margin-top: 24px; }
.who { font-size: 12px; font-weight: 800; margin-top: 4px; }
.addr { font-size: 10px; color: var(--muted); }
.mm-lines th { color: var(--ink); border-bottom: 1px solid var(--ink); }
.mm-grand td { border-top: 1px solid var(--ink); font-size: 14px; font-weight: 800; }
.mm-prose { font-size: 10px; color: var(--muted); margin-top: 16px; }
.mm-foot { position: fixed; left: 72px; right: 72px; bottom: 24px; font-size: 9px; color: var(--muted); }
)css";

// The watermark is absolutely positioned, so it takes no grid row, and it ignores clicks and
// selection. .lm-body is position: relative because z-index needs a positioned box here; its 1
// against 0 keeps the content above a watermark placed beside it. The logo bars are
// pseudo-elements that appear only because content is set: 4px bars at 8px and 14px leave a 2px
// gap. In .lm-row-t, columns of 120px and 100px fill the 220px of .lm-totals exactly, so resize
// them together.
constexpr auto invoiceLayoutStylesLightMinimalAccent = R"css(
.lm-top { padding: 40px 40px 0; display: flex; justify-content: space-between; align-items: center; }
.lm-title { font-size: 32px; font-weight: 800; letter-spacing: -1px; }
.lm-logo { display: flex; align-items: center; gap: 10px; }
.lm-mark { width: 36px; height: 36px; background: var(--accent); position: relative; }
.lm-mark::before { content: ''; position: absolute; left: 8px; top: 8px; width: 20px; height: 4px; background: #fff; }
.lm-mark::after { content: ''; position: absolute; left: 8px; top: 14px; width: 14px; height: 4px; background: #fff; }
.lm-mark-text { font-size: 12px; font-weight: 800; text-transform: uppercase; }
.lm-body { padding: 40px; position: relative; z-index: 1; }
.lm-party { display: grid; grid-template-columns: 1fr 1fr; gap: 24px; }
.lm-client { font-size: 11px; color: var(--ink); }
.lm-client-name { font-weight: 700; }
.lm-issuer { font-size: 10px; color: var(--muted); }
.lm-row { display: grid; grid-template-columns: 64px 1fr; }
.lm-row span:first-child { color: var(--ink); }
.lm-dates { display: grid; grid-template-columns: 1.2fr 1.2fr 1.6fr; font-size: 10px; border-top: 1px solid var(--border);
  margin-top: 24px; padding-top: 12px; }
.lm-dates-label { font-weight: 700; color: var(--ink); }
.lm-table { width: 100%; border-collapse: collapse; margin-top: 24px; }
.lm-table th { font-size: 10px; font-weight: 700; text-align: left; padding: 8px 0; border-top: 1px solid var(--ink);
  border-bottom: 1px solid var(--ink); }
.lm-table td { font-size: 11px; padding: 14px 0; border-bottom: 1px solid var(--border); }
.lm-table .qty { width: 110px; text-align: right; }
.lm-table .amt { width: 130px; text-align: right; }
.lm-totals { margin-left: auto; width: 220px; margin-top: 16px; font-size: 11px; }
.lm-row-t { display: grid; grid-template-columns: 120px 100px; padding: 3px 0; }
.lm-row-t span:last-child { text-align: right; }
.lm-row-t.grand { font-weight: 700; }
.lm-watermark { position: absolute; top: 50%; left: 0; right: 0; transform: translateY(-44%); text-align: center;
  font-size: 320px; font-weight: 900; letter-spacing: -16px; color: var(--accent); opacity: 0.07; z-index: 0;
  user-select: none; pointer-events: none; }
.lm-terms { font-size: 10px; color: var(--ink); text-align: center; padding: 32px 60px 8px; line-height: 1.7;
  max-width: 660px; margin: 0 auto; }
.lm-foot { background: var(--banner); color: #fff; padding: 18px 44px; display: grid;
  grid-template-columns: repeat(4, 1fr); gap: 16px; font-size: 9.5px; }
.lm-foot-strong { font-size: 10.5px; font-weight: 700; }
.lm-right { text-align: right; }
)css";

// The font shorthand sets size, line height and family at once, and gives 11.5px to elements
// without a size of their own. Totals line up with the table: .s-totals is 280px wide and pushed
// right, its last column is 140px, and so is the .amt column. .grand sets no display, so it needs
// the row class too for its columns. Header cells of .qty and .amt align right although th says
// left, because two classes outweigh a class plus an element.
constexpr auto invoiceLayoutStylesEditorialMono = R"css(
body { font: 11.5px/1.5 'Inter', -apple-system, system-ui, sans-serif; }
.s-top { padding: 48px 56px 24px; border-bottom: 1px solid var(--border); display: flex;
  justify-content: space-between; align-items: flex-end; }
.s-title { font-family: 'Playfair Display', Georgia, serif; font-style: italic; font-weight: 400; font-size: 44px; }
.s-meta { text-align: right; }
.s-meta .num { font-family: 'Playfair Display', Georgia, serif; font-style: italic; font-size: 22px; font-weight: 700; }
.s-meta .ref { color: var(--muted); }
.s-main { padding: 30px 56px 0; }
.s-party { display: grid; grid-template-columns: 1.1fr 1fr; gap: 36px; }
.s-eyebrow, .s-dates .label { font-size: 9px; font-weight: 800; text-transform: uppercase; color: var(--muted);
  letter-spacing: 1.4px; }
.s-client-name { font-family: 'Playfair Display', Georgia, serif; font-style: italic; font-size: 22px; }
.s-issuer { font-size: 10.5px; }
.s-issuer .row { display: grid; grid-template-columns: 80px 1fr; }
.s-issuer .row span:first-child { color: var(--muted); }
.s-dates { display: grid; grid-template-columns: repeat(3, 1fr); border-top: 1px solid var(--border);
  margin-top: 24px; padding-top: 12px; }
.s-dates .value { font-weight: 600; }
.s-accent { color: var(--accent); }
.s-table { width: 100%; border-collapse: collapse; margin-top: 24px; }
.s-table th { font-size: 9px; font-weight: 800; text-transform: uppercase; text-align: left; padding: 8px 0;
  border-top: 1px solid var(--ink); border-bottom: 1px solid var(--ink); }
.s-table td { padding: 10px 0; border-bottom: 1px solid var(--border); }
.s-table td.desc { font-family: 'Playfair Display', Georgia, serif; font-style: italic; font-size: 14px; }
.s-table .qty { width: 120px; text-align: right; }
.s-table .amt { width: 140px; text-align: right; }
.s-table td.amt { font-family: 'Playfair Display', Georgia, serif; font-style: italic; font-size: 14px; }
.s-totals { margin-left: auto; width: 280px; margin-top: 16px; }
.s-totals .row { display: grid; grid-template-columns: 1fr 140px; padding: 3px 0; }
.s-totals .row span:last-child { text-align: right; }
.s-totals .label { color: var(--muted); }
.s-totals .grand { border-top: 1px solid var(--ink); margin-top: 6px; padding-top: 8px; align-items: baseline; }
.s-totals .grand .label { font-size: 11px; font-weight: 800; text-transform: uppercase; color: var(--ink); }
.s-totals .grand .amt { font-family: 'Playfair Display', Georgia, serif; font-style: italic; font-size: 24px;
  font-weight: 700; }
.s-terms { font-size: 10px; color: var(--ink); text-align: center; padding: 28px 56px 8px; max-width: 660px;
  margin: 0 auto; }
.s-foot { background: var(--banner); color: #fff; padding: 18px 56px; display: grid;
  grid-template-columns: repeat(4, 1fr); gap: 16px; font-size: 9.5px; }
.s-foot .strong { font-size: 11px; font-weight: 700; }
.s-foot .label { font-weight: 700; }
.s-foot .right { text-align: right; }
)css";

// The body rule replaces the three grid rows with four: the 8px ribbon, the heading, the
// stretching main part and the footer. With the shared three rows the heading would be second and
// take the 1fr, pushing the main part down. The table keeps separate borders with zero spacing
// because rounded cell corners are not drawn when borders collapse. .r-card-issuer overrides
// .r-card by coming later. In the 320px totals stack, .grand loses 44px to padding, leaving 276px:
// 156px for the label and 120px for the amount.
constexpr auto invoiceLayoutStylesModernRibbon = R"css(
body { font: 12px/1.5 'Inter', -apple-system, system-ui, sans-serif; grid-template-rows: auto auto 1fr auto; }
.r-ribbon { height: 8px; background: var(--accent); }
.r-top { padding: 36px 56px 20px; display: flex; justify-content: space-between; align-items: center; }
.r-title { font-family: 'Space Grotesk', sans-serif; font-weight: 700; font-size: 38px; letter-spacing: -1.5px; }
.r-num { background: var(--ink); color: #fff; font-family: 'Space Grotesk', sans-serif; font-size: 13px;
  padding: 9px 16px; border-radius: 99px; }
.r-main { padding: 0 56px; }
.r-party { display: grid; grid-template-columns: 1.05fr 1fr; gap: 28px; }
.r-card { background: color-mix(in srgb, var(--accent) 12%, transparent); border-radius: 12px; padding: 18px 22px; }
.r-card .label { font-size: 9px; font-weight: 800; text-transform: uppercase; color: var(--muted); }
.r-card .name { font-family: 'Space Grotesk', sans-serif; font-size: 16px; }
.r-card-issuer { background: var(--ink); color: #fff; }
.r-card-issuer .row { display: grid; grid-template-columns: 64px 1fr; font-size: 10.5px; }
.r-card-issuer .row span:first-child, .r-card-issuer .label { color: rgba(255,255,255,0.55); }
.r-dates { display: grid; grid-template-columns: repeat(3, 1fr); background: #FAFAFA; border-radius: 12px;
  padding: 14px 22px; margin-top: 18px; }
.r-dates .label { font-size: 9px; text-transform: uppercase; color: var(--muted); }
.r-dates .accent { color: var(--accent); }
.r-table { width: 100%; border-collapse: separate; border-spacing: 0; margin-top: 20px; }
.r-table th { font-size: 9.5px; font-weight: 800; text-transform: uppercase; background: var(--ink); color: #fff;
  text-align: left; padding: 10px 14px; }
.r-table th:first-child { border-radius: 8px 0 0 8px; }
.r-table th:last-child { border-radius: 0 8px 8px 0; }
.r-table td { font-size: 12px; padding: 14px; border-bottom: 1px solid var(--border); }
.r-table .qty { width: 110px; text-align: right; }
.r-table .amt { width: 140px; text-align: right; }
.r-table td.amt { font-weight: 700; }
.r-totals { display: flex; justify-content: flex-end; margin-top: 16px; }
.r-totals .stack { width: 320px; }
.r-totals .row { display: grid; grid-template-columns: 1fr 120px; padding: 3px 0; }
.r-totals .row span:last-child { text-align: right; }
.r-totals .label { color: var(--muted); }
.r-totals .grand { background: var(--accent); color: var(--ink); border-radius: 12px; padding: 16px 22px;
  margin-top: 8px; align-items: center; }
.r-totals .grand .label { color: var(--ink); }
.r-totals .grand span:last-child { font-family: 'Space Grotesk', sans-serif; font-size: 22px; }
.r-terms { font-size: 10px; color: var(--muted); text-align: center; padding: 24px 56px 8px; max-width: 660px;
  margin: 0 auto; }
.r-terms b { color: var(--ink); }
.r-foot { background: var(--banner); color: #fff; padding: 18px 56px; display: grid;
  grid-template-columns: repeat(4, 1fr); gap: 16px; font-size: 9.5px; }
.r-foot .strong, .r-foot .label { font-weight: 700; }
.r-foot .accent { color: var(--accent); }
.r-foot .right { text-align: right; }
)css";

// Unlike the other detailed layouts, this one sets background, text colour and font itself,
// because css() returns it without the shared grid. It also has no fixed height or hidden
// overflow, so a long invoice can grow past one page. The bands reach the edges and each has 36px
// side padding to line up its text. .sig-accent works only together with .sig-grid-value, where
// two classes beat the white of one; elsewhere use .sig-accent-text. Quantities and amounts use
// tabular figures so that digits align in columns.
constexpr auto invoiceLayoutStylesSignatureEditorial = R"css(
body { padding: 0; background: var(--paper); color: var(--ink); font-family: 'Inter', -apple-system, system-ui,
  sans-serif; }
.sig-top { background: var(--ink); display: grid; grid-template-columns: repeat(3, 1fr); padding: 12px 36px;
  font-size: 8.5px; font-weight: 800; letter-spacing: 1.3px; }
.sig-top-left { color: rgba(255,255,255,0.6); }
.sig-top-center { color: var(--accent); text-align: center; }
.sig-top-right { color: rgba(255,255,255,0.55); text-align: right; }
.sig-top-right .logo { max-height: 22px; margin-left: 8px; vertical-align: middle; }
.page-label { font-size: 8.5px; font-weight: 800; letter-spacing: 1.3px; color: var(--muted); }
.sig-hero { background: var(--ink); color: #fff; padding: 24px 36px 30px; display: grid;
  grid-template-columns: 1fr 1fr; gap: 24px; border-top: 1px solid rgba(255,255,255,0.08); }
.sig-title, .sig-number { font-family: 'Playfair Display', Georgia, serif; font-style: italic; font-weight: 400;
  font-size: 56px; letter-spacing: -1.5px; line-height: 1.05; }
.sig-badge { background: var(--accent); color: var(--ink); padding: 2px 14px 6px; }
.sig-suffix { color: #fff; font-style: italic; }
.sig-ref { font-size: 9.5px; font-weight: 800; letter-spacing: 1.6px; color: var(--accent); }
.sig-grid { display: grid; grid-template-columns: repeat(3, 1fr); margin-top: 18px; }
.sig-grid-label { font-size: 8.5px; font-weight: 800; color: rgba(255,255,255,0.55); }
.sig-grid-value { font-size: 13px; font-weight: 700; color: #fff; font-variant-numeric: tabular-nums; }
.sig-grid-value.sig-accent { color: var(--accent); }
.sig-body { padding: 36px 36px 0; }
.sig-cols { display: grid; grid-template-columns: 1fr 1.4fr; gap: 48px; padding-bottom: 24px;
  border-bottom: 1px solid var(--border); }
.sig-bill-to { font-family: 'Playfair Display', Georgia, serif; font-style: italic; font-size: 28px; }
.sig-addr { font-size: 11px; color: var(--muted); }
.sig-kv { display: grid; grid-template-columns: 70px 1fr; font-size: 10px; }
.sig-kv-k { font-size: 9px; font-weight: 800; color: var(--muted); }
.sig-lines th { font-size: 9px; font-weight: 800; letter-spacing: 1.6px; border-bottom: 1px solid var(--ink); }
.sig-lines td.desc { font-family: 'Playfair Display', Georgia, serif; font-style: italic; font-size: 14px; }
.sig-lines td.qty, .sig-lines td.amt { font-family: 'Inter', sans-serif; text-align: right;
  font-variant-numeric: tabular-nums; }
.sig-lines td.amt { font-weight: 700; }
.sig-excl { font-size: 8px; font-weight: 700; color: var(--muted); }
.sig-totals-row { display: grid; grid-template-columns: 1.1fr 1fr; gap: 36px; margin-top: 24px; }
.sig-terms p { font-size: 11px; line-height: 1.6; margin-top: 6px; }
.sig-iban { font-family: 'JetBrains Mono', monospace; font-weight: 600; }
.sig-sum { display: flex; justify-content: space-between; font-size: 11px; padding: 4px 0; }
.sig-grand-bar { display: flex; justify-content: space-between; align-items: center; background: var(--accent);
  color: var(--ink); padding: 14px 18px; margin-top: 8px; }
.sig-grand-bar span:first-child { font-size: 11px; font-weight: 800; }
.sig-grand-bar span:last-child { font-size: 22px; font-weight: 800; }
.sig-wordmark { font-family: 'Playfair Display', Georgia, serif; font-style: italic; font-size: 40px;
  color: var(--ink); margin: 40px 0 24px; }
.sig-wordmark-muted { color: var(--muted); }
.sig-foot { background: var(--ink); color: #fff; padding: 22px 36px 14px; font-size: 9.5px; }
.sig-foot-grid { display: grid; grid-template-columns: repeat(4, 1fr); gap: 18px; }
.sig-foot-label { font-size: 8.5px; font-weight: 800; color: var(--accent); margin-bottom: 4px; }
.sig-foot-meta { display: flex; justify-content: space-between; font-size: 8px; letter-spacing: 1.2px;
  color: rgba(255,255,255,0.55); border-top: 1px solid rgba(255,255,255,0.12); margin-top: 16px; padding-top: 10px; }
.sig-accent-text { color: var(--accent); }
)css";

} // namespace

namespace InvoiceLayoutMarkup {

// Returns bare CSS without a style element around it. Each call builds a new string from constants
// and touches no shared state, so the caller may append its own rules; those placed after this
// text win over rules of equal weight.
QString css(InvoiceLayout layout)
{
    // There is no default label, which lets compilers that check enum switches warn when a new
    // layout has no case. Each branch returns, so control leaves the switch only for a value that
    // matches no label.
    switch (layout) {
    // Two labels share one branch, so both layouts get identical text, and an edit to that
    // fragment changes both.
    case InvoiceLayout::aiCustom:
    case InvoiceLayout::lightMinimalAccent:
        // The grid has to come first: its body selector weighs the same as those in the fragments,
        // so the later text wins. The grid is read as Latin-1, one character per byte, and should
        // stay plain ASCII, while the fragments are decoded as UTF-8 and may hold other
        // characters.
        return QLatin1StringView(onePageGrid) + QString::fromUtf8(invoiceLayoutStylesLightMinimalAccent);
    case InvoiceLayout::editorialMono:
        return QLatin1StringView(onePageGrid) + QString::fromUtf8(invoiceLayoutStylesEditorialMono);
    case InvoiceLayout::modernRibbon:
        // Order matters most here, since this fragment overrides the row template of the grid;
        // swapped, the three-row version would win.
        return QLatin1StringView(onePageGrid) + QString::fromUtf8(invoiceLayoutStylesModernRibbon);
    // Returned without the grid because its body flows freely; adding the prefix would clip the
    // invoice at 1123px.
    case InvoiceLayout::signatureEditorial:
        return QString::fromUtf8(invoiceLayoutStylesSignatureEditorial);
    // This and the three cases below set no page size or body background, so those come from the
    // surrounding page. Their footers are fixed instead of being the last grid row, so they need
    // no grid.
    case InvoiceLayout::boldDark:
        return QString::fromUtf8(invoiceLayoutStylesBoldDark);
    case InvoiceLayout::editorial:
        return QString::fromUtf8(invoiceLayoutStylesEditorial);
    case InvoiceLayout::pastelModern:
        return QString::fromUtf8(invoiceLayoutStylesPastelModern);
    case InvoiceLayout::minimalistMono:
        return QString::fromUtf8(invoiceLayoutStylesMinimalistMono);
    }
    // Reached for a value without a case, such as an unknown integer cast to the enum. The result
    // is an empty string, which adds no rules and signals no error, so the page keeps only its
    // other styles.
    return QString();
}

} // namespace InvoiceLayoutMarkup
