#include "settings/views/AIProviderCard.h"

#include "ai/AIConsentStore.h"
#include "ai/AIProviderStore.h"
#include "ai/ClaudeTool.h"
#include "ai/ProviderExchange.h"
#include "records/Config.h"
#include "store/Alive.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"
#include "text/TextFill.h"
#include "ui/ButtonStyles.h"
#include "ui/Painting.h"
#include "ui/PointerCursor.h"
#include "ui/QELToggle.h"
#include "ui/RebuiltContent.h"
#include "ui/SheetChrome.h"
#include "ui/SymbolView.h"
#include "ui/ThemeFollower.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace SymbolLiterals;

namespace {

QString s(const QString& key)
{
    return settingsText(key, Loc::currentCode());
}

QString host(const QString& address)
{
    return QUrl(address).host();
}

QLabel* label(const QString& text, const QFont& font, const ThemeColor& color, bool wrap = false)
{
    return SheetChrome::text(text, font, color, wrap);
}

QLabel* markdown(const QString& text, const QFont& font, const ThemeColor& color)
{
    QLabel* shown = label(text, font, color, true);
    shown->setTextFormat(Qt::MarkdownText);
    return shown;
}

QFont spaced(qreal size, QFont::Weight weight, qreal spacing)
{
    QFont font = Theme::systemFont(size, weight);
    font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return font;
}

QPushButton* ghost(const QString& text, SymbolName symbol)
{
    auto* button = new QPushButton(text);
    button->setIcon(Symbols::icon(symbol, Theme::primaryDeep()));
    GhostButtonStyle::apply(button);
    button->setAccessibleName(text);
    return button;
}

QPushButton* link(const QString& text)
{
    auto* button = new QPushButton(text);
    button->setFlat(true);
    button->setFont(Theme::systemFont(11, QFont::DemiBold));
    button->setAccessibleName(text);
    button->setStyleSheet(
        u"QPushButton { border: none; background: transparent; padding: 0; color: %1; }"_s.arg(
            Theme::primaryDeep().name()));
    pointerCursor(button);
    return button;
}

// A selectable provider row: marker, title and description, outlined when chosen.
class ProviderRow : public QPushButton
{
public:
    ProviderRow(const QString& title, const QString& description, bool selected) : m_selected(selected)
    {
        setAccessibleName(title);
        setAccessibleDescription(description);
        setCheckable(true);
        setChecked(selected);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 8, 8, 8);
        row->setSpacing(10);
        row->addWidget(new SymbolView(selected ? "checkmark.circle.fill"_sym : "circle"_sym, 14,
                                      selected ? Theme::primary : Theme::textFaint),
                       0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        // Inside a button a label would draw in the button's text role.
        for (QLabel* line : {label(title, Theme::systemFont(12, QFont::Black), Theme::textPrimary),
                             label(description, Theme::systemFont(10.5), Theme::textMuted, true)}) {
            line->setForegroundRole(QPalette::WindowText);
            texts->addWidget(line);
        }
        row->addLayout(texts, 1);
        pointerCursor(this);
        followAppearance(this);
    }

    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPainterPath shape =
            Painting::continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8);
        if (m_selected)
            painter.fillPath(shape, Theme::surfaceWarm());
        painter.setPen(QPen(m_selected ? Theme::primary.withOpacity(0.4) : Theme::divider(), 1));
        painter.drawPath(shape);
        if (hasFocus()) {
            painter.setPen(QPen(Theme::primary(), 2));
            painter.drawPath(shape);
        }
    }

private:
    bool m_selected;
};

class Badge : public QLabel
{
public:
    Badge(const QString& text, const ThemeColor& fill, const ThemeColor& ink) : QLabel(text), m_fill(fill)
    {
        setFont(spaced(9, QFont::Black, 1));
        setContentsMargins(7, 3, 7, 3);
        followAppearance(this, [this, ink] {
            QPalette colors = palette();
            colors.setColor(QPalette::WindowText, ink());
            setPalette(colors);
        });
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(Painting::continuousRoundedRect(QRectF(rect()), height() / 2.0), m_fill());
        painter.end();
        QLabel::paintEvent(event);
    }

private:
    ThemeColor m_fill;
};

struct KeyPanelFacts
{
    QString title;
    QString placeholder;
    QString helpUrl;
    QString host;
    QString ending;
};

} // namespace

// --- Consent

AIConsentCard::AIConsentCard(AIConsentStore& consent, QWidget* parent) : QWidget(parent), m_consent(consent)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(10);
    connect(&consent, &AIConsentStore::stateChanged, this, &AIConsentCard::redraw);
    redraw();
}

