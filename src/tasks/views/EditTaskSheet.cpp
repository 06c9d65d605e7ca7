/*
 * Builds the form for one task, fills it from the task and writes the edits back in a coroutine.
 * load() puts the task into the fields and edits() reads them out again; updateSaveButton judges
 * that reading, and save() relies on the button's state before it starts runSave. The m_saving
 * flag ties these together: while it is set, showing the sheet does not refill the form. After
 * each save m_task is replaced by the task in the outcome, so a further attempt starts from there.
 */
#include "tasks/views/EditTaskSheet.h"

#include "platform/icons/Symbols.h"
#include "pricing/PriceColumns.h"
#include "store/Alive.h"
#include "store/AppStore.h"
#include "tasks/views/ViewKit.h"
#include "text/FeatureTexts.h"
#include "text/Loc.h"
#include "text/TaskScreenTexts.h"
#include "text/TextFill.h"
#include "ui/BusySpinner.h"
#include "ui/ButtonStyles.h"
#include "ui/Card.h"
#include "ui/MoneyField.h"
#include "ui/QELSegmentedPicker.h"
#include "ui/QELTextFieldStyle.h"
#include "ui/SheetReturnKey.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

using namespace Qt::StringLiterals;
using namespace SymbolLiterals;

namespace {

QString editTaskSheetUiText(const char* key)
{
    return taskScreenText(QString::fromLatin1(key), Loc::currentCode());
}

// A label above its control, 4 apart.
QWidget* labelled(const QString& caption, QWidget* control)
{
    auto* holder = new QWidget;
    QVBoxLayout* column = ViewKit::column(4, holder);
    column->addWidget(ViewKit::label(caption, 11, QFont::Normal, Theme::textMuted));
    column->addWidget(control);
    // The stretch keeps caption and control at the top when a neighbour in the same row is taller,
    // such as the wrapped price note.
    column->addStretch();
    // A name set beforehand is kept; a control without one is announced by its caption.
    if (control->accessibleName().isEmpty())
        control->setAccessibleName(caption);
    return holder;
}

// The header's strip on the surface, with a divider along its bottom edge.
class SheetHeader : public QWidget
{
public:
    SheetHeader() { followAppearance(this); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Theme::surface());
        // The last pixel row is height minus 1: in a strip 50 high the divider lies at y 49.
        painter.fillRect(QRect(0, height() - 1, width(), 1), Theme::divider());
    }
};

} // namespace

EditTaskSheet::EditTaskSheet(AppStore& store, AuthStore& auth, TaskItem task, QWidget* parent)
    : QDialog(parent), m_store(store), m_auth(auth), m_task(std::move(task))
{
    setWindowTitle(editTaskSheetUiText("editTask"));
    setAccessibleName(editTaskSheetUiText("editTask"));
    setModal(true);
    SheetReturnKey::install(this);
    // Wide enough for the priority, rate and due-date controls side by side in the card.
    setFixedWidth(600);
    setMinimumHeight(320);
    followAppearance(this, [this] {
        // Only the Window role changes and the rest of the palette is kept. setAutoFillBackground
        // below makes the sheet paint itself with that role.
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, Theme::surface());
        setPalette(palette);
    });
    setAutoFillBackground(true);

    QVBoxLayout* column = ViewKit::column(0, this);
    column->addWidget(buildHeader());
    column->addWidget(buildForm());
    column->addStretch();
    // Must come after buildForm, because load writes to the fields, the error label and the Save
    // button made there.
    load();
}

