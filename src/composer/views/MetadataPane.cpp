/*
 * Builds the form for the invoice's own data and keeps it in step with a ComposerState. Input goes
 * one way: a widget's signal handler writes the new value into the state's fields, or calls a
 * state method such as setVatOverride or save. Output comes back through refresh, which takes a
 * ComposerFrame and writes fields, pickers, totals and messages into the widgets. The two
 * directions would feed each other, so handlers and refresh compare values before they write in
 * most places where a programmatic change could echo. The constructor leaves the widgets largely
 * unfilled, so a first refresh has to follow it.
 */
#include "composer/views/MetadataPane.h"

#include "composer/ClientInitials.h"
#include "composer/ComposerState.h"
#include "composer/views/ComposerWidgets.h"
#include "platform/icons/Symbols.h"
#include "pricing/NumberTexts.h"
#include "records/MoneyRounding.h"
#include "store/AppStore.h"
#include "text/ComposerFormat.h"
#include "text/Loc.h"
#include "text/TextFill.h"
#include "text/TripTexts.h"
#include "ui/ButtonStyles.h"
#include "ui/DateStepper.h"
#include "ui/MenuText.h"
#include "ui/MoneyField.h"
#include "ui/QELTextFieldStyle.h"
#include "ui/QELToggle.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

using namespace ComposerWidgets;
using namespace SymbolLiterals;

namespace {

// The visible caption is a separate label, so the field carries its name itself for screen
// readers. It has no parent yet; the layout it is added to gives it one.
QLineEdit* lineField(const QString& name)
{
    auto* field = new QLineEdit;
    field->setAccessibleName(name);
    QELTextFieldStyle::apply(field);
    return field;
}

QPlainTextEdit* textEditor(const QString& name, int minimumHeight, int maximumHeight)
{
    auto* editor = new QPlainTextEdit;
    editor->setAccessibleName(name);
    // Tab moves on to the next control instead of being typed into the text, so the form can be
    // walked through by keyboard.
    editor->setTabChangesFocus(true);
    editor->setMinimumHeight(minimumHeight);
    editor->setMaximumHeight(maximumHeight);
    editor->setFont(Theme::systemFont(12));
    // The style sheet holds the colors as plain text, so it is built inside the callback, where
    // the theme's colors are read anew on each run.
    followAppearance(editor, [editor] {
        editor->setStyleSheet(
            QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: 1px solid %3; "
                           "border-radius: 10px; padding: 4px; }")
                .arg(Theme::surfaceWarm().name(), Theme::textPrimary().name(), Theme::divider().name()));
    });
    return editor;
}

// Stacks a small caption over a field. The box becomes the field's parent through the layout, so
// hiding or deleting the box takes the field with it.
QWidget* captioned(const QString& caption, QWidget* field)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(label(caption, 10, QFont::Normal, Theme::textMuted));
    column->addWidget(field);
    return box;
}

// Puts the caption beside the switch and also makes it the switch's accessible name. The label
// takes the spare width, which keeps the switch at its own size on the leading side.
QWidget* switchRow(QELToggle* toggle, const QString& caption)
{
    toggle->setAccessibleName(caption);
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(toggle);
    layout->addWidget(label(caption, 11, QFont::DemiBold, Theme::textPrimary), 1);
    return row;
}

// A push button that looks like a text box and opens a menu. The menu starts empty and belongs to
// the button; the constructor connects its aboutToShow to the method that fills it. The style
// hides the built-in menu arrow.
QPushButton* menuBox(const QString& name)
{
    auto* button = new QPushButton;
    button->setAccessibleName(name);
    button->setMenu(new QMenu(button));
    followAppearance(button, [button] {
        button->setStyleSheet(
            QStringLiteral("QPushButton { text-align: left; padding: 6px 10px; background: %1; "
                           "color: %2; border: 1px solid %3; border-radius: 8px; }"
                           "QPushButton::menu-indicator { image: none; width: 0; }")
                .arg(Theme::surfaceWarm().name(), Theme::textPrimary().name(), Theme::divider().name()));
    });
    return button;
}

