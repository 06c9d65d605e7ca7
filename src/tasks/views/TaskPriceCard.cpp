/*
 * Shows what a task earns and lets the user choose between the project's price and one of the
 * task's own. openTask and showTask set m_task and m_overrides; showEditor then builds or removes
 * the price editor, and refresh fills the texts and decides which parts are visible. Choosing the
 * project's price writes to the store at once, while an own price is written only by saveOwnPrice.
 * Store changes run refresh alone, which leaves the editor's entered price in place.
 */
#include "tasks/views/TaskPriceCard.h"

#include "pricing/BillingDescriptions.h"
#include "pricing/Earnings.h"
#include "pricing/PriceColumns.h"
#include "pricing/Vat.h"
#include "projects/BillingEditing.h"
#include "projects/views/BillingEditor.h"
#include "store/AppStore.h"
#include "tasks/TaskFigures.h"
#include "tasks/views/ViewKit.h"
#include "text/Formats.h"
#include "text/Loc.h"
#include "ui/QELSegmentedPicker.h"
#include "ui/ThemeFollower.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <cmath>

TaskPriceCard::TaskPriceCard(InspectorContext context, QWidget* parent)
    : Card(nullptr, false, parent)
    , m_context(context)
    , m_choice(new QELSegmentedPicker)
    , m_save(ViewKit::primaryButton(Loc::shared().t(QStringLiteral("task.savePrice")), std::nullopt))
{
    const Loc& loc = Loc::shared();
    auto* content = new QWidget;
    auto* column = ViewKit::column(12, content);

    auto* title = ViewKit::row(8);
    title->addWidget(ViewKit::sectionTitle(loc.t(QStringLiteral("task.priceTitle")), content));
    title->addStretch(1);
    m_description = ViewKit::label(QString(), 12, QFont::DemiBold, Theme::primaryDeep, content);
    title->addWidget(m_description);
    column->addLayout(title);
    m_extras = ViewKit::label(QString(), 11, QFont::Normal, Theme::textMuted, content);
    column->addWidget(m_extras);

    // The option's value is the new m_overrides: false for the project's price, true for the
    // task's own.
    m_choice->setOptions(QList<std::pair<QString, bool>>{{loc.t(QStringLiteral("task.useProject")), false},
                                                         {loc.t(QStringLiteral("task.custom")), true}});
    m_choice->setAccessibleName(loc.t(QStringLiteral("task.priceTitle")));
    column->addWidget(m_choice, 0, Qt::AlignLeft);
    // Stays empty until showEditor puts an editor in it.
    m_editorBox = ViewKit::column(0);
    column->addLayout(m_editorBox);
    // The row is a widget of its own so that refresh can hide the button and its stretch together.
    m_saveRow = new QWidget(content);
    auto* saveRow = ViewKit::row(0, m_saveRow);
    saveRow->addStretch(1);
    m_save->setAccessibleName(m_save->text());
    saveRow->addWidget(m_save);
    column->addWidget(m_saveRow);

    m_figures = new QWidget(content);
    auto* figures = ViewKit::row(16, m_figures);
    auto* amount = ViewKit::column(1);
    m_amountCaption = ViewKit::label(QString(), 10, QFont::Normal, Theme::textMuted, m_figures);
    m_amount = ViewKit::label(QString(), 15, QFont::Bold, Theme::textPrimary, m_figures);
    amount->addWidget(m_amountCaption);
    amount->addWidget(m_amount);
    figures->addLayout(amount);
    m_vatColumn = new QWidget(m_figures);
    auto* vat = ViewKit::column(1, m_vatColumn);
    vat->addWidget(ViewKit::label(loc.t(QStringLiteral("task.inclVat")), 10, QFont::Normal, Theme::textMuted,
                                  m_vatColumn));
    m_vat = ViewKit::label(QString(), 15, QFont::Bold, Theme::success, m_vatColumn);
    vat->addWidget(m_vat);
    figures->addWidget(m_vatColumn);
    figures->addStretch(1);
    m_note = ViewKit::label(QString(), 10, QFont::Normal, Theme::textFaint, m_figures);
    figures->addWidget(m_note);
    column->addWidget(m_figures);
    setContent(content);

    connect(m_choice, &QELChoiceControl::activated, this,
            [this](const QVariant& value) { chooseOverride(value.toBool()); });
    connect(m_save, &QPushButton::clicked, this, &TaskPriceCard::saveOwnPrice);
    // These signals recompute the figures from the m_task already held; a changed task row comes
    // in through showTask.
    connect(&context.store.tasks(), &TaskArea::tasksByProjectChanged, this, &TaskPriceCard::refresh);
    connect(&context.store.account(), &AccountData::projectsChanged, this, &TaskPriceCard::refresh);
    connect(&context.store, &AppStore::profileChanged, this, &TaskPriceCard::refresh);
    connect(&context.store.account(), &AccountData::invoiceTemplatesChanged, this, &TaskPriceCard::refresh);
    followAppearance(this, [this] { recolour(); });
}

