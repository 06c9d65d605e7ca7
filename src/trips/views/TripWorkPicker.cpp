/*
 * Shows the booked project or task as a button and lets the user pick another from a searchable
 * popup. openPopup builds the popup anew each time: it fills a WorkOptionModel from the store,
 * WorkOptionDelegate paints the rows, and ArrowsToList lets the keyboard move through the list
 * while the search field keeps the focus. A click, an activated row or Return ends in the same
 * lambda, which closes the popup and emits picked. The shown choice does not change by that; it
 * changes when setChoice is called.
 */
#include "trips/views/TripWorkPicker.h"

#include "platform/icons/Symbols.h"
#include "store/AppStore.h"
#include "text/Loc.h"
#include "text/TripTexts.h"
#include "ui/Painting.h"
#include "ui/QELTextFieldStyle.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"
#include "ui/ThemedText.h"

#include <QAbstractListModel>
#include <QCoreApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace SymbolLiterals;

// The choices of the popup, narrowed by the search text.
class WorkOptionModel : public QAbstractListModel
{
public:
    // m_shown copies the member m_all, not the parameter, which has been moved from by then. This
    // works because m_all is declared before m_shown, so keep that order.
    WorkOptionModel(QList<TripWork::WorkOption> all, std::optional<QString> projectId,
                    std::optional<QString> taskId, QObject* parent)
        : QAbstractListModel(parent)
        , m_all(std::move(all))
        , m_shown(m_all)
        , m_projectId(std::move(projectId))
        , m_taskId(std::move(taskId))
    {}

    // Filters from the full list and not from the rows now shown, so deleting letters brings
    // choices back. The reset makes the view drop its current row, and the caller has to set one
    // again.
    void setQuery(const QString& query)
    {
        beginResetModel();
        m_shown = TripWork::filter(m_all, query);
        endResetModel();
    }

    // The row must be in range, and the reference holds until the next setQuery replaces the shown
    // list.
    const TripWork::WorkOption& option(int row) const { return m_shown.at(row); }
    bool isCurrent(int row) const
    {
        // Both ids have to match, and two absent ids count as equal. With a project and no task
        // chosen, a task row of that project is therefore not current, while the row with that
        // project and no task is.
        return m_shown.at(row).projectId == m_projectId && m_shown.at(row).taskId == m_taskId;
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A flat list: rows have no children.
        return parent.isValid() ? 0 : int(m_shown.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid())
            return {};
        const TripWork::WorkOption& o = m_shown.at(index.row());
        // The delegate draws from the option itself; this joined text, such as "title, project",
        // is what accessibility tools get.
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return o.projectName.isEmpty() ? o.title : o.title + u", "_s + o.projectName;
        return {};
    }

private:
    QList<TripWork::WorkOption> m_all;
    QList<TripWork::WorkOption> m_shown;
    std::optional<QString> m_projectId;
    std::optional<QString> m_taskId;
};

namespace {

// A choice: its title over the project's name, a check mark on the current one.
class WorkOptionDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        // The cast is unchecked, so the view must hold a WorkOptionModel directly; a proxy model
        // in between would break it here and in paint. Rows without a project name need one line
        // and are lower.
        const auto* model = static_cast<const WorkOptionModel*>(index.model());
        return QSize(340, model->option(index.row()).projectName.isEmpty() ? 32 : 46);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& style, const QModelIndex& index) const override
    {
        const auto* model = static_cast<const WorkOptionModel*>(index.model());
        const TripWork::WorkOption& o = model->option(index.row());
        // The emphasis swaps with the kind of row: a task has a strong title over a muted project
        // name and is indented by 18 instead of 6, while a row without a task has a muted title
        // over a strong project name.
        const bool task = o.taskId.has_value();
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (style.state & (QStyle::State_Selected | QStyle::State_MouseOver))
            painter->fillPath(Painting::continuousRoundedRect(QRectF(style.rect).adjusted(2, 1, -2, -1), 7),
                              Theme::surfaceWarm());
        // The 30 points kept free on the right hold the check mark, which starts 22 before the
        // row's right edge and is 12 wide, so a long title is cut before it.
        QRectF text = QRectF(style.rect).adjusted(task ? 18 : 6, 7, -30, -7);
        painter->setFont(Theme::systemFont(13, task ? QFont::DemiBold : QFont::Normal));
        painter->setPen(task ? Theme::textPrimary() : Theme::textMuted());
        const QFontMetricsF titleMetrics(painter->font());
        painter->drawText(text, Qt::AlignLeft | Qt::AlignTop,
                          titleMetrics.elidedText(o.title, Qt::ElideRight, text.width()));
        if (!o.projectName.isEmpty()) {
            painter->setFont(Theme::systemFont(11, task ? QFont::Normal : QFont::DemiBold));
            painter->setPen(task ? Theme::textMuted() : Theme::textPrimary());
            const QFontMetricsF nameMetrics(painter->font());
            painter->drawText(text.adjusted(0, titleMetrics.height() + 1, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                              nameMetrics.elidedText(o.projectName, Qt::ElideRight, text.width()));
        }
        if (model->isCurrent(index.row())) {
            const int size = 12;
            painter->drawPixmap(QPointF(style.rect.right() - 22, style.rect.center().y() - size / 2.0),
                                Symbols::pixmap("checkmark"_sym, size, Theme::primary(),
                                                painter->device()->devicePixelRatioF()));
        }
        painter->restore();
    }
};

