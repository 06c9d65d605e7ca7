/*
 * Builds the edit sheet around a form object that holds the edits, then wires the two together.
 * Typing, billing changes and button presses go into the form. The form answers with changed, on
 * which refresh() re-reads the Save button, the busy bar and the error line from it, and with
 * finished, which accepts the dialog. The sheet decides nothing itself: whether Save is possible
 * and which error shows both come from the form. The build functions have to run before the
 * connections and the first refresh(), which use the pointers they fill in.
 */
#include "projects/views/EditProjectSheet.h"

#include "projects/BillingEditing.h"
#include "projects/ProjectEditForm.h"
#include "projects/views/BillingEditor.h"
#include "projects/views/SheetParts.h"
#include "text/Loc.h"
#include "ui/ButtonStyles.h"
#include "ui/Card.h"
#include "ui/QELTextFieldStyle.h"
#include "ui/SheetChrome.h"
#include "ui/SheetReturnKey.h"
#include "ui/SymbolView.h"
#include "ui/ThemedText.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace SymbolLiterals;

namespace {

// A field under its label: 11-point muted text 4 points above it.
QWidget* labelled(const QString& label, QLineEdit* field)
{
    // The block starts without a parent. Its layout makes the caption and the field its children,
    // and the layout that takes the block then owns them all.
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* caption = new QLabel(label);
    caption->setTextFormat(Qt::PlainText);
    caption->setBuddy(field);
    applyTextStyle(caption, Theme::systemFont(11), Theme::textMuted);
    column->addWidget(caption);
    field->setAccessibleName(label);
    QELTextFieldStyle::apply(field);
    column->addWidget(field);
    return block;
}

} // namespace

EditProjectSheet::EditProjectSheet(const Project& project, AppStore& store, AuthStore& auth, QWidget* parent)
    : QDialog(parent), m_form(new ProjectEditForm(project, store, auth, this))
{
    QVBoxLayout* column =
        SheetChrome::frame(this, Loc::shared().t(u"sheet.editProject"_s), QSize(sheetWidth, sheetHeight));
    column->addWidget(buildHeader());
    column->addWidget(SheetParts::divider());
    column->addWidget(SheetParts::scrollBody(buildBody()), 1);
    // m_billing is null until buildBody() has run, so this cannot move above it.
    m_billing->setDesignVatPercent(BillingEditing::designVatPercent(store));

    connect(m_form, &ProjectEditForm::changed, this, &EditProjectSheet::refresh);
    connect(m_form, &ProjectEditForm::finished, this, &QDialog::accept);
    // Return in a field presses it.
    SheetReturnKey::setMainAction(this, m_save);
    // Anything the form signalled before the connections above went unheard, so the first state is
    // read directly.
    refresh();
    m_name->setFocus();
}

QString EditProjectSheet::errorShown() const
{
    // isVisibleTo() leaves out whether the sheet itself is on screen, so an error is reported even
    // before the dialog opens; isVisible() would be false until then.
    return m_error->isVisibleTo(this) ? m_error->text() : QString();
}

QWidget* EditProjectSheet::buildHeader()
{
    const SheetParts::HeaderLook look{.title = Loc::shared().t(u"sheet.editProject"_s),
                                      .titleFont = Theme::systemFont(14, QFont::DemiBold),
                                      .subtitle = {},
                                      .spacing = 8,
                                      .cancelText = u"Cancel"_s,
                                      .cancelAutoDefault = false};
    const SheetParts::Header header =
        SheetParts::header(this, {new SymbolView("pencil"_sym, 14, Theme::primary)}, look);
    m_cancel = header.cancel;
    return header.panel;
}

QWidget* EditProjectSheet::buildBody()
{
    auto* body = new QWidget;
    auto* outer = new QVBoxLayout(body);
    outer->setContentsMargins(18, 18, 18, 18);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    // The text is set before the connection, and textEdited reports only the user's typing, so the
    // starting name does not come back to the form as an edit.
    m_name = new QLineEdit(m_form->name());
    connect(m_name, &QLineEdit::textEdited, m_form, &ProjectEditForm::setName);
    column->addWidget(labelled(u"Name"_s, m_name));
    m_description = new QLineEdit(m_form->description());
    connect(m_description, &QLineEdit::textEdited, m_form, &ProjectEditForm::setDescription);
    column->addWidget(labelled(u"Description"_s, m_description));
    column->addWidget(SheetParts::divider());

    m_billing = new BillingEditor(m_form->billing(), m_form->currency(), 0, 0, true);
    // The whole billing is fetched from the editor on each change, so the form need not know which
    // field moved. The invalid amount state travels separately, through the next connection.
    connect(m_billing, &BillingEditor::billingChanged, this,
            [this] { m_form->setBilling(m_billing->billing()); });
    connect(m_billing, &BillingEditor::invalidAmountChanged, m_form, &ProjectEditForm::setBillingInvalid);
    column->addWidget(m_billing);

    m_error = SheetParts::errorLine();
    column->addWidget(m_error);

    const SheetParts::Footer footer = SheetParts::footer(u"Save"_s, u"Saving"_s);
    m_archive = new QPushButton(u"Archive"_s);
    m_archive->setAccessibleName(m_archive->text());
    // A push button in a QDialog is auto-default unless told otherwise, which could let Return
    // archive the project instead of saving it.
    m_archive->setAutoDefault(false);
    GhostButtonStyle::apply(m_archive);
    connect(m_archive, &QPushButton::clicked, this, [this] { m_form->archive(); });
    // Index 0 puts Archive ahead of whatever the shared footer already placed in its row.
    footer.row->insertWidget(0, m_archive);
    m_busy = footer.busy;
    m_save = footer.primary;
    connect(m_save, &QPushButton::clicked, this, [this] { m_form->save(); });
    column->addLayout(footer.row);

    outer->addWidget(new Card(content));
    // The stretch takes the spare height, so the card stays at the top.
    outer->addStretch(1);
    return body;
}

void EditProjectSheet::refresh()
{
    m_save->setEnabled(m_form->canSave());
    m_busy->setVisible(m_form->saving());
    SheetParts::showError(m_error, m_form->errorText());
}

#include "moc_EditProjectSheet.cpp"
