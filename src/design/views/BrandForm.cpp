/*
 * Builds the editable brand form and keeps its widgets in step with two values, m_design and
 * m_status. An edit goes from a field through its member pointer into m_design and out as
 * designChanged; a design set from outside goes the other way through showDesign and is not
 * announced. showStatus turns the pane's state into enabled buttons, spinners and message boxes.
 * The upload route creates widgets that the website route leaves null, so both show methods return
 * early for the website, and the constructor calls them only after everything is built.
 */
#include "design/views/BrandForm.h"

#include "ai/views/AIOffNotice.h"
#include "design/views/DesignPreviewTexts.h"
#include "design/views/LabeledField.h"
#include "ui/BusySpinner.h"
#include "ui/ButtonStyles.h"
#include "ui/DividerLine.h"
#include "ui/QELToggle.h"
#include "ui/SheetChrome.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"
#include "ui/ThemedText.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace SymbolLiterals;
using Route = BrandDesignRules::Route;
namespace Texts = DesignPreviewTexts;

namespace {

QLabel* smallTitle(const QString& text)
{
    QFont font = Theme::systemFont(10, QFont::Black);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    return SheetChrome::text(text, font, Theme::textMuted);
}

QLabel* note(const QString& text)
{
    return SheetChrome::text(text, Theme::systemFont(11), Theme::textMuted, true);
}

// The red box of a flow's message.
QLabel* errorBox()
{
    auto* box = new QLabel;
    // Plain text, so that a message containing markup is shown literally.
    box->setTextFormat(Qt::PlainText);
    box->setWordWrap(true);
    box->setMargin(8);
    box->setFont(Theme::systemFont(11));
    box->setAutoFillBackground(true);
    // The palette holds fixed colours, so it is filled again from the theme when the appearance
    // changes. It starts from the box's own palette, which leaves the other roles as they are.
    followAppearance(box, [box] {
        QPalette palette = box->palette();
        palette.setColor(QPalette::Window, Theme::dangerSoft());
        palette.setColor(QPalette::WindowText, Theme::danger());
        box->setPalette(palette);
    });
    box->hide();
    return box;
}

// Equal stretch gives both sides the same share of the row's spare width.
QWidget* pair(QWidget* left, QWidget* right, int spacing)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->addWidget(left, 1);
    layout->addWidget(right, 1);
    return row;
}

// Visibility follows whether there is a message, not its length: nullopt hides the box, while a
// present but empty string would show it without text.
void showError(QLabel* box, const std::optional<QString>& message)
{
    box->setText(message.value_or(QString()));
    box->setVisible(message.has_value());
}

} // namespace

