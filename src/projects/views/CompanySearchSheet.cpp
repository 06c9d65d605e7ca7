/*
 * Runs a two-page dialog for finding a company and adding it as a client. A CompanySearchSession
 * holds the query, the results, the picked place and the form values; the widgets pass edits and
 * clicks to it and are filled again from it in refresh() whenever it signals a change. Picking a
 * result turns the search page into the form page, and the back button asks the session to go
 * back. When the session reports an added client, the dialog passes the client on and closes.
 * Because data flows both ways, programmatic updates must not come back as user edits.
 */
#include "projects/views/CompanySearchSheet.h"

#include "platform/icons/Symbols.h"
#include "projects/views/FieldLabel.h"
#include "projects/views/PlaceResultList.h"
#include "projects/views/SheetParts.h"
#include "text/Loc.h"
#include "text/TextFill.h"
#include "text/TripTexts.h"
#include "trips/JSText.h"
#include "ui/ButtonStyles.h"
#include "ui/Painting.h"
#include "ui/PointerCursor.h"
#include "ui/QELTextFieldStyle.h"
#include "ui/SheetChrome.h"
#include "ui/SymbolView.h"
#include "ui/Theme.h"
#include "ui/ThemeFollower.h"
#include "ui/ThemedText.h"

#include <QDesktopServices>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace SymbolLiterals;

namespace {

// The language is read on each call, so a label keeps the language it was built in, while messages
// set by refresh() follow the current one.
QString text(const char* key)
{
    return tripText(QString::fromLatin1(key), Loc::currentCode());
}

// The switch has no default, so compilers can warn when a new failure value lacks a case. Such a
// value would reach Q_UNREACHABLE, which is undefined behaviour in a release build; the return
// after it is there only for compilers that want one.
const char* companySearchFailureKey(CompanySearchSession::Failure failure)
{
    switch (failure) {
    case CompanySearchSession::Failure::quick:
        return "companySearchPressSearch";
    case CompanySearchSession::Failure::search:
        return "companySearchFailed";
    case CompanySearchSession::Failure::directoryUnavailable:
        return "companyDirectoryUnavailable";
    case CompanySearchSession::Failure::unreachable:
        return "companySearchUnreachable";
    case CompanySearchSession::Failure::busy:
        return "companySearchBusy";
    }
    Q_UNREACHABLE();
    return "companySearchFailed";
}

// Plain text format matters here because the form also shows phone, email and website values of a
// found place in such a label, and Qt would otherwise render anything that looks like markup.
QLabel* note(const QString& content = {})
{
    auto* label = new QLabel(content);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    applyTextStyle(label, Theme::systemFont(11), Theme::textMuted);
    return label;
}

// The form's caption: capitals, 10-point heavy, spaced by 1.
QLabel* formLabel(const QString& content)
{
    auto* label = new QLabel(content.toUpper());
    label->setTextFormat(Qt::PlainText);
    QFont font = Theme::systemFont(10, QFont::Black);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    applyTextStyle(label, font, Theme::textMuted);
    return label;
}

QProgressBar* busyBar()
{
    // A range from 0 to 0 makes Qt show a moving busy bar instead of a percentage. The bar starts
    // hidden, and refresh() shows it while the matching session work runs.
    auto* bar = new QProgressBar;
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumHeight(4);
    bar->setAccessibleName(u"Busy"_s);
    bar->setVisible(false);
    return bar;
}

QPushButton* linkButton()
{
    auto* link = new QPushButton(text("companyLookupKvk"));
    link->setFlat(true);
    link->setIcon(Symbols::icon("arrow.up.right.square"_sym, Theme::primaryDeep()));
    link->setAccessibleName(text("companyLookupKvk"));
    link->setCursor(Qt::PointingHandCursor);
    QFont font = Theme::systemFont(13, QFont::Black);
    link->setFont(font);
    // Palette and icon hold colours fixed at the moment they are set, so both are set again when
    // the appearance changes.
    followAppearance(link, [link] {
        QPalette palette = link->palette();
        palette.setColor(QPalette::ButtonText, Theme::primaryDeep());
        link->setPalette(palette);
        link->setIcon(Symbols::icon("arrow.up.right.square"_sym, Theme::primaryDeep()));
    });
    link->setStyleSheet(u"QPushButton { border: none; text-align: left; padding: 4px 0; }"_s);
    return link;
}

// The form's card: the surface colour in a rounded outline of the deep primary colour.
class FormCard : public QWidget
{
public:
    FormCard() { followAppearance(this); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A pen of width 1 is centred on its path, so the outline is pulled in by half a pixel on
        // each side. In a card 100 wide the path runs from 0.5 to 99.5 and the stroke covers 0 to
        // 100, with nothing cut off at the edge.
        const QPainterPath shape =
            Painting::continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12);
        painter.fillPath(shape, Theme::surface());
        painter.setPen(QPen(Theme::primaryDeep(), 1));
        painter.drawPath(shape);
    }
};

} // namespace

