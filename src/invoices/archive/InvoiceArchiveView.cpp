/*
 * Shows the invoice archive: filter chips with counts and a refresh button above either the list
 * of cards or an empty message. A chip sets the model's filter; the model's invoicesChanged then
 * updates the counts and picks the page. The cards are only painted, so an event filter on the
 * list and its viewport turns clicks, context menu requests and keys into calls on m_actions. The
 * list lets go of the model when the program hides the view and takes it back when the view is
 * shown.
 */
#include "invoices/archive/InvoiceArchiveView.h"

#include "invoices/archive/ArchiveWords.h"
#include "invoices/archive/InvoiceArchiveDelegate.h"
#include "invoices/archive/InvoiceArchiveModel.h"
#include "invoices/archive/InvoiceRowActions.h"
#include "platform/icons/Symbols.h"
#include "store/AppStore.h"
#include "ui/ButtonStyles.h"
#include "ui/Painting.h"
#include "ui/PointerCursor.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"
#include "ui/ThemedText.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace SymbolLiterals;
using ArchiveWords::text;

namespace {

// A capsule with its label and, beside it, a count in a small badge.
class FilterChip : public QAbstractButton
{
public:
    // Being checkable only gives the chip its two looks; the button group it is added to keeps one
    // chip checked at a time.
    explicit FilterChip(const QString& label, QWidget* parent = nullptr) : QAbstractButton(parent)
    {
        setText(label);
        setCheckable(true);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(label);
        pointerCursor(this);
        followAppearance(this);
    }

    void setCount(int count)
    {
        m_count = count;
        setAccessibleDescription(QString::number(count));
        // The badge grows with its digits, so the layout must ask for the size again.
        updateGeometry();
        update();
    }

    QSize sizeHint() const override
    {
        const QFontMetricsF label(labelFont());
        const QFontMetricsF badge(badgeFont());
        // paintEvent places the label and badge with the same 14 and 6 pixels, so they must change
        // together. A label 50 wide with a badge of 18 gives 14 + 50 + 6 + 18 + 10 = 98.
        return QSizeF(14 + label.horizontalAdvance(text()) + 6 + badgeWidth(badge) + 10, 30).toSize();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QPainterPath shape = Painting::continuousRoundedRect(capsule, capsule.height() / 2);
        const bool selected = isChecked();
        if (selected) {
            QLinearGradient gradient(capsule.topLeft(), capsule.bottomLeft());
            gradient.setColorAt(0, Theme::primary());
            gradient.setColorAt(1, Theme::primaryDeep());
            painter.fillPath(shape, gradient);
        } else {
            painter.fillPath(shape, Theme::surfaceWarm());
            painter.setPen(QPen(Theme::divider(), 1));
            painter.drawPath(shape);
        }
        if (hasFocus()) {
            painter.setPen(QPen(selected ? Theme::primaryDeep() : Theme::primary(), 2));
            painter.drawPath(shape);
        }
        const QColor ink = selected ? QColor(Qt::white) : Theme::textPrimary();
        const QFontMetricsF labelMetrics(labelFont());
        const QRectF label(14, 0, labelMetrics.horizontalAdvance(text()), height());
        painter.setPen(ink);
        painter.setFont(labelFont());
        painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft, text());

        const QFontMetricsF badgeMetrics(badgeFont());
        const QRectF badge(label.right() + 6, (height() - 18) / 2.0, badgeWidth(badgeMetrics), 18);
        QColor badgeGround = selected ? QColor(255, 255, 255, 64) : Theme::highlight();
        painter.fillPath(Painting::continuousRoundedRect(badge, 9), badgeGround);
        painter.setFont(badgeFont());
        painter.drawText(badge, Qt::AlignCenter, QString::number(m_count));
    }

private:
    static QFont labelFont() { return Theme::systemFont(12, QFont::DemiBold); }
    static QFont badgeFont() { return Theme::systemFont(10, QFont::Bold); }
    qreal badgeWidth(const QFontMetricsF& metrics) const
    {
        // At least as wide as the badge is high, so a single digit sits in a circle: digits 6 wide
        // give 16, raised to 18; digits 24 wide give 34.
        return std::max<qreal>(18, metrics.horizontalAdvance(QString::number(m_count)) + 10);
    }

