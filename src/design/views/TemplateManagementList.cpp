/*
 * Lists the account's invoice templates as painted rows and deletes the one the user picks, asking
 * first when it counts as AI-made. The model keeps no copy: it reads the account's list at each
 * call and resets when that list changes. The delete action and the lock badge are not widgets, so
 * the delegate tests clicks and tooltips against the same rectangles it paints. A click travels as
 * deleteClicked(), a Delete or Backspace key through the event filter; both reach
 * deleteTemplate(), which hands the template to the store.
 */
#include "design/views/TemplateManagementList.h"

#include "design/BrandDesign.h"
#include "design/views/DesignPreviewTexts.h"
#include "platform/icons/Symbols.h"
#include "store/AppStore.h"
#include "ui/Painting.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"
#include "ui/ThemedText.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QToolTip>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;
using namespace SymbolLiterals;
namespace Texts = DesignPreviewTexts;

namespace {

// Longer custom HTML than this marks a template as designed whole by the AI.
constexpr qsizetype aiMadeThreshold = 200;

// User-perceived characters: grapheme clusters, not UTF-16 units.
qsizetype graphemeCount(const QString& text)
{
    // \X matches one cluster, so an "e" with a combining accent, two UTF-16 units, counts once.
    // The pattern is static so that it is compiled a single time.
    static const QRegularExpression cluster(u"\\X"_s);
    qsizetype count = 0;
    for (auto it = cluster.globalMatch(text); it.hasNext(); it.next())
        ++count;
    return count;
}

QFont labelFont(qreal size, QFont::Weight weight, qreal spacing = 0)
{
    QFont font = Theme::systemFont(size, weight);
    if (spacing > 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return font;
}

// Shared by badgeRect(), which measures the text, and paint(), which draws it: with two different
// fonts the text would no longer fit its capsule.
QFont badgeFont()
{
    return labelFont(10, QFont::Black, 0.8);
}

QFont deleteFont()
{
    return labelFont(11, QFont::DemiBold);
}

// The gap between cards is part of the row: of rowHeight + rowSpacing the card keeps rowHeight -
// 1, the half pixels leaving room for the border.
QRectF cardRect(const QRectF& row)
{
    return row.adjusted(0.5, 0.5, -0.5, -TemplateRowDelegate::rowSpacing - 0.5);
}

} // namespace

// --- Model

TemplateListModel::TemplateListModel(AccountData& account, QObject* parent)
    : QAbstractListModel(parent), m_account(account)
{
    // No row data is held here, so the reset only tells the views to read the account again. It
    // also drops the current row and the selection.
    connect(&account, &AccountData::invoiceTemplatesChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int TemplateListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_account.invoiceTemplates().size());
}

QVariant TemplateListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const InvoiceTemplate& invoiceTemplate = m_account.invoiceTemplates().at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case displayNameRole:
        return displayName(invoiceTemplate);
    case routeLabelRole:
        return routeLabel(invoiceTemplate);
    case accentRole:
        return accent(invoiceTemplate);
    case aiMadeRole:
        return isAIMade(invoiceTemplate);
    // The badge is only painted, so its text is added here for screen readers: name, route, then
    // the lock note.
    case Qt::AccessibleTextRole: {
        QString text = displayName(invoiceTemplate) + u", "_s + routeLabel(invoiceTemplate);
        if (isAIMade(invoiceTemplate))
            text += u", "_s + Texts::aiLocked();
        return text;
    }
    default:
        return {};
    }
}

// Returns a copy, which stays valid while a deletion changes the list. A row out of range gives a
// default-made template instead of failing.
InvoiceTemplate TemplateListModel::templateAt(int row) const
{
    return m_account.invoiceTemplates().value(row);
}

QString TemplateListModel::displayName(const InvoiceTemplate& invoiceTemplate)
{
    if (invoiceTemplate.style && invoiceTemplate.style->company)
        return *invoiceTemplate.style->company;
    return invoiceTemplate.name;
}

