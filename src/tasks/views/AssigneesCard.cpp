/*
 * Shows who is assigned to a task and lets the user add or remove people. showTask() stores a copy
 * of the task, and refresh() rebuilds the header, the menu and the chips from that copy plus the
 * store's projects and team members. A menu choice or a chip's remove button does not touch the
 * card's own list; it hands the task store an edit to apply. The copy, and with it the chips,
 * changes when showTask() is called again.
 */
#include "tasks/views/AssigneesCard.h"

#include "store/AppStore.h"
#include "tasks/AttachmentEdits.h"
#include "tasks/TaskFigures.h"
#include "tasks/views/ViewKit.h"
#include "text/Loc.h"
#include "text/TaskScreenTexts.h"
#include "text/TextFill.h"
#include "ui/MenuText.h"
#include "ui/Painting.h"
#include "ui/SymbolTextButton.h"
#include "ui/ThemeFollower.h"

#include <QBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>

using namespace SymbolLiterals;

namespace {

QString assigneesCardUiText(const char* key)
{
    return taskScreenText(QString::fromLatin1(key), Loc::currentCode());
}

constexpr qreal avatarSize = 18;

// The borderless "Add member" menu button.
QPushButton* makeAddMemberButton(QWidget* parent)
{
    auto* button = new SymbolTextButton("person.badge.plus"_sym, 14, Theme::primaryDeep, parent);
    button->setText(assigneesCardUiText("addMember"));
    button->setAccessibleName(button->text());
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

} // namespace

WrappingHStack::WrappingHStack(int spacing, int, QWidget* parent)
    : QWidget(parent), m_row(ViewKit::row(spacing, this))
{
    // The stretch takes the spare width and keeps the items at the leading edge. It stays the last
    // entry of the layout, and clear(), addItem() and itemCount() all rely on that by leaving one
    // entry out.
    m_row->addStretch(1);
}

void WrappingHStack::clear()
{
    // Stops at one entry to spare the stretch. takeAt() hands over the layout item but not its
    // widget, so both are deleted here, and at once, so that chips() cannot find old ones
    // afterwards.
    while (m_row->count() > 1) {
        QLayoutItem* item = m_row->takeAt(0);
        delete item->widget();
        delete item;
    }
}

void WrappingHStack::addItem(QWidget* item)
{
    item->setParent(this);
    // Inserts just before the stretch: with two items the count is 3 and the new one goes to
    // position 2.
    m_row->insertWidget(m_row->count() - 1, item);
}

int WrappingHStack::itemCount() const
{
    return m_row->count() - 1;
}

AssigneeChip::AssigneeChip(const TaskAssignee& assignee, QWidget* parent)
    : QWidget(parent)
    , m_assignee(assignee)
    , m_remove(new SymbolButton("xmark.circle.fill"_sym, 11, Theme::textFaint,
                                TextFill::braces(assigneesCardUiText("removeAssignee"),
                                                 {{QStringLiteral("email"), assignee.email}}),
                                this))
{
    auto* row = ViewKit::row(6, this);
    // The avatar is painted, not a child widget, so the left margin keeps its place free: 8 before
    // it, 18 for it and 6 after it make 32. The 8 has to match the x used in paintEvent().
    row->setContentsMargins(8 + int(avatarSize) + 6, 4, 8, 4);
    row->addWidget(ViewKit::label(assignee.email, 11, QFont::Medium, Theme::textPrimary, this));
    row->addWidget(m_remove);
    // 18 + 8 = 26, which leaves 4 above and below the avatar.
    setMinimumHeight(int(avatarSize) + 8);
    setAccessibleName(assignee.email);
    followAppearance(this);
    connect(m_remove, &SymbolButton::clicked, this, &AssigneeChip::removeRequested);
}

void AssigneeChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A radius of half the height gives fully round ends at whatever height the chip gets.
    painter.fillPath(Painting::continuousRoundedRect(rect(), height() / 2.0), Theme::surfaceRecessed());
    const QRectF avatar(8, (height() - avatarSize) / 2, avatarSize, avatarSize);
    QLinearGradient gradient(avatar.topLeft(), avatar.bottomRight());
    gradient.setColorAt(0, Theme::primarySoft());
    gradient.setColorAt(1, Theme::primary());
    QPainterPath circle;
    circle.addEllipse(avatar);
    painter.fillPath(circle, gradient);
    painter.setPen(Qt::white);
    painter.setFont(Theme::systemFont(9, QFont::Bold));
    painter.drawText(avatar, Qt::AlignCenter, m_assignee.email.left(1).toUpper());
}

