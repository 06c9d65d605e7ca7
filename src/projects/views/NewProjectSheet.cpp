/*
 * Lays out the sheet that creates a project and keeps it in step with a form object, which holds
 * the input and does the creating. Edits flow from the widgets into the form. Its changed signal
 * brings refresh() to update the button, busy bar and error line, and its created signal accepts
 * the dialog. The owner list has a second source: it is rebuilt from the form's team options
 * whenever the account's teams change. The sheet keeps a reference to the store for this, so the
 * store must outlive it.
 */
#include "projects/views/NewProjectSheet.h"

#include "projects/BillingEditing.h"
#include "projects/NewProjectForm.h"
#include "projects/views/BillingEditor.h"
#include "projects/views/FieldLabel.h"
#include "projects/views/SheetParts.h"
#include "store/AppStore.h"
#include "text/Loc.h"
#include "ui/Card.h"
#include "ui/QELDropdown.h"
#include "ui/QELTextFieldStyle.h"
#include "ui/SheetChrome.h"
#include "ui/SheetReturnKey.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace SymbolLiterals;

namespace {

QString newProjectSheetText(const char* key)
{
    return Loc::shared().t(QString::fromLatin1(key));
}

// The field is returned without a parent; the layout it is added to gives it one.
QLineEdit* textField(const QString& placeholder)
{
    auto* field = new QLineEdit;
    field->setPlaceholderText(placeholder);
    QELTextFieldStyle::apply(field);
    return field;
}

} // namespace

NewProjectSheet::NewProjectSheet(AppStore& store, AuthStore& auth, QWidget* parent)
    : QDialog(parent), m_store(store), m_form(new NewProjectForm(store, auth, this))
{
    QVBoxLayout* column =
        SheetChrome::frame(this, newProjectSheetText("np.title"), QSize(sheetWidth, sheetHeight));
    column->addWidget(buildHeader());
    column->addWidget(SheetParts::divider());
    column->addWidget(SheetParts::scrollBody(buildBody()), 1);

    connect(m_form, &NewProjectForm::changed, this, &NewProjectSheet::refresh);
    connect(m_form, &NewProjectForm::created, this, &QDialog::accept);
    // Teams can change while the sheet is open, so the owner list follows this signal as well as
    // being filled at the start.
    connect(&store.account(), &AccountData::teamsChanged, this, &NewProjectSheet::refreshTeams);
    // Return in a field presses it.
    SheetReturnKey::setMainAction(this, m_create);
    // The signals report only later changes, so both run once by hand. They touch widgets made in
    // buildBody() and must stay below it.
    refreshTeams();
    refresh();
    m_name->setFocus();
}

QString NewProjectSheet::errorShown() const
{
    // Visibility is judged relative to the sheet, so the answer does not depend on the sheet being
    // open.
    return m_error->isVisibleTo(this) ? m_error->text() : QString();
}

QWidget* NewProjectSheet::buildHeader()
{
    const SheetParts::HeaderLook look{.title = newProjectSheetText("np.title"),
                                      .titleFont = Theme::systemFont(15, QFont::Bold),
                                      .subtitle = newProjectSheetText("np.subtitle"),
                                      .spacing = 10,
                                      .cancelText = newProjectSheetText("common.cancel"),
                                      .cancelAutoDefault = false};
    const SheetParts::Header header =
        SheetParts::header(this, {new SheetParts::SymbolBadge("rectangle.stack.badge.plus"_sym)}, look);
    m_cancel = header.cancel;
    return header.panel;
}

QWidget* NewProjectSheet::buildBody()
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(14);

    auto* fields = new QWidget;
    auto* fieldColumn = new QVBoxLayout(fields);
    fieldColumn->setContentsMargins(0, 0, 0, 0);
    fieldColumn->setSpacing(12);
    m_name = textField(newProjectSheetText("np.namePh"));
    connect(m_name, &QLineEdit::textEdited, m_form, &NewProjectForm::setName);
    fieldColumn->addWidget(qelFieldLabel(newProjectSheetText("np.name"), m_name));
    m_description = textField(newProjectSheetText("np.descriptionPh"));
    connect(m_description, &QLineEdit::textEdited, m_form, &NewProjectForm::setDescription);
    fieldColumn->addWidget(qelFieldLabel(newProjectSheetText("np.description"), m_description));
    m_owner = new QELDropdown;
    m_owner->setMaximumWidth(280);
    connect(m_owner, &QELDropdown::selectionChanged, this, [this](const QVariant& value) {
        // The dropdown carries the owner as a string, and an empty one means no team. Picking that
        // entry hands the form nullopt, while an id such as "t1" is handed on as that team.
        const QString teamId = value.toString();
        m_form->setTeamId(teamId.isEmpty() ? std::nullopt : std::optional(teamId));
    });
    m_ownerBlock = qelFieldLabel(newProjectSheetText("np.team"), m_owner);
    m_ownerBlock->setMaximumWidth(280);
    fieldColumn->addWidget(m_ownerBlock);
    column->addWidget(new Card(fields));

    m_billing = new BillingEditor(m_form->billing(), m_form->currency(), 0, 0, true);
    m_billing->setDesignVatPercent(BillingEditing::designVatPercent(m_store));
    // The form gets a full copy of the editor's billing at each change, not just the part that was
    // edited.
    connect(m_billing, &BillingEditor::billingChanged, this,
            [this] { m_form->setBilling(m_billing->billing()); });
    connect(m_billing, &BillingEditor::invalidAmountChanged, m_form, &NewProjectForm::setBillingInvalid);
    column->addWidget(new Card(m_billing));

    m_error = SheetParts::errorLine();
    column->addWidget(m_error);

    const SheetParts::Footer footer =
        SheetParts::footer(newProjectSheetText("np.create"), newProjectSheetText("np.create"));
    m_busy = footer.busy;
    m_create = footer.primary;
    connect(m_create, &QPushButton::clicked, this, [this] { m_form->create(); });
    column->addLayout(footer.row);
    // Spare height collects below the footer instead of stretching the cards.
    column->addStretch(1);
    return body;
}

void NewProjectSheet::refreshTeams()
{
    QList<std::pair<QString, QString>> options;
    // An option without a team id becomes an empty string here, the reverse of the mapping in the
    // selectionChanged handler in buildBody(), so the two must change together.
    for (const auto& [label, teamId] : m_form->teamOptions())
        options.append({label, teamId.value_or(QString())});
    m_owner->setOptions(options);
    // The choice is read from the form, not from the dropdown, and set after the options have been
    // replaced, so a rebuilt list shows the owner the form holds.
    m_owner->setSelection(m_form->teamId().value_or(QString()));
    // Hiding the block removes the caption together with the dropdown: with no teams both are
    // gone, with one team both show.
    m_ownerBlock->setVisible(!m_store.account().teams().isEmpty());
}

void NewProjectSheet::refresh()
{
    // The form is the only source for all three widgets, so a new condition for creating belongs
    // in canCreate(), not here.
    m_create->setEnabled(m_form->canCreate());
    m_busy->setVisible(m_form->saving());
    SheetParts::showError(m_error, m_form->errorText());
}

#include "moc_NewProjectSheet.cpp"