// Up and Down in the search field move through the list.
class ArrowsToList : public QObject
{
public:
    ArrowsToList(QListView* list, QObject* parent) : QObject(parent), m_list(list) {}

    // Passes the key press on to the list, which need not have the focus for it. Returning true
    // keeps the search field from handling the same key; other events go to the field as usual.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Up && key != Qt::Key_Down)
            return false;
        QCoreApplication::sendEvent(m_list, event);
        return true;
    }

private:
    QListView* m_list;
};

} // namespace

// Ends with an empty choice so that the accessible name is set before an owner calls setChoice.
TripWorkPicker::TripWorkPicker(AppStore& store, QWidget* parent) : QAbstractButton(parent), m_store(store)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractButton::clicked, this, &TripWorkPicker::openPopup);
    followAppearance(this);
    setChoice(std::nullopt, std::nullopt);
}

QString TripWorkPicker::choiceText() const
{
    // Looked up on each call and not cached, so a repaint shows the store's present names in the
    // present language.
    return m_store.travel().tripWorkText(m_projectId, m_taskId, Loc::currentCode());
}

void TripWorkPicker::setChoice(const std::optional<QString>& projectId, const std::optional<QString>& taskId)
{
    m_projectId = projectId;
    m_taskId = taskId;
    setAccessibleName(tripText(u"tripWork"_s, Loc::currentCode()) + u": "_s + choiceText());
    // The size hint depends on the choice's text, so the layout has to ask for it again.
    updateGeometry();
    update();
}

void TripWorkPicker::setLocked(bool locked)
{
    m_locked = locked;
    // Disabling stops clicks and keys; openPopup checks the lock as well because it can be called
    // directly.
    setEnabled(!locked);
    setCursor(locked ? Qt::ArrowCursor : Qt::PointingHandCursor);
    update();
}

QSize TripWorkPicker::sizeHint() const
{
    const QFontMetrics metrics(Theme::systemFont(13, QFont::DemiBold));
    const int text = metrics.horizontalAdvance(choiceText());
    if (m_locked)
        return {text + 2, metrics.height() + 2};
    // The additions come to 72, while paintEvent takes 32 before the text and 28 after it. A text
    // 100 wide thus asks for 172 and is given 112, so rounding does not cut it.
    return {text + 10 + 16 + 8 + 8 + 10 + 10 + 10, metrics.height() + 14};
}

void TripWorkPicker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = Theme::systemFont(13, QFont::DemiBold);
    painter.setFont(font);
    const QFontMetricsF metrics(font);
    // Locked text starts at the very left edge, without box or icons, which is why sizeHint adds
    // just 2 points for it.
    if (m_locked) {
        painter.setPen(Theme::textPrimary());
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(choiceText(), Qt::ElideRight, width()));
        return;
    }
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = Painting::continuousRoundedRect(box, 9);
    painter.fillPath(shape, Theme::surfaceWarm());
    painter.setPen(QPen(hasFocus() ? Theme::primary() : Theme::divider(), 1));
    painter.drawPath(shape);
    const qreal dpr = devicePixelRatioF();
    painter.drawPixmap(QPointF(10, (height() - 14) / 2.0),
                       Symbols::pixmap("folder"_sym, 14, Theme::textMuted(), dpr));
    painter.drawPixmap(QPointF(width() - 10 - 10, (height() - 10) / 2.0),
                       Symbols::pixmap("chevron.right"_sym, 10, Theme::textMuted(), dpr));
    painter.setPen(Theme::textPrimary());
    const QRectF text(10 + 14 + 8, 0, width() - (10 + 14 + 8) - (8 + 10 + 10), height());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(choiceText(), Qt::ElideRight, text.width()));
}