void AIConsentCard::redraw()
{
    while (QLayoutItem* item = m_column->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const QString lang = Loc::currentCode();
    const bool granted = m_consent.state() == AIConsentState::granted;
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    const QString allow = consentText(u"aiConsentAllow"_s, lang);
    line->addWidget(label(allow, Theme::systemFont(13, QFont::DemiBold), Theme::textPrimary));
    line->addStretch(1);
    auto* toggle = new QELToggle;
    toggle->setOn(granted);
    toggle->setAccessibleName(allow);
    connect(toggle, &QELToggle::clicked, this, [this, toggle] { change(toggle->isOn()); });
    line->addWidget(toggle);
    m_column->addWidget(row);
    m_column->addWidget(label(consentText(granted ? u"aiSettingsOn"_s : u"aiSettingsOff"_s, lang),
                              Theme::systemFont(11), Theme::textMuted, true));
    QPushButton* privacy = link(consentText(u"aiSettingsPrivacy"_s, lang));
    connect(privacy, &QPushButton::clicked, this,
            [] { QDesktopServices::openUrl(QUrl(u"https://vornelo.app/privacy"_s)); });
    m_column->addWidget(privacy, 0, Qt::AlignLeft);
}

QCoro::Task<void> AIConsentCard::change(bool on)
{
    const Alive alive(this, &m_consent);
    if (on)
        co_await m_consent.ensure(this);
    else
        co_await m_consent.withdraw();
    // The switch shows the store's answer, also when the user said not now.
    if (alive)
        redraw();
}

// --- Provider

AIProviderCard::AIProviderCard(AIProviderStore& ai, QWidget* parent) : QWidget(parent), m_ai(ai)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    for (auto changed : {&AIProviderStore::providerChanged, &AIProviderStore::cliPathOverrideChanged,
                         &AIProviderStore::anthropicModelChanged, &AIProviderStore::openAIModelChanged,
                         &AIProviderStore::geminiModelChanged})
        connect(&ai, changed, this, &AIProviderCard::redraw);
    // A key decides whether its provider serves requests now. The key field
    // stays as it is while the user types into it.
    for (auto changed : {&AIProviderStore::anthropicKeyChanged, &AIProviderStore::openAIKeyChanged,
                         &AIProviderStore::geminiKeyChanged})
        connect(&ai, changed, this, &AIProviderCard::followKey);
    redraw();
}

void AIProviderCard::redraw()
{
    rebuildContent(this, m_content, m_column, [this] {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        m_summaryColumn = new QVBoxLayout;
        m_summaryColumn->setContentsMargins(0, 0, 0, 0);
        m_summary = nullptr;
        column->addLayout(m_summaryColumn);
        redrawSummary();
        m_keyField = nullptr;
        m_keyUnreadable = nullptr;
        column->addWidget(providerRows());
        column->addWidget(detailPanel());
        return content;
    });
}

void AIProviderCard::redrawSummary()
{
    rebuildContent(this, m_summary, m_summaryColumn, [this] { return summary(); });
}

void AIProviderCard::followKey()
{
    redrawSummary();
    // A key read from the keyring after the card was drawn.
    if (m_keyField && m_keyField->text() != shownProviderKey())
        m_keyField->setText(shownProviderKey());
    if (m_keyUnreadable)
        m_keyUnreadable->setVisible(chosenKeyUnreadable());
}

bool AIProviderCard::chosenKeyUnreadable() const
{
    return m_ai.chosenKeyState() == AIProviderStore::KeyState::unreadable;
}

QString AIProviderCard::shownProviderKey() const
{
    switch (m_ai.provider()) {
    case AIProvider::anthropicCustom:
        return m_ai.anthropicKey();
    case AIProvider::openAICustom:
        return m_ai.openAIKey();
    case AIProvider::geminiCustom:
        return m_ai.geminiKey();
    case AIProvider::automatic:
    case AIProvider::cliOnly:
    case AIProvider::vorneloAIOnly:
        break;
    }
    return QString();
}

