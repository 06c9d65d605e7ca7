#include "shell/views/CommandPalette.h"

#include "shell/FinderLists.h"
#include "shell/PaletteCommands.h"
#include "shell/PaletteListModel.h"
#include "shell/views/PaletteRowDelegate.h"
#include "store/AppStore.h"
#include "text/Loc.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

using namespace SymbolLiterals;

namespace {

// The small "Esc" badge of the header.
class EscBadge : public QWidget
{
public:
    explicit EscBadge(QWidget* parent) : QWidget(parent)
    {
        setAccessibleName(QStringLiteral("Esc"));
        const QFontMetrics metrics(font());
        setFixedSize(metrics.horizontalAdvance(text()) + 12, metrics.height() + 4);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::surfaceRecessed());
        painter.drawRoundedRect(QRectF(rect()), 4, 4);
        painter.setFont(font());
        painter.setPen(Theme::textFaint());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    static QString text() { return QStringLiteral("Esc"); }
    QFont font() const { return Theme::systemFont(10, QFont::DemiBold); }
};

bool isReturn(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace

CommandPalette::CommandPalette(AppStore& store, AuthStore& auth, PaletteCommandSource commands,
                               QWidget* parent)
    : FinderPanel(Kind::palette, Theme::surfaceWarm, Theme::surface, parent)
    , m_store(store)
    , m_auth(auth)
    , m_commands(std::move(commands))
{
    setAccessibleName(Loc::shared().t(QStringLiteral("finder.palette")));
    m_query = makeQueryField(Loc::shared().t(QStringLiteral("cmd.placeholder")), this);
    m_query->setAccessibleName(Loc::shared().t(QStringLiteral("finder.command")));
    QVBoxLayout* column = layOutUnderHeader("command"_sym, Theme::primary, m_query, new EscBadge(this),
                                            QMargins(14, 12, 14, 13));

    m_results = new PaletteListModel(this);
    m_list = makeResultList(6, this);
    m_list->setAccessibleName(Loc::shared().t(QStringLiteral("finder.results")));
    m_list->setUniformItemSizes(true);
    m_list->setModel(m_results);
    m_list->setItemDelegate(new PaletteRowDelegate(m_list));
    column->addWidget(m_list, 1);

    connect(m_query, &QLineEdit::textChanged, this, &CommandPalette::rebuild);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) { run(index.row()); });
    connect(&m_store.tasks(), &TaskArea::tasksByProjectChanged, this, &CommandPalette::rebuild);
    connect(&m_store.account(), &AccountData::projectsChanged, this, &CommandPalette::rebuild);
    connect(&Loc::shared(), &Loc::langChanged, this, [this] {
        m_query->setPlaceholderText(Loc::shared().t(QStringLiteral("cmd.placeholder")));
        rebuild();
    });
    rebuild();
}

void CommandPalette::rebuild()
{
    const QList<PaletteCommand> commands = m_commands ? m_commands() : QList<PaletteCommand>();
    m_results->setRows(FinderLists::paletteResults(m_store, commands, m_query->text()));
}

bool CommandPalette::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return FinderPanel::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
        moveHighlight(key->key() == Qt::Key_Up ? -1 : 1);
        return true;
    }
    if (isReturn(key)) {
        run(watched == m_query ? m_results->submittedRow() : m_results->chosenRow());
        return true;
    }
    return FinderPanel::eventFilter(watched, event);
}

void CommandPalette::moveHighlight(int step)
{
    m_results->moveHighlight(step);
    const int row = m_results->highlightedRow();
    if (row >= 0 && row < m_results->rowCount())
        m_list->scrollTo(m_results->index(row));
}

void CommandPalette::run(std::optional<int> row)
{
    if (!row || *row < 0 || *row >= m_results->rowCount())
        return;
    const PaletteAction action = m_results->action(*row);
    if (!action.enabled())
        return;
    const QPointer<CommandPalette> alive(this);
    PaletteCommands::perform(action, m_store, m_auth);
    if (alive)
        dismiss();
}