QString TemplateListModel::routeLabel(const InvoiceTemplate& invoiceTemplate)
{
    return BrandDesignRules::routeOf(invoiceTemplate) == BrandDesignRules::Route::pdfUpload
               ? Texts::pdfUploadRoute()
               : Texts::websiteScanRoute();
}

QColor TemplateListModel::accent(const InvoiceTemplate& invoiceTemplate)
{
    if (!invoiceTemplate.style || !invoiceTemplate.style->accent_hex)
        return {};
    QString text = invoiceTemplate.style->accent_hex->trimmed();
    if (text.startsWith(u'#'))
        text.remove(0, 1);
    // Exactly six digits pass: " #1A2b3C " is trimmed, loses its "#" and becomes a colour, while
    // "#abc" or "red", which QColor would take too, are refused. paint() then falls back to the
    // primary colour.
    static const QRegularExpression sixHex(u"^[0-9A-Fa-f]{6}$"_s);
    if (!sixHex.match(text).hasMatch())
        return {};
    return QColor(u"#"_s + text);
}

// Strictly more than the threshold: HTML of 200 characters does not count as AI-made, 201 does.
// The result decides the badge, its tooltip and whether a deletion is confirmed first.
bool TemplateListModel::isAIMade(const InvoiceTemplate& invoiceTemplate)
{
    if (!invoiceTemplate.style || !invoiceTemplate.style->custom_template_html)
        return false;
    const QString& html = *invoiceTemplate.style->custom_template_html;
    // Cheap first: fewer UTF-16 units than the threshold can never be more characters.
    return html.size() > aiMadeThreshold && graphemeCount(html) > aiMadeThreshold;
}

// --- Delegate

QRectF TemplateRowDelegate::deleteRect(const QRectF& row)
{
    // Painting, click test and pointer shape all ask here, so what reacts is what is drawn.
    const QRectF card = cardRect(row);
    // Text, icon 11, gap 4 and 6 of padding on either side. A text 40 wide gives 67; with the card
    // ending at 600 the rectangle runs from 527 to 594 and the text from 548 to 588, 12 short of
    // the card's edge.
    const qreal width = QFontMetricsF(deleteFont()).horizontalAdvance(Texts::remove()) + 11 + 4 + 12;
    return QRectF(card.right() - 12 - width + 6, card.center().y() - 13, width, 26);
}

// Sits 8 left of the delete action. Its width adds 30 to the text: 8 padding, 10 icon, 4 gap, 8
// padding, the same offsets paint() uses.
QRectF TemplateRowDelegate::badgeRect(const QRectF& row)
{
    const QRectF action = deleteRect(row);
    const qreal width = QFontMetricsF(badgeFont()).horizontalAdvance(Texts::aiLocked()) + 10 + 4 + 16;
    return QRectF(action.left() - 8 - width, action.center().y() - 10, width, 20);
}

void TemplateRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const
{
    // The view uses one painter for its rows, so pen, brush, font and hints set here must not leak
    // into the next row.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF row = option.rect;
    const QRectF card = cardRect(row);
    const QPainterPath shape = Painting::continuousRoundedRect(card, 10);
    painter->fillPath(shape, Theme::surface());
    const bool current = (option.state & QStyle::State_HasFocus) || (option.state & QStyle::State_Selected);
    painter->setPen(current ? QPen(Theme::primary(), 1.5) : QPen(Theme::divider(), 1));
    painter->drawPath(shape);

    const QColor accent = index.data(TemplateListModel::accentRole).value<QColor>();
    painter->setPen(Qt::NoPen);
    painter->setBrush(accent.isValid() ? accent : Theme::primary());
    painter->drawEllipse(QRectF(card.left() + 12, card.center().y() - 6, 12, 12));

    const QRectF action = deleteRect(row);
    const bool aiMade = index.data(TemplateListModel::aiMadeRole).toBool();
    // The text ends 12 before whatever comes first on the right, the badge or the delete action,
    // and starts after a margin, dot and gap of 12 each.
    const qreal textRight = (aiMade ? badgeRect(row).left() : action.left()) - 12;
    const qreal textLeft = card.left() + 12 + 12 + 12;
    const QFont nameFont = labelFont(13, QFont::DemiBold);
    const QFont routeFont = labelFont(9, QFont::Black, 1.2);
    const qreal nameHeight = QFontMetricsF(nameFont).height();
    const qreal routeHeight = QFontMetricsF(routeFont).height();
    // Centres the two lines as one block: heights of 16 and 11 with the gap of 2 make 29, so the
    // top lies 14.5 above the middle.
    const qreal top = card.center().y() - (nameHeight + 2 + routeHeight) / 2;
    painter->setFont(nameFont);
    painter->setPen(Theme::textPrimary());
    const QString name = QFontMetricsF(nameFont).elidedText(
        index.data(TemplateListModel::displayNameRole).toString(), Qt::ElideRight, textRight - textLeft);
    painter->drawText(QRectF(textLeft, top, textRight - textLeft, nameHeight),
                      Qt::AlignLeft | Qt::AlignVCenter, name);
    painter->setFont(routeFont);
    painter->setPen(Theme::textMuted());
    painter->drawText(QRectF(textLeft, top + nameHeight + 2, textRight - textLeft, routeHeight),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      index.data(TemplateListModel::routeLabelRole).toString());

    if (aiMade) {
        const QRectF badge = badgeRect(row);
        painter->setPen(Qt::NoPen);
        painter->setBrush(Theme::highlight());
        painter->drawPath(Painting::continuousRoundedRect(badge, badge.height() / 2));
        Symbols::paint(*painter, "lock.fill"_sym, QRectF(badge.left() + 8, badge.center().y() - 5, 10, 10),
                       Theme::textMuted());
        painter->setFont(badgeFont());
        painter->setPen(Theme::textMuted());
        painter->drawText(badge.adjusted(8 + 10 + 4, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          Texts::aiLocked());
    }

    Symbols::paint(*painter, "trash"_sym, QRectF(action.left() + 6, action.center().y() - 5.5, 11, 11),
                   Theme::danger());
    painter->setFont(deleteFont());
    painter->setPen(Theme::danger());
    painter->drawText(action.adjusted(6 + 11 + 4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      Texts::remove());
    painter->restore();
}

// The same for every row, as setUniformItemSizes() requires; fitRows multiplies the same height.
QSize TemplateRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return QSize(360, rowHeight + rowSpacing);
}

bool TemplateRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                    const QStyleOptionViewItem& option, const QModelIndex& index)
{
    // The mouse position and option.rect share the viewport's coordinates. Rows without a badge
    // must be ruled out first, as badgeRect() gives a rectangle for them as well.
    if (event->type() == QEvent::ToolTip && index.data(TemplateListModel::aiMadeRole).toBool() &&
        badgeRect(option.rect).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), Texts::aiLockedTooltip(BrandDesignRules::templateMaximum),
                           view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

bool TemplateRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                      const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && deleteRect(option.rect).contains(mouse->position())) {
            // A receiver may delete the template and so reset the model, so the index is not used
            // after this.
            emit deleteClicked(index);
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

// --- The list

TemplateManagementList::TemplateManagementList(AppStore& store, AuthStore& auth, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_auth(auth)
    , m_confirm([this](const InvoiceTemplate& invoiceTemplate) {
        QMessageBox question(QMessageBox::Question, Texts::confirmAIDelete(), Texts::confirmAIDelete(),
                             QMessageBox::Yes | QMessageBox::Cancel, this);
        question.setTextFormat(Qt::PlainText);
        question.setInformativeText(TemplateListModel::displayName(invoiceTemplate) + u"\n"_s +
                                    Texts::confirmAIDeleteBody());
        // Cancel as default makes a hasty Return keep the template, and any answer but Yes counts
        // as no.
        question.setDefaultButton(QMessageBox::Cancel);
        return question.exec() == QMessageBox::Yes;
    })
    , m_notice(new QLabel(Texts::limitNoticeStart() + QString::number(BrandDesignRules::templateMaximum) +
                              Texts::limitNoticeEnd(),
                          this))
    , m_view(new QListView(this))
    , m_model(new TemplateListModel(store.account(), this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    m_notice->setTextFormat(Qt::PlainText);
    m_notice->setWordWrap(true);
    m_notice->setAlignment(Qt::AlignCenter);
    applyTextStyle(m_notice, Theme::systemFont(12), Theme::textMuted);
    column->addWidget(m_notice, 0, Qt::AlignHCenter);

    // setItemDelegate() does not take ownership, so the view is made the parent.
    auto* delegate = new TemplateRowDelegate(m_view);
    m_view->setModel(m_model);
    m_view->setItemDelegate(delegate);
    m_view->setAccessibleName(Texts::templatesList());
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setUniformItemSizes(true);
    // Without tracking, moves arrive only while a button is held, and eventFilter() could not
    // switch the pointer on hover.
    m_view->setMouseTracking(true);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // fitRows keeps the view as tall as its rows, so there is nothing to scroll.
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setMinimumWidth(360);
    m_view->viewport()->setAutoFillBackground(false);
    m_view->setAutoFillBackground(false);
    // Keys arrive at the view and mouse moves at its viewport, so both are filtered.
    m_view->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
    column->addWidget(m_view, 1, Qt::AlignHCenter);
    followAppearance(m_view);

    connect(delegate, &TemplateRowDelegate::deleteClicked, this,
            [this](const QModelIndex& index) { deleteTemplate(m_model->templateAt(index.row())); });
    const auto fitRows = [this] {
        m_view->setFixedHeight(m_model->rowCount() *
                               (TemplateRowDelegate::rowHeight + TemplateRowDelegate::rowSpacing));
    };
    connect(m_model, &QAbstractItemModel::modelReset, this, fitRows);
    // Later resets set the height by themselves; the rows already there need this first call. With
    // no rows the height is 0.
    fitRows();
}

void TemplateManagementList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Centred at most 520 (the notice) and 640 (the rows) wide.
    const int noticeWidth = std::min(520, width());
    m_notice->setFixedWidth(noticeWidth);
    // Word wrap makes the notice's height depend on its width, so it is worked out anew for the
    // width just set.
    m_notice->setFixedHeight(m_notice->heightForWidth(noticeWidth));
    m_view->setFixedWidth(std::max(m_view->minimumWidth(), std::min(640, width())));
}

// Both the delete action and the keys end here. A template that is not AI-made goes without a
// question; for the others a declined question leaves the store untouched.
void TemplateManagementList::deleteTemplate(const InvoiceTemplate& invoiceTemplate)
{
    // The limit must never lock the user out: AI-made templates go too, once confirmed.
    if (TemplateListModel::isAIMade(invoiceTemplate) && !m_confirm(invoiceTemplate))
        return;
    m_store.invoices().deleteInvoiceTemplate(invoiceTemplate, m_auth);
}

bool TemplateManagementList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::MouseMove) {
        // The pointing hand over a delete action only.
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        const QModelIndex index = m_view->indexAt(at);
        const bool overDelete =
            index.isValid() && TemplateRowDelegate::deleteRect(m_view->visualRect(index)).contains(at);
        if (overDelete)
            m_view->viewport()->setCursor(Qt::PointingHandCursor);
        else
            m_view->viewport()->unsetCursor();
    }
    if (watched == m_view && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QModelIndex current = m_view->currentIndex();
        if ((key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace) && current.isValid()) {
            deleteTemplate(m_model->templateAt(current.row()));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

#include "moc_TemplateManagementList.cpp"