// The route is fixed for the life of the form and picks both the starting design and the widgets
// that exist. The order of the addWidget calls is the order on screen, with the pick problem on
// top of the upload form.
BrandForm::BrandForm(Route route, QWidget* parent)
    : QWidget(parent)
    , m_route(route)
    , m_design(route == Route::pdfUpload ? BrandDesign::forUpload() : BrandDesign::forWebsite())
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 12, 12);
    column->setSpacing(route == Route::pdfUpload ? 12 : 10);

    if (route == Route::pdfUpload) {
        m_pickProblem = errorBox();
        column->addWidget(m_pickProblem);
        column->addWidget(buildUploadHeader());
        m_aiOff = new AIOffNotice(false, {}, content);
        column->addWidget(m_aiOff);
        m_aiError = errorBox();
        column->addWidget(m_aiError);
    } else {
        column->addWidget(smallTitle(Texts::siteTitle()));
    }

    column->addWidget(addField(Texts::company(), false, &BrandDesign::company));
    column->addWidget(addField(Texts::address(), true, &BrandDesign::address));
    column->addWidget(pair(addField(Texts::email(), false, &BrandDesign::email),
                           addField(Texts::phone(), false, &BrandDesign::phone), 8));
    column->addWidget(addField(Texts::website(), false, &BrandDesign::website));
    column->addSpacing(4);
    column->addWidget(dividerLine());
    column->addSpacing(4);
    column->addWidget(pair(addField(Texts::kvk(), false, &BrandDesign::kvk),
                           addField(Texts::btw(), false, &BrandDesign::btw), 8));
    column->addWidget(addField(Texts::iban(), false, &BrandDesign::iban));
    column->addWidget(addField(Texts::bank(), false, &BrandDesign::bankName));
    column->addSpacing(4);
    column->addWidget(dividerLine());
    column->addSpacing(4);

    m_darkBanner = new QELToggle;
    m_darkBanner->setAccessibleName(Texts::darkBanner());
    m_darkBanner->setFocusPolicy(Qt::StrongFocus);
    connect(m_darkBanner, &QAbstractButton::toggled, this, [this](bool on) {
        // Only a real change is announced; a toggle that matches the design ends here.
        if (m_design.headerDark == on)
            return;
        m_design.headerDark = on;
        announce();
    });
    auto* switchRow = new QWidget;
    auto* switchLayout = new QHBoxLayout(switchRow);
    switchLayout->setContentsMargins(0, 0, 0, 0);
    switchLayout->setSpacing(6);
    switchLayout->addWidget(m_darkBanner);
    switchLayout->addWidget(
        SheetChrome::text(Texts::darkBanner(), Theme::systemFont(12), Theme::textPrimary));
    // Made before the branch because both routes show it, each in its own arrangement beside the
    // switch.
    LabeledField* accent = addField(Texts::accent(), false, &BrandDesign::accentHex);
    if (route == Route::pdfUpload) {
        auto* header = new QWidget;
        auto* headerColumn = new QVBoxLayout(header);
        headerColumn->setContentsMargins(0, 0, 0, 0);
        headerColumn->setSpacing(4);
        headerColumn->addWidget(
            SheetChrome::text(Texts::headerStyle(), Theme::systemFont(10), Theme::textMuted));
        // The switch row fills half of the form's width here, and the stretch keeps the toggle and
        // its label together at the left.
        switchLayout->addStretch(1);
        headerColumn->addWidget(switchRow);
        column->addWidget(pair(accent, header, 10));
    } else {
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        layout->addWidget(accent, 1);
        // Without stretch the switch takes only the width it needs and the accent field gets the
        // rest; the bottom alignment sets the switch low beside the taller captioned field.
        layout->addWidget(switchRow, 0, Qt::AlignBottom);
        column->addWidget(row);
    }
    column->addWidget(addField(Texts::footer(), true, &BrandDesign::footer));

    if (route == Route::pdfUpload) {
        column->addSpacing(4);
        column->addWidget(buildRecreationBlock());
    }
    column->addSpacing(route == Route::pdfUpload ? 6 : 8);
    column->addWidget(buildBottomRow());
    column->addStretch(1);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget, which turns the background fill on for the widget it is given.
    // With both fills off, what lies behind the form shows through.
    content->setAutoFillBackground(false);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    // Needs every field, the switch and the upload widgets in place, since it writes to them
    // without null checks.
    showDesign();
    showStatus();
}

// Creates m_rerun and its spinner, which showStatus then drives through aiBusy and hasPickedData.
QWidget* BrandForm::buildUploadHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(smallTitle(Texts::learnedTitle()));
    titles->addWidget(note(Texts::learnedSubtitle()));
    row->addLayout(titles);
    row->addStretch(1);
    m_rerunSpinner = new BusySpinner(14);
    row->addWidget(m_rerunSpinner);
    m_rerun = new QPushButton(Texts::rerunAI());
    m_rerun->setIcon(Symbols::icon("sparkles"_sym, Theme::primaryDeep()));
    GhostButtonStyle::apply(m_rerun);
    m_rerun->setFont(Theme::systemFont(11, QFont::DemiBold));
    connect(m_rerun, &QPushButton::clicked, this, [this] {
        // The button is also disabled without a picked PDF; this check keeps the signal from going
        // out even if the click arrives anyway.
        if (m_status.hasPickedData)
            emit rerunAIRequested();
    });
    row->addWidget(m_rerun);
    return header;
}