void TaskPriceCard::openTask(const TaskItem& task)
{
    // m_task and m_overrides must be set before showEditor, which reads both.
    m_task = task;
    m_overrides = task.billing.has_value();
    showEditor(task.billing.value_or(projectPrice()));
    refresh();
}

void TaskPriceCard::showTask(const TaskItem& task)
{
    // The editor is rebuilt only when the same task's stored price changed, so other changes, such
    // as tracked time, do not throw away a price being entered. The comparison has to come before
    // m_task is replaced. A different task is set up by openTask.
    const bool billingChanged = task.id == m_task.id && task.billing != m_task.billing;
    m_task = task;
    if (billingChanged) {
        m_overrides = task.billing.has_value();
        showEditor(task.billing.value_or(projectPrice()));
    }
    refresh();
}

Billing TaskPriceCard::projectPrice() const
{
    // The null stands for the task's own price, so the result comes from the project and the
    // default hourly rate alone.
    return Earnings::resolve(nullptr, TaskFigures::projectOf(m_context.store, m_task.project_id),
                             TaskFigures::defaultHourlyRate(m_context.store));
}

void TaskPriceCard::showEditor(const Billing& billing)
{
    // Deleting the editor also takes it out of the layout and ends its connection to the Save
    // button.
    delete m_editor;
    m_editor = nullptr;
    // The old editor may have disabled Save for an invalid amount, and that state must not carry
    // over to the next one.
    m_save->setEnabled(true);
    if (!m_overrides)
        return;
    m_editor = new BillingEditor(billing, TaskFigures::currency(m_context.store), m_task.time_spent_seconds,
                                 TaskFigures::rateForTask(m_context.store, m_task), false, this);
    m_editor->setDesignVatPercent(BillingEditing::designVatPercent(m_context.store));
    m_editorBox->addWidget(m_editor);
    // The button follows the editor's validity; saveOwnPrice checks it again before writing.
    connect(m_editor, &BillingEditor::invalidAmountChanged, m_save,
            [this](bool invalid) { m_save->setEnabled(!invalid); });
}

void TaskPriceCard::chooseOverride(bool overrides)
{
    // Choosing the option already in force must not rebuild the editor, which would lose an
    // unsaved price.
    if (overrides == m_overrides)
        return;
    m_overrides = overrides;
    // A custom price starts from the task's own or the project's and is stored only by Save.
    showEditor(m_task.billing.value_or(projectPrice()));
    if (!overrides) {
        // Back to the project's price: an own price is cleared at once.
        if (const std::optional<Earnings::PriceColumns> columns =
                Earnings::taskBillingWrite(m_task, std::nullopt))
            m_context.store.projects().updateTaskPrice(m_task, *columns, m_context.auth);
    }
    refresh();
}

void TaskPriceCard::saveOwnPrice()
{
    if (!m_editor || m_editor->hasInvalidAmount())
        return;
    // An empty result means there is nothing to write, so the store is not called.
    if (const std::optional<Earnings::PriceColumns> columns =
            Earnings::taskBillingWrite(m_task, m_editor->billing()))
        m_context.store.projects().updateTaskPrice(m_task, *columns, m_context.auth);
}

