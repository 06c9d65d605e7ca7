/*
 * Provides the card shared by the finder's panels: header, result list, painting and keyboard
 * handling. A subclass builds its content with layOutUnderHeader() and makeResultList(), and
 * open() then hands the panel to the overlay. On showing, an event filter is put on the child
 * controls that can take the focus, so they must exist by then. It turns the arrow keys and Return
 * into calls to the subclass's moveHighlight(), returnRow() and run(). Clicks and Return pass the
 * same range check before run().
 */
#include "shell/views/FinderPanel.h"

#include "shell/views/FinderOverlay.h"
#include "ui/Painting.h"
#include "ui/PointerCursor.h"
#include "ui/RowList.h"
#include "ui/SymbolView.h"
#include "ui/ThemeFollower.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The list's rows sit `margin` points below its top and above its bottom.
class MarginListView : public QListView
{
public:
    // setViewportMargins() is protected in Qt, so it takes a subclass to call it.
    MarginListView(int margin, QWidget* parent) : QListView(parent)
    {
        setViewportMargins(0, margin, 0, margin);
    }
};

} // namespace

FinderPanel::FinderPanel(Kind kind, ThemeColor headerGround, ThemeColor listGround, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_headerGround(headerGround), m_listGround(listGround)
{
    setFixedSize(width, height);
    setAttribute(Qt::WA_DeleteOnClose);
    // An explicit hide() also keeps the panel from appearing together with its parent, so it stays
    // out of sight until the overlay shows it.
    hide();
    followAppearance(this);
}

void FinderPanel::open()
{
    FinderOverlay::present(parentWidget(), this);
}

void FinderPanel::dismiss()
{
    // The parent is the overlay once the panel has been placed in one, and the overlay then emits
    // closed() for the panel. Otherwise the panel emits it itself, and close() deletes it through
    // WA_DeleteOnClose.
    if (auto* overlay = qobject_cast<FinderOverlay*>(parentWidget())) {
        overlay->dismiss();
        return;
    }
    emit closed();
    close();
}

void FinderPanel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The search goes through all levels, so it also finds the query field inside the header.
    // Installing the filter again on a later show does not make it run twice.
    for (QWidget* child : findChildren<QWidget*>()) {
        if (child->focusPolicy() != Qt::NoFocus)
            child->installEventFilter(this);
    }
    // The field is also the timer's context object, so nothing is called if it is destroyed within
    // the 50 ms.
    if (m_queryField)
        QTimer::singleShot(50, m_queryField,
                           [field = m_queryField] { field->setFocus(Qt::PopupFocusReason); });
}

bool FinderPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            const std::optional<int> row = moveHighlight(key->key() == Qt::Key_Up ? -1 : 1);
            if (row && m_resultList)
                m_resultList->scrollTo(m_resultList->model()->index(*row, 0));
            // Consuming the key keeps the focused control from acting on it too, as the list would
            // by moving its own current row.
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            runIfListed(returnRow(watched == m_queryField));
            return true;
        }
    }
    // Qt sends this event before it tries shortcuts; accepting it makes the key arrive as an
    // ordinary key press. Shift is not among the tested modifiers, so a capital letter counts as
    // plain typing.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            event->accept();
    }
    return QWidget::eventFilter(watched, event);
}

void FinderPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen 1 wide is centred on its path, so the half-point inset keeps the whole outline inside
    // the widget: across, the path runs from 0.5 to 579.5.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = Painting::roundedRect(card, cornerRadius);
    painter.save();
    // The clip cuts the square corners of the fills to the card's rounding. It is lifted before
    // the outline is drawn, or the outer half of that line would be lost.
    painter.setClipPath(shape);
    painter.fillRect(rect(), m_listGround());
    if (m_header) {
        // One past the header's last row. For a header 44 high this is 44: the band fills rows 0
        // to 43, and the divider lies on row 43.
        const int bottom = m_header->geometry().bottom() + 1;
        painter.fillRect(QRect(0, 0, width, bottom), m_headerGround());
        painter.fillRect(QRect(0, bottom - 1, width, 1), Theme::divider());
    }
    painter.restore();
    painter.setPen(QPen(Theme::divider(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}

// Installs the panel's layout, so it is meant to be called once. It also registers the header for
// paintEvent() and the field for showEvent() and the Return key.
QVBoxLayout* FinderPanel::layOutUnderHeader(SymbolName symbol, const ThemeColor& tint, QLineEdit* query,
                                            QWidget* trailing, const QMargins& margins)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(margins);
    row->setSpacing(10);
    row->addWidget(new SymbolView(symbol, 15, tint, header));
    row->addWidget(query, 1);
    row->addWidget(trailing);
    column->addWidget(header);
    setHeader(header);
    setQueryField(query);
    return column;
}

QLineEdit* FinderPanel::makeQueryField(const QString& placeholder, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setFrame(false);
    field->setFont(Theme::systemFont(15));
    field->setPlaceholderText(placeholder);
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    followAppearance(field, [field] {
        QPalette colours = field->palette();
        // A transparent base lets the header colour painted by the panel show through the field.
        colours.setColor(QPalette::Base, Qt::transparent);
        colours.setColor(QPalette::Text, Theme::textPrimary());
        colours.setColor(QPalette::PlaceholderText, Theme::textFaint());
        field->setPalette(colours);
    });
    return field;
}

// No row, no list or a row outside the model means nothing runs. With an empty list even row 0
// fails, since 0 < 0 is false.
void FinderPanel::runIfListed(std::optional<int> row)
{
    if (row && m_resultList && *row >= 0 && *row < m_resultList->model()->rowCount())
        run(*row);
}

QListView* FinderPanel::makeResultList(int margin, QAbstractItemModel* results)
{
    auto* view = new MarginListView(margin, this);
    setUpRowList(view);
    view->setMouseTracking(true);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    pointerCursor(view->viewport());
    view->setModel(results);
    // Scrolling and running rows go through this pointer; until it is set, Return has no effect.
    m_resultList = view;
    connect(view, &QListView::clicked, this, [this](const QModelIndex& index) { runIfListed(index.row()); });
    return view;
}

#include "moc_FinderPanel.cpp"