AssigneesCard::AssigneesCard(InspectorContext context, QWidget* parent)
    : Card(nullptr, false, parent)
    , m_context(context)
    , m_addMenu(new QMenu(this))
    , m_chips(new WrappingHStack(6, 6))
{
    auto* content = new QWidget;
    auto* column = ViewKit::column(10, content);
    auto* header = ViewKit::row(8);
    header->addWidget(ViewKit::sectionTitle(assigneesCardUiText("assignees"), content));
    header->addStretch(1);
    m_note = ViewKit::label(QString(), 11, QFont::Normal, Theme::textFaint, content);
    header->addWidget(m_note);
    m_addButton = makeAddMemberButton(content);
    m_addButton->setMenu(m_addMenu);
    header->addWidget(m_addButton);
    column->addLayout(header);
    m_chips->setParent(content);
    column->addWidget(m_chips);
    m_nobody =
        ViewKit::label(assigneesCardUiText("nobodyAssigned"), 12, QFont::Normal, Theme::textMuted, content);
    column->addWidget(m_nobody);
    setContent(content);

    // A project change can give the task another team, and a member change alters who can be
    // added; both affect the header as well as the menu.
    connect(&context.store.account(), &AccountData::projectsChanged, this, &AssigneesCard::refresh);
    connect(&context.store.account(), &AccountData::membersByTeamChanged, this, &AssigneesCard::refresh);
}

void AssigneesCard::showTask(const TaskItem& task)
{
    m_task = task;
    refresh();
}

void AssigneesCard::refresh()
{
    // A task without a known project ends up with no team, hence no members and an empty menu, so
    // the steps below need no special case.
    const Project* project = TaskFigures::projectOf(m_context.store, m_task.project_id);
    const std::optional<QString> teamId = project ? project->team_id : std::nullopt;
    const QList<TaskAssignee> assignees =
        m_task.attachments.value_or(TaskAttachments{}).assignees.value_or(QList<TaskAssignee>{});
    const QList<TeamMember> members =
        teamId ? m_context.store.account().membersByTeam().value(*teamId) : QList<TeamMember>{};
    const QList<TeamMember> available = AssigneeEdits::available(members, assignees);

    using Side = AssigneeEdits::HeaderSide;
    // Decided by three facts: whether there is a team, whether somebody is left to add, and
    // whether somebody is assigned. At most one of the note and the button is shown; for any other
    // side both are hidden.
    const Side side =
        AssigneeEdits::headerSide(teamId.has_value(), !available.isEmpty(), !assignees.isEmpty());
    m_note->setText(side == Side::needsTeam       ? assigneesCardUiText("needsTeam")
                    : side == Side::inviteMembers ? assigneesCardUiText("inviteMembers")
                                                  : QString());
    m_note->setVisible(side == Side::needsTeam || side == Side::inviteMembers);
    m_addButton->setVisible(side == Side::addMenu);
    m_addMenu->clear();
    for (const TeamMember& member : available) {
        // Reading the id this way requires that every member from AssigneeEdits::available() has
        // one. The person is copied because the list is gone by the time the action is triggered.
        const TaskAssignee person{*member.user_id, member.email};
        m_addMenu->addAction(TextFill::braces(assigneesCardUiText("addAssignee"),
                                              {{QStringLiteral("email"), menuText(member.email)}}),
                             this, [this, person] {
                                 // Passes a function instead of a finished list, so the addition
                                 // does not depend on the assignees shown here. The task id is
                                 // read when the action fires; it still fits, as showTask()
                                 // rebuilds the menu for each task.
                                 m_context.store.tasks().changeTaskAssignees(
                                     m_task.id,
                                     [person](QList<TaskAssignee> people) {
                                         return AssigneeEdits::added(std::move(people), person);
                                     },
                                     m_context.auth);
                             });
    }

    m_chips->clear();
    for (const TaskAssignee& assignee : assignees) {
        auto* chip = new AssigneeChip(assignee);
        // The id is captured by value, since the loop's reference does not outlive this call.
        connect(chip, &AssigneeChip::removeRequested, this, [this, userId = assignee.user_id] {
            m_context.store.tasks().changeTaskAssignees(
                m_task.id,
                [userId](QList<TaskAssignee> people) {
                    return AssigneeEdits::removed(std::move(people), userId);
                },
                m_context.auth);
        });
        m_chips->addItem(chip);
    }
    m_chips->setVisible(!assignees.isEmpty());
    m_nobody->setVisible(assignees.isEmpty());
}

QString AssigneesCard::headerNote() const
{
    // isHidden() reflects the note's own setting, whereas isVisible() would also be false while
    // the card itself is not on screen.
    return m_note->isHidden() ? QString() : m_note->text();
}

QList<AssigneeChip*> AssigneesCard::chips() const
{
    // addItem() makes each chip a direct child of the row, which is what this search depends on.
    return m_chips->findChildren<AssigneeChip*>(QString(), Qt::FindDirectChildrenOnly);
}

#include "moc_AssigneesCard.cpp"