// Creates the widgets that showDesign and showStatus update for the recreation: the note, both
// buttons, the spinner and the error box. The recreate button only sends a signal, while removing
// the AI version is done here, on the form's own design.
QWidget* BrandForm::buildRecreationBlock()
{
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addSpacing(4);
    column->addWidget(dividerLine());
    column->addSpacing(4);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    QLabel* recreationTitle = smallTitle(Texts::recreationBlockTitle());
    recreationTitle->setWordWrap(true); // the form's column is narrow beside the button
    titles->addWidget(recreationTitle);
    m_recreationNote = note(Texts::recreationHint());
    titles->addWidget(m_recreationNote);
    // The titles take the spare width, so the wrapped lines get as much room as the spinner and
    // the button leave.
    row->addLayout(titles, 1);
    m_recreateSpinner = new BusySpinner(14);
    row->addWidget(m_recreateSpinner, 0, Qt::AlignTop);
    m_recreate = new QPushButton(Texts::recreate());
    m_recreate->setIcon(Symbols::icon("wand.and.rays"_sym, Qt::white));
    PrimaryButtonStyle::apply(m_recreate);
    m_recreate->setFont(Theme::systemFont(12, QFont::DemiBold));
    connect(m_recreate, &QPushButton::clicked, this, &BrandForm::recreateRequested);
    row->addWidget(m_recreate, 0, Qt::AlignTop);
    column->addLayout(row);

    m_removeAI = new QPushButton(Texts::removeAIVersion());
    m_removeAI->setFlat(true);
    m_removeAI->setCursor(Qt::PointingHandCursor);
    m_removeAI->setFont(Theme::systemFont(11));
    followAppearance(m_removeAI, [button = m_removeAI] {
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, Theme::danger());
        button->setPalette(palette);
    });
    // The form changes its own design here, so it has to refresh itself as well as announce:
    // showDesign hides this button and restores the first-time texts once the template is empty.
    connect(m_removeAI, &QPushButton::clicked, this, [this] {
        m_design.removeAITemplate();
        showDesign();
        announce();
    });
    column->addWidget(m_removeAI, 0, Qt::AlignLeft);

    m_generationError = errorBox();
    column->addWidget(m_generationError);
    return block;
}

QWidget* BrandForm::buildBottomRow()
{
    // The upload form's two buttons do not fit side by side in its column:
    // "Use a different PDF" stands on a line of its own above the save button.
    auto* bottom = new QWidget;
    auto* rows = new QVBoxLayout(bottom);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    if (m_route == Route::pdfUpload) {
        m_differentPDF = new QPushButton(Texts::differentPDF());
        GhostButtonStyle::apply(m_differentPDF);
        // The cleared design is announced before the request goes out, so a listener to
        // differentPDFRequested finds the form already reset.
        connect(m_differentPDF, &QPushButton::clicked, this, [this] {
            m_design = resetForAnotherPDF(m_design);
            showDesign();
            announce();
            emit differentPDFRequested();
        });
        row->addWidget(m_differentPDF);
        rows->addLayout(row);
        // The first row now belongs to the outer layout; row is pointed at a second one, so the
        // save button below lands on its own line.
        row = new QHBoxLayout;
        row->setSpacing(8);
        row->addStretch(1);
    }
    m_saveSpinner = new BusySpinner(14);
    row->addWidget(m_saveSpinner);
    m_save = new QPushButton(Texts::saveTemplate());
    PrimaryButtonStyle::apply(m_save);
    connect(m_save, &QPushButton::clicked, this, &BrandForm::saveRequested);
    row->addWidget(m_save);
    rows->addLayout(row);
    return bottom;
}

