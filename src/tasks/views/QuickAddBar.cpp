/*
 * Turns the typed line into a task and shows an estimate while the user types. Text changes and
 * changes of the tasks both lead to updateState, which derives the Add button and the chip from
 * the field and m_adding. Return and the button both lead to submit, which checks the title and
 * starts the coroutine add. That one sets m_adding, waits for the result, and keeps the title and
 * row id of a failed try so that a repeat can use them again.
 */
#include "tasks/views/QuickAddBar.h"

#include "platform/icons/Symbols.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "store/CheckedInsert.h"
#include "tasks/QuickAdd.h"
#include "tasks/views/ViewKit.h"
#include "text/Loc.h"
#include "text/TaskScreenTexts.h"
#include "ui/BusySpinner.h"
#include "ui/Painting.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"
#include "ui/ThemedText.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace SymbolLiterals;

namespace {

QString quickAddBarUiText(const char* key)
{
    return taskScreenText(QString::fromLatin1(key), Loc::currentCode());
}

// The estimate: a sparkle and the label on a highlighted capsule.
class EstimateChip : public QLabel
{
public:
    EstimateChip()
    {
        // The left margin is 22: 8 up to the sparkle, 10 for the sparkle itself and 4 between it
        // and the text.
        setContentsMargins(8 + 14, 3, 8, 3);
        applyTextStyle(this, Theme::systemFont(10, QFont::DemiBold), Theme::primaryDeep);
        setToolTip(quickAddBarUiText("estimateHelp"));
        followAppearance(this);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.fillPath(Painting::continuousRoundedRect(shape, shape.height() / 2), Theme::highlight());
        const int side = 10;
        painter.drawPixmap(QRect(8, (height() - side) / 2, side, side),
                           Symbols::pixmap("sparkles"_sym, side, Theme::primary(), devicePixelRatioF()));
        // The label opens its own painter on this widget, and only one may be active on it at a
        // time, so this one has to end first. The text then lands on top of the capsule.
        painter.end();
        QLabel::paintEvent(event);
    }
};

} // namespace

QuickAddBar::QuickAddBar(AppStore& store, AuthStore& auth, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_auth(auth)
    , m_field(new QLineEdit)
    , m_spinner(new BusySpinner(14))
    , m_add(ViewKit::ghostButton(QString()))
    , m_estimate(new EstimateChip)
{
    followAppearance(this);
    QHBoxLayout* bar = ViewKit::row(10, this);
    bar->setContentsMargins(12, 8, 12, 8);
    QHBoxLayout* input = ViewKit::row(8);
    auto* plus = new QLabel;
    plus->setPixmap(Symbols::pixmap("plus.circle.fill"_sym, 16, Theme::primary(), devicePixelRatioF()));
    input->addWidget(plus);
    m_field->setFrame(false);
    m_field->setStyleSheet(u"QLineEdit { background: transparent; border: none; }"_s);
    m_field->setFont(Theme::systemFont(13));
    followAppearance(m_field, [field = m_field] {
        QPalette palette = field->palette();
        palette.setColor(QPalette::Text, Theme::textPrimary());
        palette.setColor(QPalette::PlaceholderText, Theme::textFaint());
        field->setPalette(palette);
    });
    input->addWidget(m_field, 1);
    m_spinner->setVisible(false);
    input->addWidget(m_spinner);
    input->addWidget(m_add);
    bar->addLayout(input, 1);
    m_estimate->setVisible(false);
    bar->addWidget(m_estimate);

    connect(m_field, &QLineEdit::textChanged, this, &QuickAddBar::updateState);
    connect(m_field, &QLineEdit::returnPressed, this, &QuickAddBar::submit);
    connect(m_add, &QPushButton::clicked, this, &QuickAddBar::submit);
    // The estimate comes from the tasks, so it can change, appear or vanish while the text stays
    // the same.
    connect(&store.tasks(), &TaskArea::tasksByProjectChanged, this, &QuickAddBar::updateState);
    connect(&Loc::shared(), &Loc::langChanged, this, &QuickAddBar::retranslate);
    retranslate();
}

void QuickAddBar::retranslate()
{
    const Loc& loc = Loc::shared();
    m_field->setPlaceholderText(loc.t(u"task.quickAdd"_s));
    m_field->setAccessibleName(loc.t(u"task.quickAdd"_s));
    m_add->setText(loc.t(u"common.add"_s));
    m_add->setAccessibleName(loc.t(u"common.add"_s));
}

// Setting the same project again keeps the typed text. A new project also drops the remembered
// title and id, so the same title typed there gets an id of its own.
void QuickAddBar::setProjectId(const QString& projectId)
{
    if (projectId == m_projectId)
        return;
    m_projectId = projectId;
    m_field->clear();
    m_unsavedTitle.clear();
    m_unsavedId.clear();
    // Clearing a field that is already empty emits no textChanged, so the state is refreshed here
    // in any case.
    updateState();
}

// Reads m_adding as well as the text, so add() has to call this after each change of that flag.
void QuickAddBar::updateState()
{
    const QString text = m_field->text();
    m_add->setEnabled(QuickAdd::canAdd(text, m_adding));
    std::optional<TaskArea::Estimate> estimate;
    if (QuickAdd::asksEstimate(text))
        estimate = m_store.tasks().estimate(text);
    if (estimate)
        m_estimate->setText(estimate->label());
    m_estimate->setVisible(estimate.has_value());
}

void QuickAddBar::submit()
{
    // Disabling the button does not stop Return in the field, so the running add is checked here
    // too.
    if (m_adding)
        return;
    const QString title = QuickAdd::submittedTitle(m_field->text());
    if (title.isEmpty())
        return;
    // The returned task is not awaited. The coroutine runs at once up to its first wait, so
    // m_adding is already set when this call returns.
    add(title);
}

// The title is taken by value because the coroutine goes on after submit() and its local string
// are gone.
QCoro::Task<void> QuickAddBar::add(QString title)
{
    const Alive alive(this);
    m_adding = true;
    m_spinner->setVisible(true);
    updateState();
    // The same title again goes with the id of its earlier try.
    const QString id = title == m_unsavedTitle ? m_unsavedId : CheckedInsert::newId();
    // The pair is noted before the wait, so a failed try leaves it in place. If "Draft" fails with
    // id A, "Draft" again goes with A. Only the last title is remembered: "Draft", then "Review",
    // then "Draft" gives the last one a new id.
    m_unsavedTitle = title;
    m_unsavedId = id;
    const bool stored = co_await QuickAdd::addTask(m_store, m_auth, m_projectId, title, id);
    // The bar may have been destroyed during the wait, so no member may be touched before this
    // check.
    if (!alive)
        co_return;
    m_adding = false;
    m_spinner->setVisible(false);
    if (stored) {
        m_unsavedTitle.clear();
        m_unsavedId.clear();
        // What was typed meanwhile stays.
        if (QuickAdd::submittedTitle(m_field->text()) == title)
            m_field->clear();
    }
    m_field->setFocus(Qt::OtherFocusReason);
    // After a failed add the text has not changed and no signal fires, so this call is what lets
    // the button be enabled again.
    updateState();
}

void QuickAddBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the line of width 1 inside the widget, as a pen draws half its
    // width on either side of the path.
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath outline = Painting::continuousRoundedRect(shape, 12);
    painter.fillPath(outline, Theme::surface());
    painter.setPen(QPen(Theme::divider(), 1));
    painter.drawPath(outline);
}

#include "moc_QuickAddBar.cpp"