QWidget* EditTaskSheet::buildHeader()
{
    auto* header = new SheetHeader;
    QHBoxLayout* row = ViewKit::row(8, header);
    row->setContentsMargins(18, 14, 18, 14);
    auto* mark = new QLabel;
    mark->setPixmap(Symbols::pixmap("doc.text"_sym, 14, Theme::primary(), devicePixelRatioF()));
    row->addWidget(mark);
    row->addWidget(ViewKit::label(editTaskSheetUiText("editTask"), 14, QFont::DemiBold, Theme::textPrimary));
    row->addStretch();
    m_cancel = ViewKit::ghostButton(editTaskSheetUiText("cancel"));
    m_cancel->setAccessibleName(editTaskSheetUiText("cancel"));
    // Buttons in a QDialog are auto-default unless told otherwise, and Return in a field could
    // then press Cancel.
    m_cancel->setAutoDefault(false);
    row->addWidget(m_cancel);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    return header;
}

QWidget* EditTaskSheet::buildForm()
{
    auto* form = new QWidget;
    QVBoxLayout* fields = ViewKit::column(12, form);

    m_title = QELTextFieldStyle::field(QString(), editTaskSheetUiText("title"));
    fields->addWidget(labelled(editTaskSheetUiText("title"), m_title));

    m_priority = new QELSegmentedPicker;
    m_priority->setOptions(QList<std::pair<QString, TaskPriority>>{
        {editTaskSheetUiText("priorityLow"), TaskPriority::low},
        {editTaskSheetUiText("priorityMediumFull"), TaskPriority::medium},
        {editTaskSheetUiText("priorityHigh"), TaskPriority::high}});
    m_priority->setFixedWidth(220);
    m_priority->setAccessibleName(editTaskSheetUiText("priority"));
    m_dueDate = QELTextFieldStyle::field(u"YYYY-MM-DD"_s, editTaskSheetUiText("dueDateField"));
    m_dueDate->setFixedWidth(140);
    QHBoxLayout* middle = ViewKit::row(10);
    middle->addWidget(labelled(editTaskSheetUiText("priority"), m_priority));
    middle->addWidget(labelled(editTaskSheetUiText("hourlyRate"), buildRateControl()));
    middle->addWidget(labelled(editTaskSheetUiText("dueDateField"), m_dueDate));
    middle->addStretch();
    fields->addLayout(middle);

    m_error = ViewKit::label(QString(), 11, QFont::Medium, Theme::danger);
    m_error->setWordWrap(true);
    m_error->setAccessibleName(editTaskSheetUiText("error"));
    m_error->setVisible(false);
    fields->addWidget(m_error);

    m_save = new QPushButton(editTaskSheetUiText("save"));
    PrimaryButtonStyle::apply(m_save);
    m_save->setAccessibleName(editTaskSheetUiText("save"));
    // Return in a field already starts a save through returnPressed; as an auto-default button,
    // Save could be clicked by the same key press too.
    m_save->setAutoDefault(false);
    m_spinner = new BusySpinner(14);
    m_spinner->setVisible(false);
    QHBoxLayout* actions = ViewKit::row(6);
    actions->addStretch();
    actions->addWidget(m_spinner);
    actions->addWidget(m_save);
    fields->addLayout(actions);

    auto* card = new Card(form);
    auto* inset = new QWidget;
    QVBoxLayout* around = ViewKit::column(0, inset);
    around->setContentsMargins(12, 12, 12, 12);
    around->addWidget(card);

    connect(m_title, &QLineEdit::textChanged, this, &EditTaskSheet::updateSaveButton);
    connect(m_title, &QLineEdit::returnPressed, this, &EditTaskSheet::save);
    connect(m_dueDate, &QLineEdit::returnPressed, this, &EditTaskSheet::save);
    connect(m_save, &QPushButton::clicked, this, &EditTaskSheet::save);
    return inset;
}