// The session and model are created before the body runs because the build methods connect to
// them. Opening a page goes through the stored function m_openPage, which by default hands the
// address to the desktop.
CompanySearchSheet::CompanySearchSheet(AppStore& store, AuthStore& auth, QWidget* parent)
    : QDialog(parent)
    , m_session(new CompanySearchSession(store, auth, this))
    , m_openPage([](const QUrl& page) { QDesktopServices::openUrl(page); })
    , m_model(new PlaceResultModel(this))
{
    QVBoxLayout* column = SheetChrome::frame(this, text("companySearch"), QSize(sheetWidth, sheetHeight));
    column->addWidget(buildHeader());
    column->addWidget(SheetParts::divider());

    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(18, 18, 18, 18);
    // The order of adding fixes the page numbers refresh() uses: 0 is the search pane and 1 the
    // form.
    m_pages = new QStackedWidget;
    m_pages->addWidget(buildSearchPane());
    m_pages->addWidget(buildForm());
    contentColumn->addWidget(m_pages);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll, 1);

    connect(m_session, &CompanySearchSession::changed, this, &CompanySearchSheet::refresh);
    // The client is emitted before accept(), so receivers connected directly handle it while the
    // dialog is still open. accept() then ends in done(), which also cancels pending typing.
    connect(m_session, &CompanySearchSession::added, this, [this](const Client& client) {
        emit clientAdded(client);
        accept();
    });
    // The first refresh must come after both pages are built, since it dereferences widgets of
    // each of them.
    refresh();
    m_query->setFocus();
}

CompanySearchSheet::~CompanySearchSheet() = default;

// The back button is created here but shown by refresh() only while a place is picked.
QWidget* CompanySearchSheet::buildHeader()
{
    m_backButton = new QPushButton;
    m_backButton->setIcon(Symbols::icon("chevron.left"_sym, Theme::primaryDeep()));
    m_backButton->setAccessibleName(text("back"));
    m_backButton->setToolTip(text("back"));
    GhostButtonStyle::apply(m_backButton);
    connect(m_backButton, &QPushButton::clicked, m_session, &CompanySearchSession::back);
    const SheetParts::HeaderLook look{.title = text("companySearch"),
                                      .titleFont = Theme::systemFont(14, QFont::DemiBold),
                                      .subtitle = {},
                                      .spacing = 10,
                                      .cancelText = text("cancel"),
                                      .cancelAutoDefault = true};
    return SheetParts::header(this, {m_backButton, new SymbolView("building.2.fill"_sym, 16, Theme::primary)},
                              look)
        .panel;
}

