/*
 * Runs a set of system checks and shows the outcome as a banner and three cards of rows. The
 * constructor starts the first run() and two buttons start further ones; a run gathers its answers
 * in a local Result and stores it in m_result only at the end. redraw() throws away the content
 * widget and has fill() build a new one from m_result and m_running. Banner and status rows read
 * that same state, so both members must be set before redraw() is called.
 */
#include "settings/views/DiagnosticsView.h"

#include "accounts/AuthStore.h"
#include "accounts/views/BackdropSheet.h"
#include "backend/Supabase.h"
#include "records/Config.h"
#include "settings/views/SettingsView.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "store/RowQueries.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"
#include "ui/BrandLoader.h"
#include "ui/ButtonStyles.h"
#include "ui/Card.h"
#include "ui/Painting.h"
#include "ui/SheetChrome.h"
#include "ui/SymbolView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QJsonValue>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace SymbolLiterals;

namespace {

const QString dash = u"\u2014"_s;

// Keeps a row as raw JSON, so the backend check does not depend on what fields the row has.
struct AnyRow
{
    static constexpr const char* recordName = "AnyRow";
    QJsonValue json;
    static AnyRow fromJson(const QJsonValue& json) { return AnyRow{json}; }
};

// Whether the backend answers a read of the user's own profile.
QCoro::Task<bool> backendAnswers(QString token, QString userId)
{
    // Token and id are taken by value: a coroutine copies such parameters into its frame, where
    // they last across the co_await. The query asks for the id column alone, as the row's content
    // is not used.
    QueryItems query = RowQueries::byId(userId);
    query.append({u"select"_s, u"id"_s});
    try {
        // Only a throw counts as no answer. The rows are not looked at, so an empty reply also
        // gives true.
        co_await Supabase::shared().select<AnyRow>(u"profiles"_s, token, query);
        co_return true;
    } catch (...) {
        co_return false;
    }
}

// Without a colour nothing is painted, but the widget keeps its 7 by 11 size, so labels of rows
// with and without a dot start at the same x. The circle covers y 4 to 11, below the row's top
// edge.
class Dot : public QWidget
{
public:
    explicit Dot(const std::optional<ThemeColor>& color) : m_color(color) { setFixedSize(7, 11); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_color)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush((*m_color)());
        painter.drawEllipse(QRectF(0, 4, 7, 7));
    }

private:
    std::optional<ThemeColor> m_color;
};

// The circle spans x 4 to 48 and y 2 to 46 of the 52 pixel square. The gap below it, 6 pixels, is
// wider than the one above because the shadow is shifted down by 3.
class BannerBadge : public QWidget
{
public:
    BannerBadge(const ThemeColor& color, std::optional<SymbolName> symbol) : m_color(color), m_symbol(symbol)
    {
        setFixedSize(52, 52);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF circle(4, 2, 44, 44);
        QPainterPath shape;
        shape.addEllipse(circle);
        Painting::paintShadow(painter, shape, m_color.withOpacity(0.35), 8, QPointF(0, 3));
        QLinearGradient fill(circle.topLeft(), circle.bottomRight());
        fill.setColorAt(0, m_color());
        fill.setColorAt(1, m_color.withOpacity(0.65));
        painter.fillPath(shape, fill);
        // Insetting by 13 on each side leaves 44 - 26 = 18 pixels square for the symbol.
        if (m_symbol)
            Symbols::paint(painter, *m_symbol, circle.adjusted(13, 13, -13, -13), Qt::white);
    }

private:
    ThemeColor m_color;
    std::optional<SymbolName> m_symbol;
};

ThemeColor valueColor(DiagnosticsView::RowState state)
{
    return state == DiagnosticsView::RowState::failed ? Theme::danger : Theme::textPrimary;
}

std::optional<ThemeColor> dotColor(DiagnosticsView::RowState state)
{
    // There is no default case, so a compiler can warn when a RowState is added. The return after
    // the switch covers a value outside the enum.
    switch (state) {
    case DiagnosticsView::RowState::ok:
        return Theme::success;
    case DiagnosticsView::RowState::failed:
        return Theme::danger;
    case DiagnosticsView::RowState::neutral:
        return Theme::textFaint;
    }
    return Theme::textFaint;
}

// The dot's fixed size and the label width of 140 make the values of a card line up. Values are
// selectable so that ids and paths can be copied.
QWidget* row(const QString& label, const QString& value, std::optional<ThemeColor> dot, const ThemeColor& ink,
             bool strong, bool mono)
{
    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(9);
    layout->setAlignment(Qt::AlignTop);
    layout->addWidget(new Dot(dot), 0, Qt::AlignTop);
    QLabel* name = SheetChrome::text(label, Theme::systemFont(11.5, QFont::Medium), Theme::textMuted);
    name->setFixedWidth(140);
    layout->addWidget(name, 0, Qt::AlignTop);
    QFont font = Theme::systemFont(11.5, strong ? QFont::DemiBold : QFont::Medium);
    if (mono)
        font.setFamily(u"monospace"_s);
    QLabel* shown = SheetChrome::text(value, font, ink, true);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // A screen reader gets the label as the name, since a bare value does not say what it belongs
    // to.
    shown->setAccessibleName(label);
    layout->addWidget(shown, 1);
    return line;
}