// Ties one field to one text of the design, for example the bank field to BrandDesign::bankName.
// The pair is stored in m_fields, where showDesign finds it to write the text back and field finds
// it by caption; a field made without this method would miss both.
LabeledField* BrandForm::addField(const QString& caption, bool multiline, QString BrandDesign::*member)
{
    auto* field = new LabeledField(caption, multiline);
    connect(field, &LabeledField::edited, this, [this, member](const QString& text) {
        // Ends the round trip: when showDesign writes a text into a field, the design already
        // holds it, so nothing is announced even if the field reports the change as an edit.
        if (m_design.*member == text)
            return;
        m_design.*member = text;
        announce();
    });
    m_fields.append({field, member});
    return field;
}

// Replaces the whole design, so edits not present in the given one are lost.
void BrandForm::setDesign(const BrandDesign& design)
{
    m_design = design;
    showDesign();
}

// Replaces the whole status; a message left out of the new one disappears from its box.
void BrandForm::setStatus(const Status& status)
{
    m_status = status;
    showStatus();
}

LabeledField* BrandForm::field(const QString& caption) const
{
    for (const auto& [field, member] : m_fields) {
        // The comparison is exact and the first match wins, so captions have to stay distinct
        // within a form.
        if (field->caption() == caption)
            return field;
    }
    return nullptr;
}

// Works on its own copy; the form's design changes only when the caller assigns the result.
BrandDesign BrandForm::resetForAnotherPDF(BrandDesign design)
{
    for (QString* text : {&design.company, &design.address, &design.email, &design.website, &design.phone,
                          &design.footer, &design.kvk, &design.btw, &design.iban, &design.bankName})
        text->clear();
    design.accentHex = BrandDesignRules::defaultAccent();
    design.headerDark = false;
    design.removeAITemplate();
    return design;
}

void BrandForm::announce()
{
    emit designChanged(m_design);
}

// Copies m_design into the widgets. Call it after each change to m_design that did not come from
// the widgets themselves.
void BrandForm::showDesign()
{
    for (const auto& [field, member] : m_fields)
        field->setText(m_design.*member);
    {
        // Setting the switch from code must not look like a click to anyone connected to its
        // toggled signal; the block ends with this scope.
        const QSignalBlocker quiet(m_darkBanner);
        m_darkBanner->setOn(m_design.headerDark);
    }
    if (m_route != Route::pdfUpload)
        return;
    // A non-empty template is the only mark of an AI version; it decides the note, the button's
    // wording and whether removal is offered.
    const bool hasAIVersion = !m_design.customTemplateHTML.isEmpty();
    m_recreationNote->setText(hasAIVersion ? Texts::recreationDone() : Texts::recreationHint());
    m_recreate->setText(hasAIVersion ? Texts::recreateAgain() : Texts::recreate());
    m_removeAI->setVisible(hasAIVersion);
}

// Each busy flag locks only the button of its own flow, so a running extraction leaves save and
// recreate usable.
void BrandForm::showStatus()
{
    m_save->setEnabled(!m_status.saving);
    m_saveSpinner->setVisible(m_status.saving);
    if (m_route != Route::pdfUpload)
        return;
    m_rerun->setEnabled(!m_status.aiBusy && m_status.hasPickedData);
    m_rerunSpinner->setVisible(m_status.aiBusy);
    // Recreation needs text, the re-run only a picked PDF: for a scan without text the re-run is
    // enabled and this button is not.
    m_recreate->setEnabled(!m_status.generatingTemplate && m_status.hasPickedText);
    m_recreateSpinner->setVisible(m_status.generatingTemplate);
    // The notice gives way while either AI flow runs and returns afterwards if consent is still
    // declined.
    m_aiOff->setVisible(m_status.consentDeclined && !m_status.aiBusy && !m_status.generatingTemplate);
    showError(m_pickProblem, m_status.pickProblem);
    showError(m_aiError, m_status.aiError);
    showError(m_generationError, m_status.generationError);
}

#include "moc_BrandForm.cpp"
