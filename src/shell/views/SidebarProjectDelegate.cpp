/*
 * Paints the two forms of the sidebar's project lines from the SidebarRow that the model hands out
 * under RowRole. The full list's delegate works inwards from both ends: the circle fixes the left
 * edge of the text, the optional chip moves the right edge in, and the name and count share what
 * remains. The rail's delegate draws only the circle, with rings for selection and focus. Both use
 * the same gradient and initials helpers, and both bracket their drawing with save and restore
 * because the view's painter is shared between rows.
 */
#include "shell/views/SidebarProjectDelegate.h"

#include "projects/views/BilledChip.h"
#include "shell/SidebarProjectModel.h"
#include "ui/Painting.h"
#include "ui/Theme.h"

#include <QPainter>

namespace {

constexpr qreal horizontalInset = 10;
constexpr qreal sidebarProjectDelegateGap = 10;
constexpr int projectHeight = 44;
constexpr int sectionHeight = 28;

QFont sectionFont()
{
    return Theme::systemFont(11, QFont::DemiBold);
}
QFont nameFont()
{
    return Theme::systemFont(13, QFont::Medium);
}
QFont countFont()
{
    return Theme::systemFont(11);
}
QFont badgeFont()
{
    return Theme::systemFont(8, QFont::Bold);
}

// The soft gradient of an unselected circle.
QLinearGradient softGradient(const QRectF& box)
{
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, Theme::primarySoft.withOpacity(0.7));
    gradient.setColorAt(1, Theme::primary.withOpacity(0.25));
    return gradient;
}

QLinearGradient strongGradient(const QRectF& box)
{
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, Theme::primary());
    gradient.setColorAt(1, Theme::primaryDeep());
    return gradient;
}

void paintInitials(QPainter& painter, const QRectF& box, const QString& initials, const QColor& color)
{
    // The letters scale with the circle: 10.4 for the list's 26 and 13.6 for the rail's 34.
    painter.setFont(Theme::systemFont(box.height() * 0.4, QFont::Bold));
    painter.setPen(color);
    painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, initials);
}

} // namespace

SidebarProjectDelegate::SidebarProjectDelegate(QObject* parent)
    : QStyledItemDelegate(parent), m_chip(std::make_unique<BilledChip>(std::nullopt, true))
{}

// Defined here, where BilledChip is a complete type; the header only declares it, and unique_ptr
// could not delete it there.
SidebarProjectDelegate::~SidebarProjectDelegate() = default;

QSize SidebarProjectDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto row = index.data(SidebarProjectModel::RowRole).value<SidebarRow>();
    // Fixed heights by kind, whatever the font measures; the width is the one the view offers.
    return QSize(option.rect.width(), row.kind == SidebarRow::Kind::section ? sectionHeight : projectHeight);
}

void SidebarProjectDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    const auto row = index.data(SidebarProjectModel::RowRole).value<SidebarRow>();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(option.rect).adjusted(horizontalInset, 0, -horizontalInset, 0);

    if (row.kind == SidebarRow::Kind::section) {
        painter->setFont(sectionFont());
        painter->setPen(row.teamSection ? Theme::primary() : Theme::textMuted());
        // Of the 28 in height, 8 is kept free above and 2 below, and the text sits at the bottom,
        // nearer to the projects it heads.
        const QRectF text = area.adjusted(0, 8, 0, -2);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine,
                          QFontMetricsF(sectionFont()).elidedText(row.title, Qt::ElideRight, text.width()));
        // This early way out needs its own restore to match the save above.
        painter->restore();
        return;
    }

    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const bool focused = option.state.testFlag(QStyle::State_HasFocus);
    // The card reaches 6 further out on both sides than the content area, which is inset by 10.
    const QRectF card = QRectF(option.rect).adjusted(4, 1, -4, -1);
    if (selected)
        painter->fillPath(Painting::continuousRoundedRect(card, 8), Theme::highlight());
    else if (option.state.testFlag(QStyle::State_MouseOver))
        painter->fillPath(Painting::continuousRoundedRect(card, 8), Theme::surfaceRecessed());
    if (focused) {
        painter->setPen(QPen(Theme::primary.withOpacity(0.6), 1.5));
        // Without this, drawPath would also fill the ring with whatever brush the painter holds.
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(Painting::continuousRoundedRect(card.adjusted(0.75, 0.75, -0.75, -0.75), 8));
    }

    // The class name is needed here: the local circle hides the constant of the same name, even
    // within its own initialiser.
    const QRectF circle(area.left(), area.center().y() - SidebarProjectDelegate::circle / 2,
                        SidebarProjectDelegate::circle, SidebarProjectDelegate::circle);
    painter->setPen(Qt::NoPen);
    painter->setBrush(softGradient(circle));
    painter->drawEllipse(circle);
    paintInitials(*painter, circle, row.initials, Theme::primaryDeep());

    // The right edge still free for text. In a row 240 wide it starts at 230; a chip 40 wide takes
    // 190 to 230 and moves it to 180.
    qreal right = area.right();
    if (row.billedFraction) {
        // One chip serves the rows in turn, so its fraction and size must be set before it is
        // drawn. No layout sizes it, hence the explicit resize.
        m_chip->setFraction(row.billedFraction);
        const QSize chip = m_chip->sizeHint();
        m_chip->resize(chip);
        const QPointF at(right - chip.width(), area.center().y() - chip.height() / 2.0);
        painter->save();
        painter->translate(at);
        // Leaving out the DrawWindowBackground flag lets the card's highlight or hover colour show
        // around the chip.
        m_chip->render(painter, QPoint(), QRegion(), QWidget::DrawChildren);
        painter->restore();
        right -= chip.width() + sidebarProjectDelegateGap;
    }

    const qreal textLeft = circle.right() + sidebarProjectDelegateGap;
    const QFontMetricsF nameMetrics(nameFont());
    const QFontMetricsF countMetrics(countFont());
    // The two lines are centred as a block: heights of 16 and 13 with 1 between make 30, which
    // starts 7 below the top of a 44 high row.
    const qreal block = nameMetrics.height() + 1 + countMetrics.height();
    const qreal top = area.center().y() - block / 2;
    const bool archived = row.project.status == ProjectStatus::archived;
    const QString badge = QStringLiteral("ARCH");
    // The badge and the 4 before it are set aside before the name is shortened, so a long name
    // loses letters and the badge keeps its place.
    const qreal badgeWidth = archived ? QFontMetricsF(badgeFont()).horizontalAdvance(badge) + 4 : 0;
    // Held at zero or more, since a narrow row with a wide chip could make the difference
    // negative.
    const qreal nameRoom = std::max<qreal>(0, right - textLeft - badgeWidth);
    const QString name = nameMetrics.elidedText(row.project.name, Qt::ElideRight, nameRoom);
    painter->setFont(nameFont());
    painter->setPen(Theme::textPrimary());
    // The box fits the shortened name, not the room for it, so the badge follows right after the
    // last letter.
    const QRectF nameBox(textLeft, top, nameMetrics.horizontalAdvance(name) + 1, nameMetrics.height());
    painter->drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
    if (archived) {
        painter->setFont(badgeFont());
        painter->setPen(Theme::textMuted());
        painter->drawText(QRectF(nameBox.right() + 4, top, badgeWidth, nameMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, badge);
    }
    painter->setFont(countFont());
    painter->setPen(Theme::textMuted());
    // The count line is the model's accessible description, so the text shown and the text given
    // to screen readers are the same.
    painter->drawText(
        QRectF(textLeft, top + nameMetrics.height() + 1, right - textLeft, countMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        index.data(Qt::AccessibleDescriptionRole).toString());
    painter->restore();
}

QSize SidebarRailDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // An avatar of 34 and 6 of spacing make 40, which leaves 3 above and 3 below once paint
    // centres the avatar.
    return QSize(option.rect.width(), int(avatar + spacing));
}

void SidebarRailDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const
{
    const auto row = index.data(SidebarProjectModel::RowRole).value<SidebarRow>();
    // Selection comes from the model's own role, not from the view's state, so moving the focus
    // with the arrows does not make a project look chosen.
    const bool selected = index.data(SidebarProjectModel::SelectedRole).toBool();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(option.rect).center();
    const QRectF box(centre.x() - avatar / 2, centre.y() - avatar / 2, avatar, avatar);
    painter->setPen(Qt::NoPen);
    painter->setBrush(selected ? strongGradient(box) : softGradient(box));
    painter->drawEllipse(box);
    if (selected) {
        painter->setPen(QPen(Theme::primaryDeep(), 2));
        painter->setBrush(Qt::NoBrush);
        // Inset by half the pen's width of 2, which keeps the ring inside the avatar's edge.
        painter->drawEllipse(box.adjusted(1, 1, -1, -1));
    }
    if (option.state.testFlag(QStyle::State_HasFocus)) {
        painter->setPen(QPen(Theme::primary.withOpacity(0.6), 1.5));
        painter->setBrush(Qt::NoBrush);
        // Grown by 2.5 with a pen of 1.5, the focus ring leaves 1.75 clear around the avatar and
        // so stays distinct from the selection ring.
        painter->drawEllipse(box.adjusted(-2.5, -2.5, 2.5, 2.5));
    }
    paintInitials(*painter, box, row.initials, selected ? QColor(Qt::white) : Theme::primaryDeep());
    painter->restore();
}

#include "moc_SidebarProjectDelegate.cpp"