QWidget* CompanySearchSheet::buildSearchPane()
{
    auto* pane = new QWidget;
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(8);
    m_query = new QLineEdit;
    m_query->setPlaceholderText(text("companySearchHint"));
    m_query->setAccessibleName(text("companySearch"));
    QELTextFieldStyle::apply(m_query);
    // The filter lets the arrow keys move from the text field into the results; see eventFilter().
    m_query->installEventFilter(this);
    // textEdited fires for the user's typing only, so the setText() in refresh() does not send the
    // query back to the session. The name and number fields of the form rely on the same signal.
    connect(m_query, &QLineEdit::textEdited, m_session, &CompanySearchSession::setQuery);
    connect(m_query, &QLineEdit::returnPressed, m_session, &CompanySearchSession::searchNow);
    searchRow->addWidget(m_query, 1);
    m_searchButton = new QPushButton(text("companySearchButton"));
    m_searchButton->setAccessibleName(text("companySearchButton"));
    GhostButtonStyle::apply(m_searchButton);
    // refresh() casts the button's graphics effect to this exact type without a check, so
    // replacing it with another effect means changing that cast too.
    m_searchButton->setGraphicsEffect(new QGraphicsOpacityEffect(m_searchButton));
    connect(m_searchButton, &QPushButton::clicked, m_session, &CompanySearchSession::searchNow);
    searchRow->addWidget(m_searchButton);
    column->addLayout(searchRow);

    m_osmNote = note(text("companyOsmNote"));
    column->addWidget(m_osmNote);
    m_searchBusy = busyBar();
    column->addWidget(m_searchBusy);

    m_paneMessage = new QLabel;
    m_paneMessage->setTextFormat(Qt::PlainText);
    m_paneMessage->setWordWrap(true);
    m_paneMessage->setAlignment(Qt::AlignCenter);
    m_paneMessage->setContentsMargins(0, 14, 0, 14);
    applyTextStyle(m_paneMessage, Theme::systemFont(12), Theme::textMuted);
    column->addWidget(m_paneMessage);

    m_registerLink = linkButton();
    connect(m_registerLink, &QPushButton::clicked, this, [this] { openRegisterPage(m_session->query()); });
    column->addWidget(m_registerLink);

    m_list = new QListView;
    m_list->setModel(m_model);
    m_list->setItemDelegate(new PlaceResultDelegate(m_list));
    m_list->setAccessibleName(text("companySearch"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setMouseTracking(true);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    m_list->installEventFilter(this);
    pointerCursor(m_list->viewport());
    // The clicked row is made current first because pickCurrent() reads the current index, which
    // lets mouse and keyboard share one path.
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        m_list->setCurrentIndex(index);
        pickCurrent();
    });
    column->addWidget(m_list, 1);
    return pane;
}

