/*
 * Sums up a project's finished trips in one clickable row, or offers to add a trip when there are
 * none. refresh does the computing: it runs on changes of the trips, billing, profile, projects or
 * project id, and stores title, detail and the empty flag. paintEvent and the click handler read
 * just those stored values, so whatever the row is to show has to pass through refresh.
 */
#include "trips/views/TripsSummaryRow.h"

#include "platform/icons/Symbols.h"
#include "store/AppStore.h"
#include "text/Formats.h"
#include "text/Loc.h"
#include "text/TextFill.h"
#include "text/TripTexts.h"
#include "trips/TripFormat.h"
#include "ui/Painting.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;
using namespace SymbolLiterals;

TripsSummaryRow::TripsSummaryRow(AppStore& store, QWidget* parent) : QAbstractButton(parent), m_store(store)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Decided at the moment of the click, so the signal fits the plus or the chevron last
    // computed.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_empty)
            emit addRequested();
        else
            emit opened();
    });
    // The loop needs the three signals to have the same signature, as the list holds one pointer
    // type.
    for (auto signal :
         {&TripArea::tripsChanged, &TripArea::billedTripIdsChanged, &TripArea::billedTripsReadyChanged})
        connect(&store.trips(), signal, this, &TripsSummaryRow::refresh);
    connect(&store, &AppStore::profileChanged, this, &TripsSummaryRow::refresh);
    connect(&store.account(), &AccountData::projectsChanged, this, &TripsSummaryRow::refresh);
    followAppearance(this);
    refresh();
}

void TripsSummaryRow::setProjectId(const QString& projectId)
{
    m_projectId = projectId;
    refresh();
}

void TripsSummaryRow::refresh()
{
    const QString lang = Loc::currentCode();
    qint64 meters = 0;
    qsizetype count = 0;
    for (const Trip& trip : m_store.trips().trips()) {
        // A trip still under way is left out of distance and count. A project whose sole trip is
        // running therefore counts as empty and shows the add title.
        if (trip.project_id == m_projectId && trip.ended_at) {
            meters += trip.distance_m;
            ++count;
        }
    }
    m_empty = count == 0;
    m_title = tripText(m_empty ? u"tripAdd"_s : u"tripsTitle"_s, lang);
    m_detail.clear();
    if (!m_empty) {
        m_detail = TripFormat::totalText(double(meters), count, lang);
        // No amount and an amount of zero are treated alike: the invoice part is left off.
        const double amount = m_store.travel().travelToInvoice(m_projectId).value_or(0);
        if (amount > 0) {
            const std::optional<Profile>& profile = m_store.profile();
            // Falls back to EUR both without a profile and with a profile that has no currency.
            const QString currency = profile && profile->currency ? *profile->currency : u"EUR"_s;
            m_detail += u"  ·  "_s + TextFill::braces(tripText(u"travelToInvoice"_s, lang),
                                                      {{u"amount"_s, formatMoney(amount, currency)}});
        }
    }
    // The texts are painted by hand, so this name is what a screen reader gets.
    setAccessibleName(m_detail.isEmpty() ? m_title : m_title + u", "_s + m_detail);
    updateGeometry();
    update();
}

QSize TripsSummaryRow::sizeHint() const
{
    return {320, 58};
}

void TripsSummaryRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = Painting::continuousRoundedRect(card, 12);
    painter.fillPath(shape, Theme::surface());
    painter.setPen(QPen(hasFocus() ? Theme::primary() : Theme::divider(), 1));
    painter.drawPath(shape);
    const qreal dpr = devicePixelRatioF();
    // 17 is half of 34, which centres the circle on the card's height.
    const QRectF circle(14, card.center().y() - 17, 34, 34);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::surfaceRecessed());
    painter.drawEllipse(circle);
    painter.drawPixmap(circle.center() - QPointF(7, 7),
                       Symbols::pixmap("car.fill"_sym, 14, Theme::primaryDeep(), dpr));
    const int trailing = 12;
    painter.drawPixmap(
        QPointF(card.right() - 14 - trailing, card.center().y() - trailing / 2.0),
        Symbols::pixmap(m_empty ? "plus"_sym : "chevron.right"_sym, trailing, Theme::textMuted(), dpr));
    const qreal left = circle.right() + 12;
    // At a width of 320 the card ends at 319.5 and the text starts at 60, so 319.5 - 14 - 12 - 12
    // - 60 leaves 221.5 for it.
    const qreal width = card.right() - 14 - trailing - 12 - left;
    const QFont titleFont = Theme::systemFont(13, QFont::Black);
    const QFont detailFont = Theme::systemFont(11);
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF detailMetrics(detailFont);
    // Without a detail the title alone is centred; with one, both lines and the 2 points between
    // them are.
    const qreal height = titleMetrics.height() + (m_detail.isEmpty() ? 0 : 2 + detailMetrics.height());
    const qreal top = card.center().y() - height / 2;
    painter.setFont(titleFont);
    painter.setPen(Theme::textPrimary());
    painter.drawText(QRectF(left, top, width, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     m_title);
    if (!m_detail.isEmpty()) {
        painter.setFont(detailFont);
        painter.setPen(Theme::textMuted());
        painter.drawText(QRectF(left, top + titleMetrics.height() + 2, width, detailMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         detailMetrics.elidedText(m_detail, Qt::ElideRight, width));
    }
}

#include "moc_TripsSummaryRow.cpp"
