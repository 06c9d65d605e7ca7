/*
 * Shows a mark, a title and a subtitle, whose wording depends on whether the store has projects
 * and whether a load has ended in the current session. A first run adds a row of large tiles; with
 * projects there may be a single capture button instead. Signals from the store lead to showStore,
 * which works out the texts and the visibility afresh from the store's state. The tiles and the
 * button only emit the screen's signals, and what is offered is set from outside through the two
 * setters.
 */
#include "tasks/views/WelcomeScreen.h"

#include "store/AppStore.h"
#include "tasks/views/ViewKit.h"
#include "text/Loc.h"
#include "text/TaskScreenTexts.h"
#include "ui/Painting.h"
#include "ui/PointerCursor.h"
#include "ui/ThemeFollower.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

using namespace SymbolLiterals;
using namespace Qt::StringLiterals;

namespace {

QString welcomeScreenUiText(const char* key)
{
    return taskScreenText(QString::fromLatin1(key), Loc::currentCode());
}

// heightForWidth and paintEvent both build on these values, so a change here moves the measured
// and the painted tile together.
constexpr qreal tilePadding = 14;
constexpr qreal tileSpacing = 8;
constexpr int tileMinimumHeight = 130;
constexpr qreal tileShadowRadius = 6;
constexpr QPointF tileShadowOffset{0, 2};

QFont tileTitleFont()
{
    return Theme::systemFont(14, QFont::DemiBold);
}

QFont tileSubtitleFont()
{
    return Theme::systemFont(11);
}

// The round mark over the title: a soft gradient disc with a shadow and the stack symbol.
class WelcomeMark : public QWidget
{
public:
    explicit WelcomeMark(QWidget* parent) : QWidget(parent)
    {
        // Leaves 20 pixels at each side of the 110-pixel disc, 6 above and 24 below; the larger
        // room is below because the shadow falls 6 pixels down.
        setFixedSize(150, 140);
        followAppearance(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF disc((width() - 110) / 2.0, 6, 110, 110);
        QPainterPath circle;
        circle.addEllipse(disc);
        Painting::paintShadow(painter, circle, Theme::primary.withOpacity(0.18), 18, QPointF(0, 6));
        QLinearGradient gradient(disc.topLeft(), disc.bottomRight());
        gradient.setColorAt(0, Theme::primarySoft.withOpacity(0.55));
        gradient.setColorAt(1, Theme::primary.withOpacity(0.15));
        painter.fillPath(circle, gradient);
        Symbols::paint(painter, "rectangle.stack.fill"_sym,
                       QRectF(disc.center() - QPointF(20, 20), QSizeF(40, 40)), Theme::primaryDeep());
    }
};

} // namespace

OnboardingTile::OnboardingTile(SymbolName icon, const QString& title, const QString& subtitle,
                               const ThemeColor& tint, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_subtitle(subtitle), m_tint(tint)
{
    // paintEvent draws the title from text() and the subtitle from m_subtitle; no child labels
    // exist, so assistive tools get both through the accessible name and description.
    setText(title);
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    pointerCursor(this);
    followAppearance(this);
}

QSize OnboardingTile::sizeHint() const
{
    return QSize(200, heightForWidth(200));
}

QSize OnboardingTile::minimumSizeHint() const
{
    return QSize(120, tileMinimumHeight);
}

int OnboardingTile::heightForWidth(int width) const
{
    // The shadow is painted inside the widget, so its margins narrow the text and are added to the
    // height again at the end.
    const QMarginsF room = Painting::shadowMargins(tileShadowRadius, tileShadowOffset);
    const qreal inner = width - 2 * tilePadding - room.left() - room.right();
    const QFontMetricsF sub(tileSubtitleFont());
    // The wrapping width is kept at 10 or more, since a very narrow tile would make it zero or
    // negative.
    const QRectF subtitle = sub.boundingRect(QRectF(0, 0, std::max<qreal>(inner, 10), sub.height() * 4),
                                             Qt::TextWordWrap, m_subtitle);
    // Follows paintEvent from top to bottom: symbol 18, title, subtitle of at most four lines and
    // arrow 16, with a gap of 8 between them. With a title line of 17 and two subtitle lines of 13
    // that is 101, and 129 with the padding, so the minimum of 130 applies; a third line gives
    // 142.
    const qreal content = 18 + tileSpacing + QFontMetricsF(tileTitleFont()).height() + tileSpacing +
                          std::min(subtitle.height(), sub.height() * 4) + tileSpacing + 16;
    return int(std::max<qreal>(tileMinimumHeight, content + 2 * tilePadding) + room.top() + room.bottom());
}

void OnboardingTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Takes off the same margins that heightForWidth added, so the shadow has room within the
    // widget.
    const QRectF card =
        QRectF(rect()).marginsRemoved(Painting::shadowMargins(tileShadowRadius, tileShadowOffset));
    const QPainterPath shape = Painting::continuousRoundedRect(card, 12);
    Painting::paintShadow(painter, shape, Theme::warmShadow(), tileShadowRadius, tileShadowOffset);
    painter.fillPath(shape, isDown() ? Theme::highlight() : Theme::surface());
    painter.strokePath(shape, QPen(hasFocus() ? Theme::primary() : Theme::divider(), hasFocus() ? 1.5 : 1));

    const QRectF inner = card.adjusted(tilePadding, tilePadding, -tilePadding, -tilePadding);
    // Runs down the tile as each part is drawn; its steps have to agree with the sum in
    // heightForWidth.
    qreal y = inner.top();
    Symbols::paint(painter, m_icon, QRectF(inner.left(), y, 18, 18), m_tint());
    y += 18 + tileSpacing;
    painter.setFont(tileTitleFont());
    painter.setPen(Theme::textPrimary());
    const qreal titleHeight = QFontMetricsF(tileTitleFont()).height();
    painter.drawText(QRectF(inner.left(), y, inner.width(), titleHeight), Qt::AlignLeft | Qt::TextSingleLine,
                     text());
    y += titleHeight + tileSpacing;
    painter.setFont(tileSubtitleFont());
    painter.setPen(Theme::textMuted());
    const qreal lines = QFontMetricsF(tileSubtitleFont()).height() * 4;
    // The subtitle ends after four lines or where the arrow's band begins, whichever comes first,
    // so it cannot run into the arrow.
    painter.drawText(QRectF(inner.left(), y, inner.width(), std::min(lines, inner.bottom() - 16 - y)),
                     Qt::AlignLeft | Qt::TextWordWrap, m_subtitle);
    Symbols::paint(painter, "arrow.right.circle.fill"_sym,
                   QRectF(inner.right() - 16, inner.bottom() - 16, 16, 16), m_tint());
}

WelcomeScreen::WelcomeScreen(AppStore& store, QWidget* parent) : QWidget(parent), m_store(store)
{
    auto* column = ViewKit::column(20, this);
    column->setContentsMargins(30, 30, 30, 30);
    column->addWidget(new WelcomeMark(this), 0, Qt::AlignHCenter);

    auto* texts = ViewKit::column(6);
    m_title = ViewKit::label(QString(), 22, QFont::DemiBold, Theme::textPrimary, this);
    m_title->setAlignment(Qt::AlignHCenter);
    m_subtitle = ViewKit::label(QString(), 13, QFont::Normal, Theme::textMuted, this);
    m_subtitle->setAlignment(Qt::AlignHCenter);
    m_subtitle->setWordWrap(true);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    column->addLayout(texts);

    m_tileRow = new QWidget(this);
    auto* tiles = ViewKit::row(12, m_tileRow);
    tiles->setContentsMargins(24, 0, 24, 0);
    // The order of the calls below fixes the indexes in m_tiles: 0 dictates, 1 pastes a brief, 2
    // imports a calendar. The setters address tiles by these numbers, so a new tile belongs at the
    // end. The equal stretch shares the width evenly.
    const auto addTile = [&](SymbolName icon, const QString& title, const QString& subtitle,
                             const ThemeColor& tint, void (WelcomeScreen::*signal)()) {
        auto* tile = new OnboardingTile(icon, title, subtitle, tint, m_tileRow);
        connect(tile, &QAbstractButton::clicked, this, signal);
        tiles->addWidget(tile, 1);
        m_tiles.append(tile);
    };
    addTile("mic.fill"_sym, welcomeScreenUiText("dictateProject"), welcomeScreenUiText("dictateProjectHelp"),
            Theme::primary, &WelcomeScreen::captureRequested);
    addTile("doc.append.fill"_sym, welcomeScreenUiText("pasteBrief"), welcomeScreenUiText("pasteBriefHelp"),
            Theme::accent, &WelcomeScreen::projectBriefRequested);
    addTile("calendar"_sym, welcomeScreenUiText("importCalendar"), welcomeScreenUiText("importCalendarHelp"),
            Theme::success, &WelcomeScreen::calendarImportRequested);
    // Hidden until setCaptureOffered and setCalendarImportOffered say otherwise; the brief tile
    // has no such condition.
    m_tiles.at(0)->hide();
    m_tiles.at(2)->hide();
    column->addWidget(m_tileRow);

    m_capture = ViewKit::primaryButton(welcomeScreenUiText("captureWithAI"), "sparkles"_sym, this);
    m_capture->setAccessibleName(m_capture->text());
    connect(m_capture, &QPushButton::clicked, this, &WelcomeScreen::captureRequested);
    column->addWidget(m_capture, 0, Qt::AlignHCenter);
    column->addStretch(1);

    // The screen may be built after a load has ended, when no signal would come to report it.
    if (store.sync().lastRefreshedAt())
        m_loadedSession = store.session();
    connect(&store.sync(), &SyncArea::lastRefreshedAtChanged, this, [this] {
        // Without a refresh time the remembered session is kept, and showStore compares it with
        // the current one.
        if (m_store.sync().lastRefreshedAt())
            m_loadedSession = m_store.session();
        showStore();
    });
    connect(&store.sync(), &SyncArea::isLoadingChanged, this, &WelcomeScreen::showStore);
    connect(&store.account(), &AccountData::projectsChanged, this, &WelcomeScreen::showStore);
    showStore();
}

void WelcomeScreen::showStore()
{
    const bool hasProjects = !m_store.account().projects().isEmpty();
    // Only a load of this session that has ended tells that the user has no projects yet.
    const bool loaded = m_loadedSession == m_store.session();
    m_firstRun = !hasProjects && loaded;
    if (hasProjects) {
        m_title->setText(welcomeScreenUiText("pickProjectTitle"));
        m_subtitle->setText(welcomeScreenUiText("pickProjectSubtitle"));
    } else if (loaded) {
        m_title->setText(welcomeScreenUiText("welcomeTitle"));
        m_subtitle->setText(welcomeScreenUiText("welcomeSubtitle"));
    } else {
        // With no projects and no finished load, the title reads as loading only while a load is
        // running and is otherwise empty.
        m_title->setText(m_store.sync().isLoading() ? Loc::text(u"common.loading"_s, Loc::currentCode())
                                                    : QString());
        m_subtitle->clear();
    }
    // The row needs an empty project list and the button a filled one, so the two are never shown
    // together.
    m_tileRow->setVisible(m_firstRun);
    m_capture->setVisible(hasProjects && m_captureOffered);
}

void WelcomeScreen::setCaptureOffered(bool offered)
{
    m_captureOffered = offered;
    // Sets only the tile's own state; inside a hidden row it appears once showStore shows the row.
    m_tiles.at(0)->setVisible(offered);
    // The capture button depends on the offer as well as on the projects, so its visibility is
    // worked out again here.
    showStore();
}

void WelcomeScreen::setCalendarImportOffered(bool offered)
{
    // Only this tile depends on the offer, so showStore need not run.
    m_tiles.at(2)->setVisible(offered);
}

QString WelcomeScreen::titleText() const
{
    return m_title->text();
}

#include "moc_WelcomeScreen.cpp"