QLineEdit* TripWorkPicker::searchField() const
{
    // Found by type, so the popup must keep a single line edit and a single list view.
    return m_popup ? m_popup->findChild<QLineEdit*>() : nullptr;
}

QListView* TripWorkPicker::list() const
{
    return m_popup ? m_popup->findChild<QListView*>() : nullptr;
}

void TripWorkPicker::openPopup()
{
    if (m_locked)
        return;
    if (m_popup)
        m_popup->close();
    const QString lang = Loc::currentCode();
    auto* popup = new QFrame(this, Qt::Popup);
    // Closing deletes the popup along with its model, filter and widgets, which are its children
    // or theirs. m_popup is a QPointer and turns null at the deletion.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setAccessibleName(tripText(u"tripPickWork"_s, lang));
    popup->setAutoFillBackground(true);
    QPalette palette = popup->palette();
    palette.setColor(QPalette::Window, Theme::surface());
    popup->setPalette(palette);
    popup->setFixedWidth(380);
    auto* column = new QVBoxLayout(popup);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    auto* heading = new QLabel(tripText(u"tripPickWork"_s, lang));
    heading->setTextFormat(Qt::PlainText);
    applyTextStyle(heading, Theme::systemFont(13, QFont::Black), Theme::textPrimary);
    column->addWidget(heading);
    auto* search = new QLineEdit;
    search->setPlaceholderText(tripText(u"searchPlaceholder"_s, lang));
    search->setAccessibleName(tripText(u"searchPlaceholder"_s, lang));
    QELTextFieldStyle::apply(search);
    column->addWidget(search);
    // The options are read once per opening. The popup is made the model's parent because a view
    // does not own its model.
    auto* model = new WorkOptionModel(m_store.travel().tripWorkOptions(lang), m_projectId, m_taskId, popup);
    auto* view = new QListView;
    view->setModel(model);
    view->setItemDelegate(new WorkOptionDelegate(view));
    view->setFixedHeight(320);
    view->setFrameShape(QFrame::NoFrame);
    view->setMouseTracking(true);
    view->setAccessibleName(tripText(u"tripWork"_s, lang));
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* none = new QLabel(tripText(u"noTasksMatch"_s, lang));
    none->setTextFormat(Qt::PlainText);
    none->setAlignment(Qt::AlignCenter);
    none->setContentsMargins(0, 16, 0, 16);
    applyTextStyle(none, Theme::systemFont(12), Theme::textMuted);
    none->hide();
    column->addWidget(view);
    column->addWidget(none);
    column->addStretch();

    const auto pick = [this, popup, model](const QModelIndex& index) {
        if (!index.isValid())
            return;
        // Copies the option, since the model goes away with the popup. The popup is closed before
        // picked is emitted, so receivers run with it already closing.
        const TripWork::WorkOption option = model->option(index.row());
        popup->close();
        emit picked(option);
    };
    connect(view, &QListView::activated, popup, pick);
    connect(view, &QListView::clicked, popup, pick);
    // The order matters: the query resets the model, the row count then chooses between list and
    // message, and the first match is made current last. With no match index(0) is invalid, and
    // Return does nothing because pick ignores it.
    connect(search, &QLineEdit::textChanged, popup, [model, view, none](const QString& text) {
        model->setQuery(text);
        none->setVisible(model->rowCount() == 0);
        view->setVisible(model->rowCount() > 0);
        view->setCurrentIndex(model->index(0));
    });
    connect(search, &QLineEdit::returnPressed, popup, [view, pick] { pick(view->currentIndex()); });
    search->installEventFilter(new ArrowsToList(view, search));
    view->setCurrentIndex(model->index(0));
    m_popup = popup;
    popup->adjustSize();
    // Opens 4 points below the button's lower edge.
    popup->move(mapToGlobal(QPoint(0, height() + 4)));
    popup->show();
    search->setFocus(Qt::PopupFocusReason);
}

#include "moc_TripWorkPicker.cpp"