QWidget* CompanySearchSheet::buildForm()
{
    auto* card = new FormCard;
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);

    m_detailsBusy = busyBar();
    column->addWidget(m_detailsBusy);

    column->addWidget(formLabel(text("invoiceClientNameLabel")));
    m_name = new QLineEdit;
    m_name->setAccessibleName(text("invoiceClientNameLabel"));
    QELTextFieldStyle::apply(m_name);
    connect(m_name, &QLineEdit::textEdited, m_session, &CompanySearchSession::setName);
    column->addWidget(m_name);

    column->addWidget(formLabel(text("companyAddress")));
    m_address = new QPlainTextEdit;
    m_address->setAccessibleName(text("companyAddress"));
    // Without this, Tab would insert a tab character into the address instead of moving to the
    // next field.
    m_address->setTabChangesFocus(true);
    m_address->setFont(Theme::systemFont(13));
    followAppearance(m_address, [this] {
        // The look of the design's text fields, for a field of several lines.
        m_address->setStyleSheet(u"QPlainTextEdit { background: %1; color: %2; border: 1px solid %3; "
                                 u"border-radius: 9px; padding: 4px 6px; }"_s.arg(Theme::surfaceWarm().name(),
                                                                                  Theme::textPrimary().name(),
                                                                                  Theme::divider().name()));
    });
    // The height follows the font, between two and four lines plus 16. With a line spacing of 15
    // the field is at least 46 and at most 76 high; longer addresses scroll.
    const int line = QFontMetrics(m_address->font()).lineSpacing();
    m_address->setMinimumHeight(2 * line + 16);
    m_address->setMaximumHeight(4 * line + 16);
    // QPlainTextEdit has no signal for user edits alone, and textChanged also fires when refresh()
    // sets the text. The comparison stops that echo, because by then the field and the session
    // already agree.
    connect(m_address, &QPlainTextEdit::textChanged, this, [this] {
        if (m_address->toPlainText() != m_session->address())
            m_session->setAddress(m_address->toPlainText());
    });
    column->addWidget(m_address);
    column->addWidget(note(text("companyPinNote")));
    m_contacts = note();
    column->addWidget(m_contacts);

    column->addWidget(formLabel(text("companyKvk")));
    m_kvk = new QLineEdit;
    m_kvk->setPlaceholderText(u"12345678"_s);
    m_kvk->setAccessibleName(text("companyKvk"));
    m_kvk->setMaximumWidth(180);
    QELTextFieldStyle::apply(m_kvk);
    connect(m_kvk, &QLineEdit::textEdited, m_session, &CompanySearchSession::setKvk);
    column->addWidget(m_kvk);

    m_kvkFound = note();
    column->addWidget(m_kvkFound);
    // Unlike the link on the search pane, which looks up the typed query, this one uses the lookup
    // text the session supplies for the form.
    m_formRegisterLink = linkButton();
    connect(m_formRegisterLink, &QPushButton::clicked, this,
            [this] { openRegisterPage(m_session->registerLookupText()); });
    column->addWidget(m_formRegisterLink);

    m_formError = new QLabel;
    m_formError->setTextFormat(Qt::PlainText);
    m_formError->setWordWrap(true);
    applyTextStyle(m_formError, Theme::systemFont(11), Theme::danger);
    column->addWidget(m_formError);

    m_saveBusy = busyBar();
    column->addWidget(m_saveBusy);
    m_addButton = new QPushButton(text("companyAddClient"));
    m_addButton->setAccessibleName(text("companyAddClient"));
    PrimaryButtonStyle::apply(m_addButton);
    m_addButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_addButton, &QPushButton::clicked, this, [this] { m_session->add(); });
    column->addSpacing(6);
    column->addWidget(m_addButton);

    auto* page = new QWidget;
    auto* pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->addWidget(card);
    // The stretch takes up spare height, so the card stays at the top of the page at its own size.
    pageColumn->addStretch(1);
    return page;
}