// Works from the saved task, not from the editor's contents, so the figures and description do not
// follow a price still being typed.
void TaskPriceCard::refresh()
{
    AppStore& store = m_context.store;
    const Loc& loc = Loc::shared();
    const QString currency = TaskFigures::currency(store);
    const Billing effective = TaskFigures::effectiveBilling(store, m_task);
    m_description->setText(TaskFigures::billingDescription(store, m_task));
    // What the invoice charges: the price's own VAT, else the design's.
    const std::optional<double> designPercent = BillingEditing::designVatPercent(store);
    QStringList extras;
    if (const std::optional<QString> described = Earnings::describeExtras(effective, currency))
        extras << *described;
    // The percentage is read without a check of its own, so this relies on followsDesignVat being
    // true only when the design has one.
    if (BillingEditing::followsDesignVat(effective, designPercent))
        extras << BillingEditing::designVatNote(*designPercent);
    m_extras->setText(extras.join(QStringLiteral(" · ")));
    m_extras->setVisible(!extras.isEmpty());
    if (m_editor)
        m_editor->setDesignVatPercent(designPercent);
    m_choice->setSelection(m_overrides);

    // The figures and the Save row take turns: with an own price being edited, the figures are
    // hidden.
    m_figures->setVisible(!m_overrides);
    m_saveRow->setVisible(m_overrides);
    const bool completed = m_task.status == TaskStatus::completed;
    // A task without an entry counts as 0.
    const double earned = TaskFigures::earnedByTask(store, m_task.project_id).value(m_task.id);
    const double projected = TaskFigures::projectedByTask(store, m_task.project_id).value(m_task.id);
    // The percentage becomes a fraction: 21 gives 0.21, so a completed task that earned 200 has 42
    // VAT and shows 242. A rate that is not finite or not above 0 gives no VAT, as does a task
    // that is not completed.
    const double rate = Earnings::chargedPercent(effective.vat_rate, designPercent) / 100;
    const double vat = completed && std::isfinite(rate) && rate > 0 ? earned * rate : 0;

    m_amountCaption->setText(
        loc.t(completed ? QStringLiteral("task.earnedNet") : QStringLiteral("task.projected")));
    m_amount->setText(formatMoney(completed ? earned : projected, currency));
    m_amountColor = completed ? Theme::textPrimary : Theme::textFaint;
    // An amount including VAT appears only when it would differ from the net amount beside it.
    m_vatColumn->setVisible(completed && vat > 0);
    m_vat->setText(formatMoney(earned + vat, currency));
    if (completed) {
        const Project* project = TaskFigures::projectOf(store, m_task.project_id);
        // The translated text carries %@ where the project's name goes; a plain word stands in
        // when the project is not found.
        m_note->setText(
            loc.t(QStringLiteral("task.inheritedFrom"))
                .replace(QStringLiteral("%@"), project ? project->name : QStringLiteral("project")));
        m_note->setFont(Theme::systemFont(10));
        m_noteColor = Theme::textFaint;
    } else {
        m_note->setText(loc.t(QStringLiteral("task.notEarnedYet")));
        m_note->setFont(Theme::systemFont(10, QFont::Medium));
        m_noteColor = Theme::accent;
    }
    // Comes last, because the branches above have just chosen the colours to paint.
    recolour();
}

void TaskPriceCard::recolour()
{
    const auto paint = [](QLabel* label, const QColor& color) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
    };
    // The colours are kept as functions and called here, so after a change of appearance the same
    // choice yields the new theme's colour.
    paint(m_amount, m_amountColor());
    paint(m_note, m_noteColor());
}

QString TaskPriceCard::amountCaption() const
{
    return m_amountCaption->text();
}

QString TaskPriceCard::amountText() const
{
    return m_amount->text();
}

QString TaskPriceCard::vatText() const
{
    // isHidden tells whether the column itself was hidden, so the text is still returned while the
    // card as a whole is not on screen.
    return m_vatColumn->isHidden() ? QString() : m_vat->text();
}

QString TaskPriceCard::extrasText() const
{
    return m_extras->isHidden() ? QString() : m_extras->text();
}

QString TaskPriceCard::noteText() const
{
    return m_note->text();
}

#include "moc_TaskPriceCard.cpp"
