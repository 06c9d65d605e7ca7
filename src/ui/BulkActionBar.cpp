/*
 * Turns a set of selected task ids into a row of actions and reports the chosen one as a signal.
 * The selection changes in one place, setSelectedTaskIds(), which also refreshes the count and
 * shows or hides the bar. The buttons and the Move menu read the selection at the moment they are
 * used, so they need no update when it changes. Actions that end the selection emit their request
 * first and then clear it.
 */
#include "BulkActionBar.h"

#include "MenuText.h"
#include "Painting.h"
#include "PointerCursor.h"
#include "Theme.h"
#include "ThemeFollower.h"
#include "platform/icons/Symbols.h"
#include "text/BoardTexts.h"
#include "text/Loc.h"
#include "text/TextFill.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>

#include <cmath>

using namespace SymbolLiterals;

namespace {

constexpr qreal bulkActionBarShadowRadius = 14;
constexpr QPointF bulkActionBarShadowOffset{0, 4};
// Space between the widget's edge and the painted bar, at the sides and below; there is none
// above. The layout adds the inner space to it, so content starts 18 + 14 = 32 from the left and
// 10 from the top, and ends 14 + 10 = 24 above the bottom.
constexpr int outerSide = 18;
constexpr int outerBottom = 14;
constexpr int innerSide = 14;
constexpr int innerVertical = 10;
constexpr qreal bulkActionBarSymbolSize = 14;
constexpr qreal symbolGap = 5;

QFont titleFont()
{
    return Theme::systemFont(13);
}

// A borderless button on the bar: a white symbol, then an optional white title.
class BarButton : public QAbstractButton
{
public:
    BarButton(SymbolName symbol, const QString& title, QWidget* parent = nullptr)
        : QAbstractButton(parent), m_symbol(symbol)
    {
        setText(title);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        pointerCursor(this);
    }

    QSize sizeHint() const override
    {
        // The 8 in the width is 4 on either side, matching `left` in paintEvent(). A title 40 wide
        // gives 14 + 5 + 40 + 8 = 67; without a title the button is 22 wide.
        const qreal titleWidth =
            text().isEmpty() ? 0 : symbolGap + QFontMetricsF(titleFont()).horizontalAdvance(text());
        const qreal height = std::max(QFontMetricsF(titleFont()).height(), bulkActionBarSymbolSize) + 6;
        return QSize(int(std::ceil(bulkActionBarSymbolSize + titleWidth + 8)), int(std::ceil(height)));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isDown()) {
            painter.setOpacity(0.7);
        }
        // The window carries this attribute once focus has moved by keyboard, so a mouse click
        // alone draws no ring.
        if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
            painter.setPen(QPen(QColor(255, 255, 255, 160), 1.5));
            painter.drawPath(Painting::continuousRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6));
        }
        const qreal left = 4;
        Symbols::paint(painter, m_symbol,
                       QRectF(left, (height() - bulkActionBarSymbolSize) / 2, bulkActionBarSymbolSize,
                              bulkActionBarSymbolSize),
                       Qt::white);
        if (!text().isEmpty()) {
            painter.setFont(titleFont());
            painter.setPen(Qt::white);
            // This rectangle runs past the button's right edge; the title fits because sizeHint()
            // measured it in the same font.
            painter.drawText(QRectF(left + bulkActionBarSymbolSize + symbolGap, 0, width(), height()),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
        }
    }

private:
    SymbolName m_symbol;
};

// The thin white line between the count and the buttons.
class BarDivider : public QWidget
{
public:
    BarDivider() { setFixedSize(1, 18); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(255, 255, 255, 102));
    }
};

} // namespace