    int m_count = 0;
};

QWidget* emptyState()
{
    auto* empty = new QWidget;
    auto* column = new QVBoxLayout(empty);
    column->addStretch(1);
    auto* symbol = new QLabel;
    symbol->setAlignment(Qt::AlignCenter);
    followAppearance(symbol, [symbol] {
        // The pixmap has its colour drawn in, so a change of appearance needs a new one.
        symbol->setPixmap(Symbols::pixmap("tray"_sym, 44, Theme::textFaint(), symbol->devicePixelRatioF()));
    });
    column->addWidget(symbol);
    auto* title = new QLabel(text(u"archiveEmptyTitle"_s));
    title->setAlignment(Qt::AlignCenter);
    applyTextStyle(title, Theme::systemFont(16, QFont::Bold), Theme::textPrimary);
    column->addWidget(title);
    auto* message = new QLabel(text(u"archiveEmptyText"_s));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    applyTextStyle(message, Theme::systemFont(12), Theme::textMuted);
    column->addWidget(message);
    column->addStretch(1);
    empty->setAccessibleName(title->text());
    return empty;
}

} // namespace

// m_actions is given *m_model, so the class must declare m_model before it: members are
// initialised in the order of their declaration. The list and the stack start without a parent and
// get one when they are added below.
InvoiceArchiveView::InvoiceArchiveView(AppStore& store, AuthStore& auth, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_auth(auth)
    , m_model(new InvoiceArchiveModel(store, this))
    , m_actions(new InvoiceRowActions(store, auth, *m_model, this))
    , m_chips(new QButtonGroup(this))
    , m_list(new QListView)
    , m_content(new QStackedWidget)
{
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(addChip(u"archiveAll"_s, std::nullopt));
    header->addWidget(addChip(u"archiveDrafts"_s, InvoiceStatus::draft));
    header->addWidget(addChip(u"archiveSent"_s, InvoiceStatus::sent));
    header->addWidget(addChip(u"archivePaid"_s, InvoiceStatus::paid));
    header->addWidget(addChip(u"archiveVoid"_s, InvoiceStatus::voided));
    // Relies on the chip for all invoices being added first. setChecked does not emit clicked, so
    // no filter is set here, which fits a model that starts without one.
    m_chips->buttons().first()->setChecked(true);
    header->addStretch(1);
    auto* refresh = new QPushButton;
    refresh->setToolTip(text(u"archiveRefresh"_s));
    refresh->setAccessibleName(text(u"archiveRefresh"_s));
    GhostButtonStyle::apply(refresh);
    followAppearance(
        refresh, [refresh] { refresh->setIcon(Symbols::icon("arrow.clockwise"_sym, Theme::textPrimary())); });
    connect(refresh, &QPushButton::clicked, this, [this] { m_store.account().loadInvoices(m_auth); });
    header->addWidget(refresh);

    m_list->setModel(m_model);
    // A view does not take ownership of its delegate, so the list is made its parent.
    m_list->setItemDelegate(new InvoiceArchiveDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    // Holds because the delegate gives its rows one fixed height; the list can then skip measuring
    // them one by one.
    m_list->setUniformItemSizes(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setMouseTracking(true);
    m_list->setAccessibleName(text(u"archiveAll"_s));
    // Mouse and context menu events arrive at the viewport, keys at the list itself, so both are
    // watched.
    m_list->viewport()->installEventFilter(this);
    m_list->installEventFilter(this);
    followAppearance(m_list, [this] {
        m_list->setStyleSheet(
            u"QListView { background: %1; border: none; }"_s.arg(Theme::background().name()));
    });

    // The order matters: showRows and showsEmptyState take page 0 for the list and page 1 for the
    // message.
    m_content->addWidget(m_list);
    m_content->addWidget(emptyState());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addLayout(header);
    column->addWidget(m_content, 1);
    setAutoFillBackground(true);
    followAppearance(this, [this] {
        QPalette shown = palette();
        shown.setColor(QPalette::Window, Theme::background());
        setPalette(shown);
    });

    connect(m_model, &InvoiceArchiveModel::invoicesChanged, this, [this] {
        updateChips();
        showRows();
    });
    // The model filled itself in its constructor, before the connection above existed, so the
    // first counts and page are set by hand.
    updateChips();
    showRows();
}

QAbstractButton* InvoiceArchiveView::addChip(const QString& key, std::optional<InvoiceStatus> status)
{
    auto* chip = new FilterChip(text(key));
    m_chips->addButton(chip);
    connect(chip, &QAbstractButton::clicked, this, [this, status] { m_model->setFilter(status); });
    // -1 stands for no status: updateChips reads a negative number as all invoices.
    chip->setProperty("status", status ? int(*status) : -1);
    return chip;
}

void InvoiceArchiveView::updateChips()
{
    for (QAbstractButton* button : m_chips->buttons()) {
        const int status = button->property("status").toInt();
        // The cast holds only while the buttons in m_chips are FilterChips, as addChip makes them.
        static_cast<FilterChip*>(button)->setCount(
            m_model->count(status < 0 ? std::nullopt : std::optional(InvoiceStatus(status))));
    }
}

void InvoiceArchiveView::showRows()
{
    // Asks the model, not the list, so the page is also right while the list is detached.
    m_content->setCurrentIndex(m_model->rowCount() == 0 ? 1 : 0);
}

bool InvoiceArchiveView::showsEmptyState() const
{
    return m_content->currentIndex() == 1;
}

void InvoiceArchiveView::openActionMenu(int row, const QPoint& globalPosition)
{
    m_actions->actionMenu(m_model->invoiceAt(row))->popup(globalPosition);
}

void InvoiceArchiveView::openContextMenu(int row, const QPoint& globalPosition)
{
    m_actions->contextMenu(m_model->invoiceAt(row))->popup(globalPosition);
}

void InvoiceArchiveView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Takes back the model that hideEvent removed. The list returns without its selection, as
    // setting a model gives it a new selection model.
    if (m_list->model() != m_model)
        m_list->setModel(m_model);
}

void InvoiceArchiveView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, such as minimising, and leaves the list as
    // it is. Otherwise the list lets go of the model and has no resets to handle while hidden; the
    // model itself goes on following the store.
    if (!event->spontaneous())
        m_list->setModel(nullptr);
}

bool InvoiceArchiveView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = m_list->indexAt(mouse->position().toPoint());
        if (index.isValid() && mouse->button() == Qt::LeftButton) {
            const QRect row = m_list->visualRect(index);
            const QPoint at = mouse->position().toPoint();
            // The delegate works out the buttons from the row's rectangle, and visualRect gives
            // that same rectangle in viewport coordinates, so the test meets the buttons where
            // they are seen.
            if (InvoiceArchiveDelegate::menuButtonRect(row).contains(at)) {
                openActionMenu(index.row(), m_list->viewport()->mapToGlobal(at));
                return true;
            }
            if (InvoiceArchiveDelegate::downloadButtonRect(row).contains(at)) {
                const Invoice& invoice = m_model->invoiceAt(index.row());
                // Without a PDF nothing is downloaded, but the click still ends here.
                if (invoice.pdf_path)
                    m_actions->download(invoice);
                return true;
            }
        }
    }
    if (watched == m_list->viewport() && event->type() == QEvent::ContextMenu) {
        auto* menu = static_cast<QContextMenuEvent*>(event);
        const QModelIndex index = m_list->indexAt(menu->pos());
        if (index.isValid()) {
            m_list->setCurrentIndex(index);
            openContextMenu(index.row(), menu->globalPos());
        }
        // Taken beside the rows too, where no menu opens.
        return true;
    }
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const QModelIndex index = m_list->currentIndex();
        if (index.isValid() &&
            (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space || key == Qt::Key_Menu)) {
            // A key has no mouse position, so the menu opens at the middle of the row. Returning
            // true keeps the key from the list's own handling.
            openContextMenu(index.row(), m_list->viewport()->mapToGlobal(m_list->visualRect(index).center()));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

#include "moc_InvoiceArchiveView.cpp"