QWidget* AIProviderCard::summary()
{
    const AIProviderStore::Backend backend = m_ai.effectiveBackend();
    SymbolName symbol = "key.fill"_sym;
    QString detail;
    switch (backend) {
    case AIProviderStore::Backend::cli:
        symbol = "stopwatch"_sym;
        detail = m_ai.resolvedCLIPath();
        break;
    case AIProviderStore::Backend::cloud:
        symbol = "sparkles"_sym;
        detail = TextFill::braces(s(u"summaryCloud"_s), {{u"host"_s, host(Config::supabaseURL())}});
        break;
    case AIProviderStore::Backend::anthropic:
        detail =
            TextFill::braces(s(u"summaryOwnKey"_s), {{u"host"_s, host(ProviderHosts::current().anthropic)},
                                                     {u"prefix"_s, u"sk-ant-"_s}});
        break;
    case AIProviderStore::Backend::openAI:
        detail = TextFill::braces(s(u"summaryOwnKey"_s), {{u"host"_s, host(ProviderHosts::current().openAI)},
                                                          {u"prefix"_s, u"sk-"_s}});
        break;
    case AIProviderStore::Backend::gemini:
        symbol = "sparkles"_sym;
        detail =
            TextFill::braces(s(u"summaryGemini"_s), {{u"host"_s, host(ProviderHosts::current().gemini)}});
        break;
    }
    const bool cli = backend == AIProviderStore::Backend::cli;
    const bool automatic = m_ai.provider() == AIProvider::automatic;
    const QString badge =
        automatic ? s(cli ? u"badgePrimary"_s : u"badgeFallback"_s) : s(u"badgeOwnChoice"_s);

    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(new SymbolView(symbol, 18, cli ? Theme::primary : Theme::primaryDeep));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    const QString title = m_ai.activeBackendLabel();
    texts->addWidget(label(title, Theme::systemFont(13, QFont::Black), Theme::textPrimary));
    QLabel* detailLine = label(detail, spaced(10, QFont::DemiBold, 0.4), Theme::textMuted);
    detailLine->setText(QFontMetrics(detailLine->font()).elidedText(detail, Qt::ElideMiddle, 360));
    detailLine->setToolTip(detail);
    texts->addWidget(detailLine);
    layout->addLayout(texts, 1);
    layout->addWidget(cli ? new Badge(badge, Theme::success, ThemeColor(QColor(Qt::white)))
                          : new Badge(badge, Theme::highlight, Theme::primaryDeep));
    row->setAccessibleName(title + u", "_s + badge);
    return row;
}

QWidget* AIProviderCard::providerRows()
{
    static const std::array<std::pair<AIProvider, const char16_t*>, 6> rows{
        std::pair{AIProvider::automatic, u"providerAuto"},
        std::pair{AIProvider::cliOnly, u"providerCli"},
        std::pair{AIProvider::vorneloAIOnly, u"providerCloud"},
        std::pair{AIProvider::anthropicCustom, u"providerAnthropic"},
        std::pair{AIProvider::openAICustom, u"providerOpenAI"},
        std::pair{AIProvider::geminiCustom, u"providerGemini"}};
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(label(s(u"providerBackend"_s), spaced(9, QFont::Black, 1), Theme::textMuted));
    for (const auto& [provider, stem] : rows) {
        const QString key = QString::fromUtf16(stem);
        const QString description =
            TextFill::braces(s(key + u"Desc"_s), {{u"host"_s, host(ProviderHosts::current().anthropic)}});
        auto* row = new ProviderRow(s(key + u"Title"_s), description, m_ai.provider() == provider);
        const AIProvider chosen = provider;
        connect(row, &QPushButton::clicked, this, [this, chosen] {
            QMetaObject::invokeMethod(
                this, [this, chosen] { m_ai.setProvider(chosen); }, Qt::QueuedConnection);
        });
        column->addWidget(row);
    }
    return block;
}

QWidget* AIProviderCard::detailPanel()
{
    switch (m_ai.provider()) {
    case AIProvider::automatic:
    case AIProvider::cliOnly:
        return cliPanel();
    case AIProvider::vorneloAIOnly:
        return cloudPanel();
    case AIProvider::anthropicCustom:
    case AIProvider::openAICustom:
    case AIProvider::geminiCustom:
        return keyPanel(int(m_ai.provider()));
    }
    return cloudPanel();
}