// Copies the session's state into the widgets and is safe to call repeatedly. Text fields are
// written only when they differ, since setting the same text again would move the cursor to the
// end while the user types in the middle.
void CompanySearchSheet::refresh()
{
    const CompanySearchSession& s = *m_session;
    const bool picking = s.picked().has_value();
    m_backButton->setVisible(picking);
    m_pages->setCurrentIndex(picking ? 1 : 0);

    // Search pane
    if (m_query->text() != s.query())
        m_query->setText(s.query());
    m_searchButton->setEnabled(s.canSearch());
    // The opacity is set by hand so that the button looks faded, at 0.4, whenever the session
    // cannot search.
    static_cast<QGraphicsOpacityEffect*>(m_searchButton->graphicsEffect())
        ->setOpacity(s.canSearch() ? 1.0 : 0.4);
    // The note belongs to OpenStreetMap results, so it needs both that source and at least one
    // result.
    m_osmNote->setVisible(s.source() == u"osm"_s && !s.results().isEmpty());
    m_searchBusy->setVisible(s.searching());
    // A failure takes precedence over the message for no results, and with neither the label is
    // hidden so that it takes no space.
    QString message;
    if (s.failed())
        message = text(companySearchFailureKey(*s.failed()));
    else if (s.showsNoResults())
        message = text("companyNone");
    m_paneMessage->setText(message);
    m_paneMessage->setVisible(!message.isEmpty());
    m_registerLink->setVisible(s.queryIsKvkNumber());
    m_model->setResults(s.results());

    // Form
    if (!picking)
        return;
    // The dereference relies on the return above: without a picked place the optional is empty.
    // The form then keeps its old contents, unseen behind the search page.
    const PlaceResult& place = *s.picked();
    m_detailsBusy->setVisible(s.loadingDetails());
    if (m_name->text() != s.name())
        m_name->setText(s.name());
    if (m_address->toPlainText() != s.address())
        m_address->setPlainText(s.address());
    if (m_kvk->text() != s.kvk())
        m_kvk->setText(s.kvk());
    // Missing and empty contacts are skipped, so no stray separators appear. A place with a phone
    // and a website but no email shows two parts with one dot between them.
    QStringList contacts;
    for (const std::optional<QString>& contact : {place.phone, place.email, place.website}) {
        if (contact && !contact->isEmpty())
            contacts.append(*contact);
    }
    m_contacts->setText(contacts.join(u"  \u00B7  "_s));
    m_contacts->setVisible(!contacts.isEmpty());
    // Both a number and its source must be present, because the text names the source and the next
    // step dereferences it.
    const bool found = place.kvk && !place.kvk->isEmpty() && place.kvkSource;
    if (found) {
        // Every source other than "wikidata" is shown as OpenStreetMap, so a further source needs
        // its own case here.
        const QString source = *place.kvkSource == u"wikidata"_s ? u"Wikidata"_s : u"OpenStreetMap"_s;
        m_kvkFound->setText(TextFill::braces(text("companyKvkFound"), {{u"source"_s, source}}));
    }
    m_kvkFound->setVisible(found);
    // This depends on what came with the place, not on the number field, so typing a number does
    // not hide the link.
    m_formRegisterLink->setVisible(!found);
    m_formError->setText(s.errorText().value_or(QString()));
    m_formError->setVisible(s.errorText().has_value());
    m_saveBusy->setVisible(s.saving());
    m_addButton->setEnabled(s.canAdd());
}

// Watches key presses on the query field and the result list; everything else goes on to QDialog.
bool CompanySearchSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (watched == m_query && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) &&
        m_model->rowCount() > 0) {
        m_list->setFocus();
        // Down enters the list at the first row and Up at the last: with five results, Up selects
        // row 4. The row count check above keeps the index valid.
        m_list->setCurrentIndex(m_model->index(key->key() == Qt::Key_Down ? 0 : m_model->rowCount() - 1));
        return true;
    }
    // Return has to be consumed here, otherwise it could travel on to the dialog, which presses
    // its default button.
    if (watched == m_list && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        pickCurrent();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The row number is also the index into the model's results, so the model must keep them in
// display order. With no current row nothing happens. Focus then goes to the name field so that
// the form can be edited at once.
void CompanySearchSheet::pickCurrent()
{
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid())
        return;
    m_session->pick(m_model->results().at(current.row()));
    m_name->setFocus();
}

void CompanySearchSheet::openRegisterPage(const QString& lookup)
{
    // A lookup text that gives no valid address is dropped silently and nothing opens.
    const QUrl page = CompanySearchSession::registerPage(lookup);
    if (!page.isValid())
        return;
    m_openPage(page);
}

// accept() and reject() both end here, so this one override cancels pending typing however the
// dialog is closed.
void CompanySearchSheet::done(int result)
{
    m_session->cancelTyping();
    QDialog::done(result);
}

QString CompanySearchSheet::paneMessage() const
{
    // isHidden() tells whether the label itself was hidden, not whether it is on screen. The
    // message can therefore be read before the dialog is shown, where isVisible() would be false.
    return m_paneMessage->isHidden() ? QString() : m_paneMessage->text();
}

QString CompanySearchSheet::formError() const
{
    // As in paneMessage(), the label's own hidden state counts, so the text is also returned while
    // the form is not the page on display.
    return m_formError->isHidden() ? QString() : m_formError->text();
}

#include "moc_CompanySearchSheet.cpp"
