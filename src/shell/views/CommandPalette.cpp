/*
 * Fills a finder panel's list from the store, a command callback and the typed query, and runs the
 * row the user picks. A change of the query, the projects, the tasks or the language leads to the
 * same full rebuild, so rows are not patched one by one. The base class handles keys and clicks
 * and asks this class which row to highlight or run; the answers come from the list model.
 */
#include "shell/views/CommandPalette.h"

#include "shell/FinderLists.h"
#include "shell/PaletteCommands.h"
#include "shell/PaletteListModel.h"
#include "shell/views/PaletteRowDelegate.h"
#include "store/AppStore.h"
#include "text/Loc.h"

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
    // The size is fixed once from the text's measurements: 12 extra points of width leave 6 on
    // each side, and 4 extra of height leave 2 above and below.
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
    // Hides QWidget::font(), so the measuring in the constructor and the drawing in paintEvent()
    // use the same font.
    QFont font() const { return Theme::systemFont(10, QFont::DemiBold); }
};

} // namespace

// Both stores are kept by reference and must outlive the palette.
CommandPalette::CommandPalette(AppStore& store, AuthStore& auth, PaletteCommandSource commands,
                               QWidget* parent)
    : FinderPanel(Kind::palette, Theme::surfaceWarm, Theme::surface, parent)
    , m_store(store)
    , m_auth(auth)
    , m_commands(std::move(commands))
{
    setAccessibleName(Loc::shared().t(QStringLiteral("finder.palette")));
    QLineEdit* query = makeQueryField(Loc::shared().t(QStringLiteral("cmd.placeholder")), this);
    query->setAccessibleName(Loc::shared().t(QStringLiteral("finder.command")));
    QVBoxLayout* column =
        layOutUnderHeader("command"_sym, Theme::primary, query, new EscBadge(this), QMargins(14, 12, 14, 13));

    m_results = new PaletteListModel(this);
    QListView* list = makeResultList(6, m_results);
    list->setAccessibleName(Loc::shared().t(QStringLiteral("finder.results")));
    // Lets the view measure one row and use that size for the rest, so the delegate must give rows
    // of equal height.
    list->setUniformItemSizes(true);
    list->setItemDelegate(new PaletteRowDelegate(list));
    column->addWidget(list, 1);

    connect(query, &QLineEdit::textChanged, this, &CommandPalette::rebuild);
    connect(&m_store.tasks(), &TaskArea::tasksByProjectChanged, this, &CommandPalette::rebuild);
    connect(&m_store.account(), &AccountData::projectsChanged, this, &CommandPalette::rebuild);
    connect(&Loc::shared(), &Loc::langChanged, this, [this, query] {
        query->setPlaceholderText(Loc::shared().t(QStringLiteral("cmd.placeholder")));
        rebuild();
    });
    // The first fill needs both the model and the query field, so it comes after they are set up.
    rebuild();
}

// The command source is asked anew on each rebuild, and an empty source counts as having no
// commands.
void CommandPalette::rebuild()
{
    const QList<PaletteCommand> commands = m_commands ? m_commands() : QList<PaletteCommand>();
    m_results->setRows(FinderLists::paletteResults(m_store, commands, queryField()->text()));
}

std::optional<int> CommandPalette::moveHighlight(int step)
{
    m_results->moveHighlight(step);
    return m_results->chosenRow();
}

std::optional<int> CommandPalette::returnRow(bool inQueryField) const
{
    return inQueryField ? m_results->submittedRow() : m_results->chosenRow();
}

void CommandPalette::run(int row)
{
    // Kept as a copy, because performing the action can change the store and so rebuild the rows
    // it came from.
    const PaletteAction action = m_results->action(row);
    // A disabled row does nothing and leaves the palette open.
    if (!action.enabled())
        return;
    // Turns null if the action destroys the palette, and then there is nothing left to dismiss.
    const QPointer<CommandPalette> alive(this);
    PaletteCommands::perform(action, m_store, m_auth);
    if (alive)
        dismiss();
}

#include "moc_CommandPalette.cpp"