QWidget* AIProviderCard::cliPanel()
{
    const bool found = ClaudeTool::isExecutableFile(m_ai.resolvedCLIPath());
    auto* panel = new QWidget;
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* status = new QHBoxLayout;
    status->setSpacing(6);
    status->addWidget(new SymbolView(found ? "checkmark.seal.fill"_sym : "exclamationmark.triangle.fill"_sym,
                                     11, found ? Theme::success : Theme::danger));
    status->addWidget(label(s(found ? u"cliFound"_s : u"cliMissing"_s), Theme::systemFont(11, QFont::Black),
                            Theme::textPrimary));
    status->addStretch(1);
    if (m_detectedVersion) {
        QFont mono = Theme::systemFont(10, QFont::DemiBold);
        mono.setStyleHint(QFont::Monospace);
        mono.setFamily(u"monospace"_s);
        QLabel* version = label(*m_detectedVersion, mono, Theme::textMuted);
        version->setAccessibleName(u"Version"_s);
        status->addWidget(version);
    }
    column->addLayout(status);
    column->addWidget(markdown(s(found ? u"cliHintFound"_s : u"cliHintMissing"_s), Theme::systemFont(10.5),
                               Theme::textMuted));

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    QPushButton* install = ghost(s(u"cliInstall"_s), "arrow.up.forward.app"_sym);
    connect(install, &QPushButton::clicked, this,
            [] { QDesktopServices::openUrl(QUrl(u"https://docs.anthropic.com/en/docs/claude-code"_s)); });
    QPushButton* pick = ghost(s(u"cliPick"_s), "folder"_sym);
    connect(pick, &QPushButton::clicked, this, &AIProviderCard::pickCustomCLIPath);
    QPushButton* search = ghost(s(u"cliSearch"_s), "arrow.clockwise"_sym);
    search->setEnabled(!m_detecting);
    connect(search, &QPushButton::clicked, this, [this] { detectVersion(); });
    // Two rows: the three labels side by side are wider than the card.
    buttons->addWidget(install);
    buttons->addWidget(pick);
    buttons->addStretch(1);
    column->addLayout(buttons);
    auto* more = new QHBoxLayout;
    more->addWidget(search);
    more->addStretch(1);
    column->addLayout(more);

    if (!m_ai.cliPathOverride().isEmpty()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(5);
        row->addWidget(new SymbolView("folder"_sym, 9, Theme::textFaint));
        const QString text = TextFill::braces(s(u"cliOverride"_s), {{u"path"_s, m_ai.cliPathOverride()}});
        QLabel* path = label(text, Theme::systemFont(9, QFont::DemiBold), Theme::textFaint);
        path->setText(QFontMetrics(path->font()).elidedText(text, Qt::ElideMiddle, 420));
        path->setToolTip(text);
        row->addWidget(path, 1);
        QPushButton* clear = SheetChrome::symbolButton("xmark.circle.fill"_sym, u"Clear path"_s);
        connect(clear, &QPushButton::clicked, this, [this] {
            m_detectedVersion.reset();
            QMetaObject::invokeMethod(
                this, [this] { m_ai.setCliPathOverride(QString()); }, Qt::QueuedConnection);
        });
        row->addWidget(clear);
        column->addLayout(row);
    }
    return panel;
}

void AIProviderCard::pickCustomCLIPath()
{
    QFileDialog dialog(window(), s(u"cliPickTitle"_s));
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    m_ai.setCliPathOverride(dialog.selectedFiles().first());
    detectVersion();
}

QCoro::Task<void> AIProviderCard::detectVersion()
{
    const Alive alive(this, &m_ai);
    m_detecting = true;
    redraw();
    const std::optional<QString> version = co_await m_ai.detectCLIVersion();
    if (!alive)
        co_return;
    m_detecting = false;
    m_detectedVersion = version;
    redraw();
}

QWidget* AIProviderCard::cloudPanel()
{
    auto* panel = new QWidget;
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* title = new QHBoxLayout;
    title->setSpacing(6);
    title->addWidget(new SymbolView("sparkles"_sym, 11, Theme::primaryDeep));
    title->addWidget(label(s(u"cloudTitle"_s), Theme::systemFont(11, QFont::Black), Theme::textPrimary));
    title->addStretch(1);
    column->addLayout(title);
    column->addWidget(markdown(s(u"cloudText"_s), Theme::systemFont(10.5), Theme::textMuted));
    return panel;
}

QWidget* AIProviderCard::unreadableKeyNote()
{
    auto* note = new QWidget;
    auto* row = new QHBoxLayout(note);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new SymbolView("exclamationmark.triangle.fill"_sym, 11, Theme::danger), 0, Qt::AlignTop);
    const QString text = s(u"keyUnreadable"_s);
    row->addWidget(label(text, Theme::systemFont(10.5, QFont::DemiBold), Theme::textPrimary, true), 1);
    note->setAccessibleName(text);
    // Hidden before it has a parent: shown then, it would open as a window of its own.
    if (!chosenKeyUnreadable())
        note->hide();
    m_keyUnreadable = note;
    return note;
}

