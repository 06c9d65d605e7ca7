/*
 * Builds a card with a title, a capture button and one row for each entry of a fixed table of
 * sentences. The parent widget holds the index of the row under the pointer: a row reports enter
 * and leave to it, it asks the rows to repaint, and a row picks its background by comparing its
 * own index with the parent's. No row keeps a hover state of its own, so two can't be highlighted
 * together. The title is empty until a project is set, and the button stays hidden until it is
 * offered.
 */
#include "tasks/views/ProjectEmptyState.h"

#include "tasks/views/ViewKit.h"
#include "text/Loc.h"
#include "text/TaskScreenTexts.h"
#include "ui/Card.h"
#include "ui/Painting.h"
#include "ui/SymbolView.h"
#include "ui/ThemeFollower.h"

#include <QBoxLayout>
#include <QEnterEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

using namespace SymbolLiterals;

// One example sentence: its symbol and text on the surface, highlighted
// while the pointer is over it.
class ExampleRow : public QWidget
{
public:
    // The row keeps a reference to the owner apart from the widget parent, because the parent is
    // changed after construction. The class stays outside the unnamed namespace so that it is the
    // ExampleRow the owner's header names as a friend, which lets it call the private setHovering.
    ExampleRow(ProjectEmptyState& owner, int index, SymbolName symbol, const QString& text)
        : QWidget(&owner), m_owner(owner), m_index(index)
    {
        auto* layout = ViewKit::row(8, this);
        layout->setContentsMargins(10, 6, 10, 6);
        auto* icon = new SymbolView(symbol, 13, Theme::primaryDeep, this);
        icon->setFixedWidth(16);
        layout->addWidget(icon);
        layout->addWidget(ViewKit::label(text, 13, QFont::Normal, Theme::textPrimary, this));
        layout->addStretch(1);
        setAccessibleName(text);
        followAppearance(this);
    }

protected:
    void enterEvent(QEnterEvent*) override { m_owner.setHovering(m_index); }
    // -1 matches no row, as the indexes start at 0, so leaving a row clears the highlight.
    void leaveEvent(QEvent*) override { m_owner.setHovering(-1); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(Painting::continuousRoundedRect(rect(), 8),
                         m_owner.hoveringExample() == m_index ? Theme::highlight() : Theme::surface());
    }

private:
    ProjectEmptyState& m_owner;
    int m_index;
};

namespace {

QString projectEmptyStateUiText(const char* key)
{
    return taskScreenText(QString::fromLatin1(key), Loc::currentCode());
}

struct Example
{
    SymbolName symbol;
    const char* text;
};

const Example examples[] = {
    {"text.bubble.fill"_sym, "Add three tasks: brief contract, design v1, brand book."},
    {"clock.fill"_sym, "Log 90 minutes on draft proposal."},
    {"calendar.badge.plus"_sym, "Add task review designs, due Friday, high priority."},
    {"person.2.fill"_sym, "Invite a teammate from the user menu to share work."},
};

// A hairline in the divider colour.
class Divider : public QWidget
{
public:
    explicit Divider(QWidget* parent) : QWidget(parent)
    {
        setFixedHeight(1);
        followAppearance(this);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Theme::divider()); }
};

} // namespace

ProjectEmptyState::ProjectEmptyState(QWidget* parent) : QWidget(parent)
{
    auto* content = new QWidget;
    auto* column = ViewKit::column(14, content);

    auto* header = ViewKit::row(10);
    header->addWidget(new SymbolView("sparkles"_sym, 18, Theme::primary, content));
    auto* texts = ViewKit::column(2);
    m_title = ViewKit::label(QString(), 14, QFont::DemiBold, Theme::textPrimary, content);
    texts->addWidget(m_title);
    auto* sub = ViewKit::label(Loc::shared().t(QStringLiteral("empty.projectEmptySub")), 12, QFont::Normal,
                               Theme::textMuted, content);
    sub->setWordWrap(true);
    texts->addWidget(sub);
    header->addLayout(texts, 1);
    m_capture = ViewKit::primaryButton(projectEmptyStateUiText("captureWithAI"), "sparkles"_sym, content);
    m_capture->setAccessibleName(projectEmptyStateUiText("captureWithAI"));
    // An explicit hide also holds when the parent is shown later, so the button stays away until
    // setCaptureOffered(true).
    m_capture->hide();
    connect(m_capture, &QPushButton::clicked, this, &ProjectEmptyState::captureRequested);
    header->addWidget(m_capture);
    column->addLayout(header);

    column->addWidget(new Divider(content));

    auto* list = ViewKit::column(6);
    list->addWidget(ViewKit::sectionTitle(Loc::shared().t(QStringLiteral("empty.thingsYouCanSay")), content));
    // Rows are numbered in table order: the first sentence gets 0, the fourth 3. These are the
    // values hoveringExample() returns.
    int index = 0;
    for (const Example& example : examples) {
        auto* row = new ExampleRow(*this, index++, example.symbol, QString::fromUtf8(example.text));
        // The row was made as a child of this widget. It moves to the card's content here, since
        // the layout that places it belongs to that widget.
        row->setParent(content);
        m_examples.append(row);
        list->addWidget(row);
    }
    column->addLayout(list);

    auto* outer = ViewKit::column(0, this);
    outer->addWidget(new Card(content, true, this));
}

void ProjectEmptyState::setProject(const Project& project)
{
    // The name fills the placeholder as it is, also when it holds "%" or "{".
    m_title->setText(
        Loc::shared().t(QStringLiteral("empty.projectEmpty")).replace(QStringLiteral("%@"), project.name));
}

QString ProjectEmptyState::titleText() const
{
    return m_title->text();
}

// Entering the third row while nothing is highlighted changes m_hovering from -1 to 2. All rows
// are then asked to repaint, which covers the one that loses the highlight as well as the one that
// gains it.
void ProjectEmptyState::setHovering(int index)
{
    if (index == m_hovering)
        return;
    m_hovering = index;
    for (QWidget* row : std::as_const(m_examples))
        row->update();
}

void ProjectEmptyState::setCaptureOffered(bool offered)
{
    m_capture->setVisible(offered);
}

#include "moc_ProjectEmptyState.cpp"
