/*
 * Lays out a fixed-size sheet once, in its constructor; afterwards only the hotkey line and the
 * theme-dependent colours change. Text labels come from one helper that takes a colour function
 * instead of a colour, so the colour can be asked for again when the appearance changes. The
 * painted background depends on the layout, since the band behind the title bar is as tall as that
 * widget turns out to be. present() makes the sheet delete itself on closing, so the pointer it
 * returns is good only until then.
 */
#include "shell/views/AboutView.h"

#include "platform/hotkey/GlobalHotkey.h"
#include "shell/AboutFacts.h"
#include "text/Loc.h"
#include "ui/BrandMark.h"
#include "ui/ButtonStyles.h"
#include "ui/PointerCursor.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The lambda holds its own copy of `color`, so the reference passed in need not outlive the call.
// It starts from the label's present palette and replaces the text colour alone.
QLabel* label(const QString& text, const QFont& font, const ThemeColor& color, QWidget* parent)
{
    auto* shown = new QLabel(text, parent);
    shown->setFont(font);
    followAppearance(shown, [shown, color] {
        QPalette palette = shown->palette();
        palette.setColor(QPalette::WindowText, color());
        shown->setPalette(palette);
    });
    return shown;
}

} // namespace

// `hotkey` is held through a QPointer, so the sheet does not own it and notices when it is
// destroyed.
AboutView::AboutView(GlobalHotkey* hotkey, QWidget* parent) : QDialog(parent), m_hotkeyState(hotkey)
{
    const Loc& loc = Loc::shared();
    const QString lang = Loc::currentCode();
    setWindowTitle(loc.t(u"about.title"_s));
    setAccessibleName(loc.t(u"about.title"_s));
    setFixedSize(sheetWidth, sheetHeight);

    auto* stack = new QVBoxLayout(this);
    // With no margins the title bar reaches the sheet's edges, which paintEvent() relies on when
    // it paints the band from the top left corner.
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    m_titleBar = buildTitleBar();
    stack->addWidget(m_titleBar);

    auto* content = new QVBoxLayout;
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(14);
    // This stretch and the equal one at the end share the spare height, which centres the column
    // in the space under the title bar.
    content->addStretch(1);
    content->addSpacing(8);
    content->addWidget(new BrandMark(88, false, Qt::white, this), 0, Qt::AlignHCenter);
    QLabel* name = label(u"Vornelo"_s, Theme::systemFont(18, QFont::Bold), Theme::textPrimary, this);
    content->addWidget(name, 0, Qt::AlignHCenter);

    m_tagline = label(loc.t(u"about.tagline"_s), Theme::systemFont(12), Theme::textMuted, this);
    m_tagline->setAlignment(Qt::AlignHCenter);
    m_tagline->setWordWrap(true);
    auto* taglineRow = new QHBoxLayout;
    // The side margins leave the wrapped tagline 420 - 30 - 30 = 360 points of width.
    taglineRow->setContentsMargins(30, 0, 30, 0);
    taglineRow->addWidget(m_tagline);
    content->addLayout(taglineRow);

    m_version = label(AboutFacts::versionText(lang, AboutFacts::programVersion(), AboutFacts::programBuild()),
                      Theme::systemFont(11, QFont::Medium), Theme::textFaint, this);
    content->addWidget(m_version, 0, Qt::AlignHCenter);

    m_hotkey = label(QString(), Theme::systemFont(11), Theme::textMuted, this);
    m_hotkey->setAlignment(Qt::AlignHCenter);
    m_hotkey->setWordWrap(true);
    auto* hotkeyRow = new QHBoxLayout;
    hotkeyRow->setContentsMargins(30, 0, 30, 0);
    hotkeyRow->addWidget(m_hotkey);
    content->addLayout(hotkeyRow);
    // Fills the label made empty above, so it has to come after m_hotkey is set. Later changes
    // arrive through the signal, which exists only when a hotkey was given.
    showHotkeyStatus();
    if (hotkey)
        connect(hotkey, &GlobalHotkey::statusChanged, this, &AboutView::showHotkeyStatus);

    m_site = new QPushButton(loc.t(u"about.site"_s), this);
    m_site->setFlat(true);
    m_site->setFont(Theme::systemFont(12, QFont::DemiBold));
    m_site->setToolTip(AboutFacts::siteUrl().toString());
    pointerCursor(m_site);
    // The style sheet holds the colour as plain text, so it has to be written again whenever the
    // appearance changes.
    followAppearance(m_site, [this] {
        m_site->setStyleSheet(
            u"QPushButton { color: %1; border: none; background: transparent; padding: 2px 6px; }"_s.arg(
                Theme::primaryDeep().name()));
    });
    connect(m_site, &QPushButton::clicked, this, [] { QDesktopServices::openUrl(AboutFacts::siteUrl()); });
    content->addWidget(m_site, 0, Qt::AlignHCenter);
    content->addSpacing(8);
    content->addStretch(1);
    stack->addLayout(content, 1);
    followAppearance(this);
}

AboutView* AboutView::present(QWidget* parent, GlobalHotkey* hotkey)
{
    auto* sheet = new AboutView(hotkey, parent);
    // Set here and not in the constructor, so a sheet that is constructed directly stays with
    // whoever made it.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    // open() does not wait for the sheet to close, so the caller gets the pointer while the sheet
    // is still on screen.
    sheet->open();
    return sheet;
}

QWidget* AboutView::buildTitleBar()
{
    const Loc& loc = Loc::shared();
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(18, 14, 18, 14);
    QLabel* title =
        label(loc.t(u"about.title"_s), Theme::systemFont(14, QFont::DemiBold), Theme::textPrimary, bar);
    row->addWidget(title);
    row->addStretch(1);
    m_close = new QPushButton(loc.t(u"common.close"_s), bar);
    GhostButtonStyle::apply(m_close);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Return could then
    // press this one without it having the focus.
    m_close->setAutoDefault(false);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(m_close);
    return bar;
}

// A hotkey that was never given and one destroyed since both leave the QPointer null and read as
// not registered.
void AboutView::showHotkeyStatus()
{
    const GlobalHotkey::Status status =
        m_hotkeyState ? m_hotkeyState->status() : GlobalHotkey::Status::notRegistered;
    m_hotkey->setText(AboutFacts::hotkeyText(status, Loc::currentCode()));
}

void AboutView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Theme::background());
    // bottom() is the last pixel row inside the bar, not the one after it. For a bar 50 high it is
    // 49: the band fills rows 0 to 49 and the divider covers row 49, so the divider must be
    // painted after the band.
    const int bottom = m_titleBar->geometry().bottom();
    painter.fillRect(QRect(0, 0, width(), bottom + 1), Theme::surface());
    painter.fillRect(QRect(0, bottom, width(), 1), Theme::divider());
}

#include "moc_AboutView.cpp"