QWidget* AIProviderCard::keyPanel(int provider)
{
    const auto chosen = AIProvider(provider);
    KeyPanelFacts facts;
    QString key;
    auto* models = new QComboBox;
    models->setAccessibleName(u"Model"_s);
    if (chosen == AIProvider::anthropicCustom) {
        facts = {s(u"keyTitleAnthropic"_s), u"sk-ant-..."_s, u"https://console.anthropic.com/settings/keys"_s,
                 host(ProviderHosts::current().anthropic), s(u"keyNoteAnthropic"_s)};
        key = m_ai.anthropicKey();
        for (auto option :
             {AnthropicModelOption::opus55, AnthropicModelOption::sonnet55, AnthropicModelOption::haiku45})
            models->addItem(AIModelOptions::label(option), int(option));
        models->setCurrentIndex(int(m_ai.anthropicModel()));
        connect(models, &QComboBox::activated, this,
                [this](int index) { m_ai.setAnthropicModel(AnthropicModelOption(index)); });
    } else if (chosen == AIProvider::openAICustom) {
        facts = {s(u"keyTitleOpenAI"_s), u"sk-..."_s, u"https://platform.openai.com/api-keys"_s,
                 host(ProviderHosts::current().openAI), s(u"keyNoteOpenAI"_s)};
        key = m_ai.openAIKey();
        for (auto option : {OpenAIModelOption::gpt61Sol, OpenAIModelOption::gpt6Luna})
            models->addItem(AIModelOptions::label(option), int(option));
        models->setCurrentIndex(int(m_ai.openAIModel()));
        connect(models, &QComboBox::activated, this,
                [this](int index) { m_ai.setOpenAIModel(OpenAIModelOption(index)); });
    } else {
        facts = {s(u"keyTitleGemini"_s), u"AIza..."_s, u"https://aistudio.google.com/app/apikey"_s,
                 host(ProviderHosts::current().gemini), s(u"keyNoteGemini"_s)};
        key = m_ai.geminiKey();
        for (auto option : {GeminiModelOption::gemini38Flash, GeminiModelOption::gemini35FlashLite})
            models->addItem(AIModelOptions::label(option), int(option));
        models->setCurrentIndex(int(m_ai.geminiModel()));
        connect(models, &QComboBox::activated, this,
                [this](int index) { m_ai.setGeminiModel(GeminiModelOption(index)); });
    }

    auto* panel = new QWidget;
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(label(facts.title.toUpper(), spaced(9, QFont::Black, 1), Theme::textMuted));
    auto* field = new QLineEdit(key);
    m_keyField = field;
    field->setEchoMode(QLineEdit::Password);
    field->setPlaceholderText(facts.placeholder);
    field->setAccessibleName(facts.title);
    QFont mono = Theme::systemFont(12);
    mono.setFamily(u"monospace"_s);
    field->setFont(mono);
    field->setTextMargins(10, 8, 10, 8);
    connect(field, &QLineEdit::textEdited, this, [this, chosen](const QString& text) {
        if (chosen == AIProvider::anthropicCustom)
            m_ai.setAnthropicKey(text);
        else if (chosen == AIProvider::openAICustom)
            m_ai.setOpenAIKey(text);
        else
            m_ai.setGeminiKey(text);
    });
    column->addWidget(field);
    column->addWidget(unreadableKeyNote());

    auto* modelRow = new QHBoxLayout;
    modelRow->setSpacing(8);
    modelRow->addWidget(label(s(u"keyModel"_s), spaced(9, QFont::Black, 1), Theme::textMuted));
    modelRow->addWidget(models, 1);
    column->addLayout(modelRow);
    column->addWidget(label(TextFill::braces(s(u"keyNote"_s), {{u"host"_s, facts.host}}) + facts.ending,
                            Theme::systemFont(10.5), Theme::textMuted, true));

    auto* stored = new QHBoxLayout;
    stored->setSpacing(5);
    stored->addWidget(new SymbolView("lock.shield"_sym, 10, Theme::success));
    stored->addWidget(label(s(u"keyStored"_s), Theme::systemFont(10), Theme::textFaint));
    stored->addStretch(1);
    QPushButton* generate = link(s(u"keyGenerate"_s));
    generate->setFont(Theme::systemFont(10, QFont::DemiBold));
    const QString helpUrl = facts.helpUrl;
    connect(generate, &QPushButton::clicked, this, [helpUrl] { QDesktopServices::openUrl(QUrl(helpUrl)); });
    stored->addWidget(generate);
    column->addLayout(stored);
    return panel;
}

#include "moc_AIProviderCard.cpp"