QWidget* EditTaskSheet::buildRateControl()
{
    // Decided once, while the sheet is built. For a task without a rate field m_rate stays null,
    // which is why load, edits and updateSaveButton test it before use.
    if (Earnings::rateFieldApplies(m_task)) {
        m_rate = new MoneyField(u"0"_s, std::nullopt, MoneyInput::Kind::rate, false);
        m_rate->setFixedWidth(110);
        m_rate->setAccessibleName(editTaskSheetUiText("hourlyRate"));
        connect(m_rate, &MoneyField::invalidChanged, this, &EditTaskSheet::updateSaveButton);
        connect(m_rate, &MoneyField::submitted, this, &EditTaskSheet::save);
        return m_rate;
    }
    const QString lang = Loc::currentCode();
    // The section placeholder is filled with the price section's own title in the same language,
    // so the note names the place as the text table does.
    const QString note = TextFill::braces(amountCheckText(u"rateOwnPrice"_s, lang),
                                          {{u"section"_s, Loc::text(u"task.priceTitle"_s, lang)}});
    m_ownPriceNote = ViewKit::label(note, 11, QFont::Normal, Theme::textMuted);
    m_ownPriceNote->setWordWrap(true);
    m_ownPriceNote->setFixedWidth(150);
    return m_ownPriceNote;
}

void EditTaskSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Each showing starts again from the task and drops edits left from an earlier one. During a
    // save this is skipped, or the old values would replace what the user typed before the outcome
    // is known.
    if (!m_saving)
        load();
}

void EditTaskSheet::load()
{
    const TaskEdits edits = TaskEdits::of(m_task);
    m_title->setText(edits.title);
    m_priority->setSelection(QVariant::fromValue(edits.priority));
    m_dueDate->setText(edits.dueDate);
    if (m_rate)
        m_rate->setValue(edits.rate);
    // An error from an earlier attempt does not belong to freshly filled fields.
    m_error->setVisible(false);
    updateSaveButton();
}

TaskEdits EditTaskSheet::edits() const
{
    TaskEdits edits;
    edits.title = m_title->text();
    edits.priority = m_priority->selectionAs<TaskPriority>();
    edits.dueDate = m_dueDate->text();
    // Without a rate field the rate keeps the default of TaskEdits.
    if (m_rate)
        edits.rate = m_rate->value();
    return edits;
}

void EditTaskSheet::updateSaveButton()
{
    // The middle argument is false when there is no rate field, so a task with its own price is
    // never held back by an invalid rate.
    m_save->setEnabled(canSaveTask(edits(), m_rate && m_rate->isInvalid(), m_saving));
}

void EditTaskSheet::setSaving(bool saving)
{
    // Set before updateSaveButton runs, since that method reads the flag.
    m_saving = saving;
    m_spinner->setVisible(saving);
    updateSaveButton();
}

void EditTaskSheet::save()
{
    // Return in a field arrives here without passing through the button, so its enabled state is
    // checked again; this stops a second save as well as a form that cannot be saved.
    if (!m_save->isEnabled())
        return;
    // The returned task is not awaited. A QCoro task runs at once up to its first suspension, so
    // the saving flag is already set when this call returns.
    runSave();
}

QCoro::Task<void> EditTaskSheet::runSave()
{
    // Cancel still works during a save and the sheet may be deleted on close, so no member may be
    // touched after the wait until this guard has been asked.
    const Alive alive(this);
    setSaving(true);
    m_error->setVisible(false);
    // The fields are read once, as the call is made; typing during the wait is not part of this
    // save.
    const TaskSaveOutcome outcome = co_await saveTaskEdits(m_store, m_auth, m_task, edits());
    if (!alive)
        co_return;
    // Taken over before the error is looked at: text columns are written ahead of price columns,
    // so a failed save may have stored a part. The fields are not refilled, and the user's edits
    // stay.
    m_task = outcome.task;
    setSaving(false);
    if (outcome.error) {
        m_error->setText(*outcome.error);
        m_error->setVisible(true);
        co_return;
    }
    // A sign-out closes the sheet as rejected, so the opener does not take it for a finished save.
    if (outcome.signedOut) {
        reject();
        co_return;
    }
    accept();
}

#include "moc_EditTaskSheet.cpp"