// Adding a row to the column makes it a child of the inner widget, which then deletes it, so pass
// new widgets that nothing else owns.
QWidget* section(const QString& title, SymbolName symbol, const QList<QWidget*>& rows)
{
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(9);
    column->addWidget(SheetChrome::cardTitle(symbol, title));
    for (QWidget* each : rows)
        column->addWidget(each);
    auto* card = new Card(inner);
    card->setAccessibleName(title);
    return card;
}

} // namespace

DiagnosticsView::DiagnosticsView(AppStore& store, AuthStore& auth, QWidget* parent)
    : QDialog(parent), m_store(store), m_auth(auth)
{
    QPushButton* refresh = SheetChrome::symbolButton("arrow.clockwise"_sym, u"Run again"_s);
    connect(refresh, &QPushButton::clicked, this, [this] { run(); });
    // Reads the language at each call, so the langChanged handler below gets the new title and not
    // the one from construction.
    const auto title = [] { return settingsText(u"diagnosticsTitle"_s, Loc::shared().lang()); };
    m_column = backdropSheet(this, {580, 724}, "waveform"_sym, title(), refresh);
    connect(&Loc::shared(), &Loc::langChanged, this, [this, title] {
        setWindowTitle(title());
        setAccessibleName(windowTitle());
    });
    // The hero comes before the stretch because redraw() inserts the content at index 1, the slot
    // between the two.
    m_column->addWidget(SheetChrome::hero(
        "waveform"_sym, u"System check"_s,
        SheetChrome::text(u"A quick look at your account, the AI engine and the app environment."_s,
                          Theme::systemFont(12.5), Theme::textMuted),
        400));
    m_column->addStretch(1);
    redraw();
    run();
}

QCoro::Task<void> DiagnosticsView::run()
{
    // Watches both this window and the auth store, as either may be destroyed during a wait. Test
    // it after each co_await before touching a member.
    const Alive alive(this, &m_auth);
    m_running = true;
    redraw();
    // Filled locally, so a repeated run leaves the previous rows on show until the new answers are
    // complete.
    Result result;
    result.checks = co_await m_store.assistant().runDiagnostics(m_auth);
    if (!alive)
        co_return;
    const std::optional<QString> token = co_await m_auth.validToken(30);
    if (!alive)
        co_return;
    // Without a token or a user id the read is not tried and backendAnswers stays false, which
    // shows as a failed Backend row.
    if (token && m_auth.userId())
        result.backendAnswers = co_await backendAnswers(*token, *m_auth.userId());
    if (!alive)
        co_return;
    result.realtimeConnected = m_store.sync().realtimeConnected();
    m_result = result;
    // The first run to end ends the spinner; the last one decides what is shown.
    m_running = false;
    redraw();
}

// Adds one for each failed check. A missing binary with a silent backend and no smoke test error
// gives 1 + 0 + 1 = 2. A skipped smoke test and a disconnected live sync are not counted.
int DiagnosticsView::attentionCount() const
{
    if (!m_result)
        return 0;
    return int(!m_result->checks.claudeBinaryExists) + int(m_result->checks.aiSmokeError.has_value()) +
           int(!m_result->backendAnswers);
}

bool DiagnosticsView::healthy() const
{
    return !m_running && attentionCount() == 0;
}

// Running is tested first, because during a repeated run m_result still holds the old answers. A
// count of 2 gives "2 things need attention".
QString DiagnosticsView::bannerTitle() const
{
    if (m_running)
        return u"Running checks\u2026"_s;
    if (healthy())
        return u"All systems healthy"_s;
    const int count = attentionCount();
    return QString::number(count) + u" thing"_s + (count == 1 ? QString() : u"s"_s) + u" need attention"_s;
}