// The round avatar with a client's initials.
QIcon avatar(const QString& initials)
{
    // The picture is drawn at 44 pixels and the client picker shows icons at 22, so it has twice
    // the pixels of its logical size. The gradient is painted into the pixmap, so a theme change
    // shows only once a new avatar is made.
    QPixmap picture(44, 44);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 44, 44);
    fill.setColorAt(0, Theme::primary());
    fill.setColorAt(1, Theme::primaryDeep());
    painter.setBrush(fill);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(0, 0, 44, 44));
    // The pen was off so that the circle got no outline. Text is drawn with the pen, so without
    // setting it again the initials would not appear.
    painter.setPen(Qt::white);
    painter.setFont(Theme::systemFont(18, QFont::Black));
    painter.drawText(QRectF(0, 0, 44, 44), Qt::AlignCenter, initials);
    return QIcon(picture);
}

// Percents as the rate line writes them: "21% / 9%".
QString rateLine(const QList<Earnings::VatGroup>& groups)
{
    // Keeps the order of the groups and writes one percent for each. An empty list gives an empty
    // string, which is why refresh picks another text for that case.
    QStringList parts;
    for (const Earnings::VatGroup& group : groups)
        parts.append(Earnings::formatPercent(group.percent) + u'%');
    return parts.join(QStringLiteral(" / "));
}

} // namespace