BulkActionBar::BulkActionBar(QWidget* parent)
    : QWidget(parent), m_count(new QLabel), m_moveMenu(new QMenu(this))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(outerSide + innerSide, innerVertical, outerSide + innerSide,
                            outerBottom + innerVertical);
    row->setSpacing(10);

    m_count->setFont(Theme::systemFont(12, QFont::DemiBold));
    QPalette white = m_count->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    m_count->setPalette(white);
    // The label, divider and buttons are created without a parent; adding them to the row makes
    // them children of the bar, which then deletes them.
    row->addWidget(m_count);
    row->addWidget(new BarDivider);

    // The button titles keep the language found here, while the count looks it up again on each
    // selection change.
    const QString lang = Loc::currentCode();
    const auto label = [&lang](const char* key) { return taskBoardText(QString::fromLatin1(key), lang); };
    // button() uses the Action value as an index into this list, so the order here must match the
    // enum.
    m_buttons = {new BarButton("checkmark.circle.fill"_sym, label("bulkDone")),
                 new BarButton("arrow.uturn.left"_sym, label("bulkReopen")),
                 new BarButton("folder"_sym, label("bulkMove")),
                 new BarButton("doc.badge.plus"_sym, label("bulkInvoice")),
                 new BarButton("trash"_sym, label("bulkDelete")),
                 new BarButton("xmark"_sym, QString())};
    // This button shows a symbol only, so screen readers need a name for it.
    m_buttons.last()->setAccessibleName(label("bulkClear"));
    // The last button, clear, is left out here and added after the stretch, which pushes it to the
    // right end.
    for (qsizetype i = 0; i < m_buttons.size() - 1; ++i) {
        row->addWidget(m_buttons.at(i));
    }
    row->addStretch(1);
    row->addWidget(m_buttons.last());

    connect(button(Action::done), &QAbstractButton::clicked, this,
            [this] { requestStatus(TaskStatus::completed); });
    connect(button(Action::reopen), &QAbstractButton::clicked, this,
            [this] { requestStatus(TaskStatus::notStarted); });
    connect(button(Action::move), &QAbstractButton::clicked, this, [this] {
        const QAbstractButton* move = button(Action::move);
        m_moveMenu->popup(move->mapToGlobal(QPoint(0, move->height())));
    });
    connect(button(Action::invoice), &QAbstractButton::clicked, this, [this] {
        // The ids come out of a set, so their order in the list is arbitrary.
        emit invoiceRequested(QStringList(m_selection.cbegin(), m_selection.cend()));
        clearSelection();
    });
    connect(button(Action::remove), &QAbstractButton::clicked, this,
            [this] { emit deleteRequested(m_selection); });
    connect(button(Action::clear), &QAbstractButton::clicked, this, &BulkActionBar::clearSelection);

    followAppearance(this);
    // Hidden explicitly, so that showing the parent does not show the bar before something is
    // selected.
    setVisible(false);
}

QAbstractButton* BulkActionBar::button(Action action) const
{
    return m_buttons.at(qsizetype(action));
}

QString BulkActionBar::countText() const
{
    return m_count->text();
}

void BulkActionBar::setSelectedTaskIds(const QSet<QString>& ids)
{
    // No signal is sent from here, so an owner that answers selectedTaskIdsChanged() by calling
    // this again starts no loop.
    m_selection = ids;
    m_count->setText(TextFill::braces(taskBoardText(QStringLiteral("bulkSelected"), Loc::currentCode()),
                                      {{QStringLiteral("n"), QString::number(ids.size())}}));
    setVisible(!ids.isEmpty());
}

void BulkActionBar::setProjects(const QList<Project>& projects)
{
    // Clearing deletes the menu's own actions and their connections with them, so repeated calls
    // do not add up.
    m_moveMenu->clear();
    for (const Project& project : projects) {
        if (project.status == ProjectStatus::archived) {
            continue;
        }
        const QString projectId = project.id;
        // The id is captured by value because `project` ends with the loop, but m_selection is
        // read when the action fires. A move leaves the selection standing.
        connect(m_moveMenu->addAction(menuText(project.name)), &QAction::triggered, this,
                [this, projectId] { emit moveRequested(m_selection, projectId); });
    }
}

void BulkActionBar::requestStatus(TaskStatus status)
{
    // The request must go out before the clear, which empties the set it carries.
    emit statusRequested(m_selection, status);
    clearSelection();
}

void BulkActionBar::clearSelection()
{
    setSelectedTaskIds({});
    emit selectedTaskIdsChanged(m_selection);
}

QRectF BulkActionBar::barRect() const
{
    return QRectF(rect()).adjusted(outerSide, 0, -outerSide, -outerBottom);
}

void BulkActionBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bar = barRect();
    const QPainterPath shape = Painting::continuousRoundedRect(bar, cornerRadius);
    // The shadow is painted first so that the fill covers the part of it under the bar.
    Painting::paintShadow(painter, shape, Theme::primary.withOpacity(0.35), bulkActionBarShadowRadius,
                          bulkActionBarShadowOffset);
    QLinearGradient fill(bar.topLeft(), bar.topRight());
    fill.setColorAt(0, Theme::primaryDeep());
    fill.setColorAt(1, Theme::primary());
    painter.fillPath(shape, fill);
}

#include "moc_BulkActionBar.cpp"