// The labels are the keys, so they must match the ones fill() passes letter for letter; an unknown
// label gives a neutral dash.
std::pair<QString, DiagnosticsView::RowState> DiagnosticsView::statusRow(const QString& label) const
{
    if (label == u"Claude binary"_s) {
        if (!m_result)
            return {dash, RowState::neutral};
        return m_result->checks.claudeBinaryExists ? std::pair{u"Found"_s, RowState::ok}
                                                   : std::pair{u"Not found"_s, RowState::failed};
    }
    if (label == u"Parser smoke test"_s) {
        // The order decides: a result wins over a skip, and a skip over an error. During a
        // repeated run the old outcome stays, so "Running" appears here only if none of the three
        // is set.
        if (m_result && m_result->checks.aiSmokeResult)
            return {*m_result->checks.aiSmokeResult, RowState::ok};
        if (m_result && m_result->checks.aiSmokeSkipped)
            return {consentText(u"aiConsentOffTitle"_s, Loc::currentCode()), RowState::neutral};
        if (m_result && m_result->checks.aiSmokeError)
            return {*m_result->checks.aiSmokeError, RowState::failed};
        return {m_running ? u"Running\u2026"_s : u"Not run"_s, RowState::neutral};
    }
    if (label == u"Backend"_s) {
        // authority() leaves out the scheme and the path, so the row names just the host, with its
        // port if there is one.
        const QString where = QUrl(Config::supabaseURL()).authority();
        if (!m_result)
            return {dash, RowState::neutral};
        return m_result->backendAnswers ? std::pair{where + u" answers"_s, RowState::ok}
                                        : std::pair{where + u" does not answer"_s, RowState::failed};
    }
    if (label == u"Live sync"_s) {
        if (!m_result)
            return {dash, RowState::neutral};
        // A missing connection is neutral and not failed, in step with attentionCount(), which
        // leaves it out.
        return m_result->realtimeConnected ? std::pair{u"Connected"_s, RowState::ok}
                                           : std::pair{u"Not connected"_s, RowState::neutral};
    }
    return {dash, RowState::neutral};
}

void DiagnosticsView::redraw()
{
    // The "Run diagnostics again" button sits inside this widget and its click leads here, so
    // deleting at once would destroy the sender during its own signal. Hiding first keeps old and
    // new content from showing together.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = new QWidget;
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(13);
    m_column->insertWidget(1, m_content);
    fill(column);
    // Shown once filled: its parts then show with it, not a turn of the event loop later.
    if (isVisible())
        m_content->show();
}

void DiagnosticsView::fill(QVBoxLayout* column)
{
    // Before the first result there are no rows to show. Later runs keep the rows and change only
    // the banner and the button.
    if (!m_result) {
        column->addWidget(new BrandLoader(u"Running checks\u2026"_s));
        return;
    }
    const AssistantArea::Diagnostics& checks = m_result->checks;

    auto* bannerInner = new QWidget;
    auto* banner = new QHBoxLayout(bannerInner);
    banner->setContentsMargins(0, 0, 0, 0);
    banner->setSpacing(13);
    // False during a run too, so the badge then takes the accent colour and, with no mark set,
    // stays empty.
    const bool good = healthy();
    std::optional<SymbolName> mark;
    if (!m_running)
        mark = good ? "checkmark.seal.fill"_sym : "exclamationmark.triangle.fill"_sym;
    banner->addWidget(new BannerBadge(good ? Theme::success : Theme::accent, mark));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QFont titleFont = Theme::systemFont(14.5, QFont::Black);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.2);
    QLabel* title = SheetChrome::text(bannerTitle(), titleFont, Theme::textPrimary);
    title->setAccessibleName(u"Summary"_s);
    texts->addWidget(title);
    const QString subtitle = m_running ? u"One moment."_s
                             : good    ? u"Everything is wired up correctly."_s
                                       : u"See the highlighted rows below."_s;
    texts->addWidget(SheetChrome::text(subtitle, Theme::systemFont(12), Theme::textMuted));
    banner->addLayout(texts, 1);
    column->addWidget(new Card(bannerInner, true));

    // Plain facts carry no dot and no verdict; a value that is absent shows as a dash.
    const auto detail = [](const QString& label, const std::optional<QString>& value, bool mono = false) {
        return row(label, value.value_or(dash), std::nullopt, Theme::textPrimary, false, mono);
    };
    const auto status = [this](const QString& label) {
        const auto [value, state] = statusRow(label);
        return row(label, value, dotColor(state), valueColor(state), true, false);
    };
    column->addWidget(
        section(u"Account"_s, "person.crop.circle"_sym,
                {detail(u"Signed-in email"_s, checks.email), detail(u"User id"_s, checks.userId, true),
                 detail(u"Projects loaded"_s, QString::number(checks.projects))}));
    column->addWidget(section(u"AI engine"_s, "sparkles"_sym,
                              {status(u"Claude binary"_s), detail(u"CLI path"_s, checks.claudeCLIPath, true),
                               status(u"Parser smoke test"_s)}));
    column->addWidget(
        section(u"Environment"_s, "ellipsis.circle"_sym,
                {detail(u"Version"_s, SettingsView::appVersionString()), status(u"Backend"_s),
                 status(u"Live sync"_s), detail(u"Bundle id"_s, u"com.ostrivagen.quelmarintijdlijst"_s, true),
                 detail(u"Home directory"_s, checks.homeDirectory, true)}));

    auto* again = new QPushButton(u"Run diagnostics again"_s);
    PrimaryButtonStyle::apply(again);
    again->setAccessibleName(again->text());
    // Built anew on each redraw(), so the state set here holds until the run ends and redraws.
    again->setEnabled(!m_running);
    connect(again, &QPushButton::clicked, this, [this] { run(); });
    column->addWidget(again);
}

#include "moc_DiagnosticsView.cpp"