// Creates the widgets, connects them to the state and lays them out. The state is held by
// reference and has to outlive the pane. Members are initialized in the order of their
// declaration, and m_totalsRows is built on m_totals, so m_totals must stay declared before it.
// Only the due date is given its value from the state here.
MetadataPane::MetadataPane(ComposerState& state, QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_number(lineField(text("invoiceNumberLabel")))
    , m_dueSwitch(new QELToggle)
    , m_due(new DateStepper(state.fields().due))
    , m_clientPicker(menuBox(tripText(QStringLiteral("tripPickClient"), Loc::currentCode())))
    , m_clientName(lineField(text("invoiceClientNameLabel")))
    , m_clientEmail(lineField(text("invoiceClientEmailLabel")))
    , m_clientAddress(textEditor(text("invoiceClientAddressLabel"), 56, 72))
    , m_saveClient(new QELToggle)
    , m_templatePicker(menuBox(text("templateFallbackTitle")))
    , m_vatRates(label(QString(), 12, QFont::DemiBold, Theme::textPrimary))
    , m_vatSwitch(new QELToggle)
    , m_vatRow(new QWidget)
    , m_vatField(new MoneyField(QStringLiteral("21"), 21.0, MoneyInput::Kind::number, true))
    , m_notes(textEditor(text("invoiceNotesLabel"), 80, 160))
    , m_totals(new QWidget)
    , m_totalsRows(new QVBoxLayout(m_totals))
    , m_actions(new QWidget)
    , m_actionMessage(label(QString(), 11, QFont::Normal, Theme::danger))
    , m_saveDraft(new QPushButton(text("invoiceSaveDraft")))
    , m_saveSent(new QPushButton(text("invoiceSaveSent")))
    , m_download(new QPushButton(text("macDownloadPdf")))
{
    // Ties a line edit to one string of the fields, named by a member pointer. textEdited fires
    // for the user's typing but not for setText, so refresh can fill the field without the value
    // coming back as an edit.
    const auto bindLine = [this](QLineEdit* field, QString ComposerFields::*member) {
        connect(field, &QLineEdit::textEdited, this, [this, member](const QString& typed) {
            m_state.edit([&](ComposerFields& f) { f.*member = typed; });
        });
    };
    // QPlainTextEdit has no signal for user edits alone: textChanged also fires when refresh calls
    // setPlainText. By then the state already holds that text, so the comparison ends the round
    // there instead of starting another edit.
    const auto bindText = [this](QPlainTextEdit* editor, QString ComposerFields::*member) {
        connect(editor, &QPlainTextEdit::textChanged, this, [this, editor, member] {
            const QString typed = editor->toPlainText();
            if (m_state.fields().*member != typed)
                m_state.edit([&](ComposerFields& f) { f.*member = typed; });
        });
    };
    bindLine(m_number, &ComposerFields::invoiceNumber);
    bindLine(m_clientName, &ComposerFields::clientName);
    bindLine(m_clientEmail, &ComposerFields::clientEmail);
    bindText(m_clientAddress, &ComposerFields::clientAddress);
    bindText(m_notes, &ComposerFields::notes);

    // A switch that follows the composer's values says so too: only a change is the user's.
    connect(m_dueSwitch, &QELToggle::toggled, this, [this](bool on) {
        if (on != m_state.fields().dueEnabled)
            m_state.edit([&](ComposerFields& f) { f.dueEnabled = on; });
    });
    m_due->setAccessibleName(text("invoiceDue"));
    connect(m_due, &DateStepper::dateChanged, this,
            [this](const QDateTime& date) { m_state.edit([&](ComposerFields& f) { f.due = date; }); });

    // The menu is filled each time it is about to open, so it lists the clients and the selection
    // as they are at that moment, and a changed list needs no signal of its own.
    connect(m_clientPicker->menu(), &QMenu::aboutToShow, this, &MetadataPane::fillClientMenu);
    m_clientPicker->setIconSize(QSize(22, 22));
    connect(m_saveClient, &QELToggle::toggled, this, [this](bool on) {
        if (on != m_state.fields().autoSaveClient)
            m_state.edit([&](ComposerFields& f) { f.autoSaveClient = on; });
    });
    // The row is kept as a member because refresh hides the switch and its caption together.
    m_saveClientRow = switchRow(m_saveClient, text("macSaveAsClient"));
    m_saveClientRow->setToolTip(text("macSaveAsClientHelp"));

    connect(m_templatePicker->menu(), &QMenu::aboutToShow, this, &MetadataPane::fillTemplateMenu);

    m_vatRates->setWordWrap(true);
    QLabel* hint = label(general("inv.vat.hint"), 10, QFont::Normal, Theme::textMuted);
    hint->setWordWrap(true);
    // This switch goes through setVatOverride rather than a plain edit of the field, unlike the
    // due date and save client switches.
    connect(m_vatSwitch, &QELToggle::toggled, this, [this](bool on) {
        if (on != m_state.fields().vatOverride)
            m_state.setVatOverride(on);
    });
    m_vatField->setFixedWidth(120);
    m_vatField->setAccessibleName(general("inv.vat.override"));
    connect(m_vatField, &MoneyField::valueChanged, this, [this](std::optional<double> value) {
        // Without a value the stored percent stays as it was. For example, after 9 has been
        // entered, a change that reports no value leaves vatPercent at 9.
        if (value)
            m_state.edit([&](ComposerFields& f) { f.vatPercent = *value; });
    });
    // Whether the entry is invalid is kept in the state apart from the percent, so the state can
    // know of a bad entry while vatPercent still holds the last number.
    connect(m_vatField, &MoneyField::invalidChanged, this, [this](bool invalid) {
        if (invalid != m_state.fields().vatInvalid)
            m_state.edit([&](ComposerFields& f) { f.vatInvalid = invalid; });
    });
    auto* vatRow = new QHBoxLayout(m_vatRow);
    vatRow->setContentsMargins(0, 0, 0, 0);
    vatRow->addWidget(m_vatField, 0, Qt::AlignTop);
    QLabel* percent = label(QStringLiteral("%"), 12, QFont::Normal, Theme::textMuted);
    // Both widgets are aligned to the top, so this margin lowers the percent sign towards the text
    // line inside the field.
    percent->setContentsMargins(0, 7, 0, 0);
    vatRow->addWidget(percent, 0, Qt::AlignTop);
    vatRow->addStretch(1);

    // The style rule selects by this name, so the background and rounded corners apply to the card
    // alone and are not handed down to the rows inside it.
    m_totals->setObjectName(QStringLiteral("totals"));
    m_totals->setAttribute(Qt::WA_StyledBackground);
    followAppearance(m_totals, [this] {
        m_totals->setStyleSheet(QStringLiteral("#totals { background: %1; border-radius: 10px; }")
                                    .arg(Theme::highlight().name()));
    });
    m_totalsRows->setContentsMargins(12, 12, 12, 12);
    m_totalsRows->setSpacing(6);

    m_actionMessage->setWordWrap(true);
    m_actionMessage->setAlignment(Qt::AlignCenter);
    GhostButtonStyle::apply(m_saveDraft);
    PrimaryButtonStyle::apply(m_saveSent);
    GhostButtonStyle::apply(m_download);
    // One callback renews all three icons, since their colors are fixed when the icon is made. The
    // sent button's icon is white in every theme.
    followAppearance(m_actions, [this] {
        m_saveDraft->setIcon(Symbols::icon("tray.and.arrow.down"_sym, Theme::primaryDeep()));
        m_saveSent->setIcon(Symbols::icon("paperplane.fill"_sym, Qt::white));
        m_download->setIcon(Symbols::icon("square.and.arrow.down"_sym, Theme::primaryDeep()));
    });
    // Both save buttons take the same path through the state and differ only in the status they
    // pass. The download does not go through save: it is handed on as the exportRequested signal.
    connect(m_saveDraft, &QPushButton::clicked, this, [this] { m_state.save(InvoiceStatus::draft); });
    connect(m_saveSent, &QPushButton::clicked, this, [this] { m_state.save(InvoiceStatus::sent); });
    connect(m_download, &QPushButton::clicked, this, &MetadataPane::exportRequested);
    // The buttons take the pane's width, whatever their label needs.
    for (QPushButton* button : {m_saveDraft, m_saveSent, m_download})
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* actionColumn = new QVBoxLayout(m_actions);
    actionColumn->setContentsMargins(0, 8, 0, 0);
    actionColumn->setSpacing(8);
    // The message sits inside the actions box above the buttons, so it is hidden along with them
    // when the invoice has no lines.
    actionColumn->addWidget(m_actionMessage);
    actionColumn->addWidget(m_saveDraft);
    actionColumn->addWidget(m_saveSent);
    actionColumn->addWidget(m_download);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(sectionLabel(text("invoiceWordTitle")));
    column->addWidget(captioned(text("invoiceNumberLabel"), m_number));
    column->addWidget(switchRow(m_dueSwitch, text("invoiceDue")));
    // The date stands in the column by itself, outside the switch's row, so refresh can hide it
    // while the switch stays in view.
    column->addWidget(m_due);
    column->addWidget(sectionLabel(text("invoiceBillTo")));
    column->addWidget(m_clientPicker);
    column->addWidget(captioned(text("invoiceClientNameLabel"), m_clientName));
    column->addWidget(captioned(text("invoiceClientEmailLabel"), m_clientEmail));
    column->addWidget(captioned(text("invoiceClientAddressLabel"), m_clientAddress));
    column->addWidget(m_saveClientRow);
    column->addWidget(sectionLabel(text("templateFallbackTitle")));
    column->addWidget(m_templatePicker);
    column->addWidget(sectionLabel(text("invoiceVat")));
    column->addWidget(m_vatRates);
    column->addWidget(hint);
    column->addWidget(switchRow(m_vatSwitch, general("inv.vat.override")));
    column->addWidget(m_vatRow);
    column->addWidget(sectionLabel(text("invoiceNotesLabel")));
    column->addWidget(m_notes);
    column->addSpacing(4);
    column->addWidget(m_totals);
    column->addWidget(m_actions);
    // The stretch takes up the height left over, so the sections stay together at the top when the
    // totals and actions are hidden.
    column->addStretch(1);
}

// Rebuilds the client menu from nothing: no client, then the saved clients, then the company
// search. Clearing first deletes the actions of the last opening; without it every opening would
// add the entries again. The separator above the clients is left out when there are none.
void MetadataPane::fillClientMenu()
{
    QMenu* menu = m_clientPicker->menu();
    menu->clear();
    menu->addAction(text("invoiceNoClient"), this, [this] { m_state.clearClient(); });
    const QList<Client>& clients = m_state.store().account().clients();
    if (!clients.isEmpty()) {
        menu->addSeparator();
        for (const Client& client : clients) {
            // The lambda keeps its own copy of the client, because it runs after this method has
            // returned and must not depend on the loop's reference or on the list staying
            // unchanged.
            QAction* item =
                menu->addAction(menuText(client.name), this, [this, client] { m_state.useClient(client); });
            // The tick follows the selected id, not the typed name. While no client is selected,
            // no entry matches and none is ticked.
            if (m_state.fields().selectedClientId == client.id)
                item->setIcon(Symbols::icon("checkmark"_sym, Theme::textPrimary()));
        }
    }
    menu->addSeparator();
    menu->addAction(tripText(QStringLiteral("companySearch"), Loc::currentCode()) + QStringLiteral("\u2026"),
                    this, &MetadataPane::companySearchRequested);
}

// Rebuilds the template menu in the same way, with an entry for no template first, which passes an
// empty optional to chooseTemplate. No entry is ticked; the picker's own text shows the choice.
// Each action keeps just the id, so the state looks the template up when it is chosen.
void MetadataPane::fillTemplateMenu()
{
    QMenu* menu = m_templatePicker->menu();
    menu->clear();
    menu->addAction(text("macTemplateNone"), this, [this] { m_state.chooseTemplate(std::nullopt); });
    for (const InvoiceTemplate& invoiceTemplate : m_state.store().account().invoiceTemplates()) {
        const QString id = invoiceTemplate.id;
        menu->addAction(menuText(invoiceTemplate.name), this, [this, id] { m_state.chooseTemplate(id); });
    }
}

// Shows the selected client on the picker as name and email, or an invitation to pick one. An id
// that matches no client in the list ends in the second case too, so the picker never depends on
// the id being a known one.
void MetadataPane::refreshClientPicker()
{
    const ComposerFields& fields = m_state.fields();
    const Client* picked = nullptr;
    for (const Client& client : m_state.store().account().clients()) {
        if (fields.selectedClientId == client.id) {
            picked = &client;
            break;
        }
    }
    QString lines;
    if (picked) {
        lines = picked->name;
        // The email may be absent or present but empty. Both give the name alone, without a blank
        // second line.
        if (picked->email && !picked->email->isEmpty())
            lines += u'\n' + *picked->email;
    } else {
        // The second line puts the number of saved clients in the place of n; with three clients,
        // 3 is filled in, and with none it is 0.
        lines = tripText(QStringLiteral("tripPickClient"), Loc::currentCode()) + u'\n' +
                TextFill::braces(
                    text("macClientsOnList"),
                    {{QStringLiteral("n"), QString::number(m_state.store().account().clients().size())}});
    }
    m_clientPicker->setText(menuText(lines));
    m_clientPicker->setIcon(avatar(clientInitials(picked ? picked->name : QStringLiteral("?"))));
}

// Writes the state's fields and the frame's figures into the widgets. It can run after any edit,
// including one made by the field being typed in, so a text is replaced only when it differs.
// Values that come from the fields are read from the state; VAT groups, lines and amounts come
// from the frame.
void MetadataPane::refresh(const ComposerFrame& frame)
{
    const ComposerFields& fields = m_state.fields();
    // setText moves the cursor to the end. While the user types in the middle of a number, the
    // state already equals the field, so skipping the equal case keeps the cursor in place.
    const auto sync = [](QLineEdit* field, const QString& value) {
        if (field->text() != value)
            field->setText(value);
    };
    // setPlainText also drops the undo history and puts the cursor at the start, so an unneeded
    // call would disturb typing more than in a line edit.
    const auto syncText = [](QPlainTextEdit* editor, const QString& value) {
        if (editor->toPlainText() != value)
            editor->setPlainText(value);
    };
    sync(m_number, fields.invoiceNumber);
    sync(m_clientName, fields.clientName);
    sync(m_clientEmail, fields.clientEmail);
    syncText(m_clientAddress, fields.clientAddress);
    syncText(m_notes, fields.notes);
    // If this sets off toggled, the handler finds the state equal to the new value and does
    // nothing. The same holds for the save client and VAT switches below.
    m_dueSwitch->setOn(fields.dueEnabled);
    m_due->setVisible(fields.dueEnabled);
    if (m_due->date() != fields.due)
        m_due->setDate(fields.due);
    refreshClientPicker();
    // Saving as a new client is offered only while no saved client is selected. This tests the id
    // itself, not whether it was found in the list.
    m_saveClientRow->setVisible(!fields.selectedClientId);
    m_saveClient->setOn(fields.autoSaveClient);

    // There may be no chosen template, in which case the pointer is null and the text for none is
    // shown.
    const InvoiceTemplate* chosen = m_state.selectedTemplate();
    m_templatePicker->setText(menuText(chosen ? chosen->name : text("macTemplateNone")));
    m_templatePicker->setIcon(Symbols::icon("doc.richtext"_sym, Theme::primary()));

    m_vatRates->setText(frame.vat.groups.isEmpty() ? general("inv.vat.none") : rateLine(frame.vat.groups));
    m_vatSwitch->setOn(fields.vatOverride);
    m_vatRow->setVisible(fields.vatOverride);
    // An invalid entry is left alone so the user can finish correcting it; writing the stored
    // percent would wipe out what was typed. A valid one is replaced only when the state holds
    // another percent, for example 9 in the field and 21 in the state.
    if (fields.vatOverride && !m_vatField->isInvalid() && m_vatField->value() != fields.vatPercent)
        m_vatField->setValue(fields.vatPercent);

    // Without lines there is nothing to total or save, so both boxes are hidden and the rows are
    // not rebuilt. The next frame with lines replaces whatever rows the card still holds.
    const bool hasLines = !frame.draft.lines.isEmpty();
    m_totals->setVisible(hasLines);
    m_actions->setVisible(hasLines);
    if (hasLines)
        refreshTotals(frame);

    const bool ready = m_state.billingStateReady();
    QString message;
    // One message is shown at a time and the first that applies wins: billing state not ready,
    // number taken, save error, print notice. A save error therefore stays out of sight while the
    // number is reported as taken. When the state is not ready but gives no error, a general text
    // stands in.
    if (!ready)
        message = m_state.billingStateError().value_or(general("inv.err.notReady"));
    else if (const std::optional<QString> taken = m_state.numberTakenMessage())
        message = *taken;
    else if (fields.saveError)
        message = *fields.saveError;
    else if (fields.printNotice)
        message = *fields.printNotice;
    m_actionMessage->setText(message);
    m_actionMessage->setVisible(!message.isEmpty());
    const bool disabled = m_state.savingDisabled();
    m_saveDraft->setEnabled(!disabled);
    m_saveSent->setEnabled(!disabled);
    // The download has its own condition. It is held back by the VAT alone, so it can be open
    // while both save buttons are disabled.
    m_download->setEnabled(!m_state.vatBlocked());
}

// Replaces all rows of the totals card with those of the frame: subtotal, VAT, a line and the
// total. Rows are made new each time because their number depends on the VAT groups.
void MetadataPane::refreshTotals(const ComposerFrame& frame)
{
    // takeAt hands over the item without deleting it, and the item does not own its widget, so
    // both are deleted here, the widget first while the item can still name it. Deleting at once
    // rather than later also keeps old rows out of what totalsRows finds.
    while (QLayoutItem* item = m_totalsRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Amounts follow the currency and language of the frame, so they match the invoice even where
    // the window uses another language.
    const auto money = [&](double amount) {
        return ComposerFormat::money(amount, frame.currency, frame.lang);
    };
    const auto addRow = [&](const QString& caption, double value, bool bold) {
        auto* row = new QWidget;
        // totalsRows finds the rows by this name; a row without it would be displayed but missing
        // from that list.
        row->setObjectName(QStringLiteral("totalsRow"));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        QLabel* name = label(caption, bold ? 13 : 12, bold ? QFont::Black : QFont::Medium,
                             bold ? Theme::textPrimary : Theme::textMuted);
        QLabel* amount =
            label(money(value), bold ? 14 : 12, bold ? QFont::Black : QFont::DemiBold, Theme::textPrimary);
        QFont mono = amount->font();
        mono.setFamilies({QStringLiteral("monospace")});
        amount->setFont(mono);
        layout->addWidget(name);
        layout->addStretch(1);
        layout->addWidget(amount);
        // Joins caption and formatted amount into one text, so a screen reader can give the row as
        // a whole. totalsRows returns the same text.
        row->setAccessibleName(caption + QStringLiteral(": ") + amount->text());
        m_totalsRows->addWidget(row);
    };
    const double subtotal = frame.composition.subtotal();
    addRow(general("inv.subtotal"), subtotal, false);
    // With a single rate the row names just the percent. With several, each row also gives the
    // base it applies to: 100.00 at 21% and 50.00 at 9% give two rows, of 21.00 and 4.50. Without
    // groups the loop adds no row.
    if (frame.vat.groups.size() == 1) {
        const Earnings::VatGroup& group = frame.vat.groups.first();
        addRow(TextFill::printfStyle(general("inv.vat.row"), {Earnings::formatPercent(group.percent)}),
               group.amount, false);
    } else {
        for (const Earnings::VatGroup& group : frame.vat.groups)
            addRow(TextFill::printfStyle(general("inv.vat.rowOver"),
                                         {Earnings::formatPercent(group.percent), money(group.base)}),
                   group.amount, false);
    }
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    m_totalsRows->addWidget(divider);
    // Adding two doubles can leave a tiny remainder, as 0.1 + 0.2 does, so the sum is rounded
    // again before it is shown. A subtotal of 150.00 with 25.50 VAT gives 175.50.
    addRow(general("inv.total"), round2(frame.vat.vatAmount + subtotal), true);
}

// Reads the rows back from the widgets instead of computing them again, so the result is what the
// card holds. The dividing line has no such object name and is left out.
QStringList MetadataPane::totalsRows() const
{
    QStringList rows;
    for (const QWidget* row : m_totals->findChildren<QWidget*>(QStringLiteral("totalsRow")))
        rows.append(row->accessibleName());
    return rows;
}

#include "moc_MetadataPane.cpp"
