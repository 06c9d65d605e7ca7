#include "calendar/views/CalendarImportView.h"

#include "accounts/views/AuthBackdrop.h"
#include "calendar/CalendarImportSession.h"
#include "calendar/CalendarImporter.h"
#include "calendar/CalendarLabel.h"
#include "calendar/views/CalendarEventList.h"
#include "records/Clock.h"
#include "store/AppStore.h"
#include "text/FeatureTexts.h"
#include "text/Formats.h"
#include "text/Loc.h"
#include "text/TextFill.h"
#include "ui/BrandLoader.h"
#include "ui/ButtonStyles.h"
#include "ui/Card.h"
#include "ui/MenuText.h"
#include "ui/Painting.h"
#include "ui/PermissionDeniedCard.h"
#include "ui/PointerCursor.h"
#include "ui/RebuiltContent.h"
#include "ui/SheetChrome.h"
#include "ui/SheetReturnKey.h"
#include "ui/SymbolView.h"
#include "ui/ThemeFollower.h"

#include <QCoro/QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace SymbolLiterals;

namespace {

QString t(const QString& key)
{
    return Loc::shared().t(key);
}

QString feature(const QString& key)
{
    return calendarImportText(key, Loc::currentCode());
}

QLabel* label(const QString& content, const QFont& font, const ThemeColor& color, bool wrap = false)
{
    return SheetChrome::text(content, font, color, wrap);
}

// What kept a calendar's events out of the day, in the interface language.
QString problemText(const CalendarFileProblem& problem)
{
    switch (problem.kind) {
    case CalendarFileProblem::Kind::tooLarge:
        return TextFill::printfStyle(feature(u"calFileTooLarge"_s),
                                     {problem.calendar, largestCalendarFileBytes / (1024 * 1024)});
    case CalendarFileProblem::Kind::badTimeZone:
        return TextFill::printfStyle(feature(u"calZoneRefused"_s), {problem.calendar, problem.detail});
    case CalendarFileProblem::Kind::cutShort: {
        QStringList quoted;
        for (const QString& title : problem.titles)
            quoted.append(TextFill::printfStyle(feature(u"calQuotedTitle"_s), {title}));
        QString named = quoted.join(feature(u"calTitleSeparator"_s));
        if (problem.moreTitles > 0)
            named = TextFill::printfStyle(feature(u"calTitlesAndMore"_s), {named, problem.moreTitles});
        return TextFill::printfStyle(feature(u"calRepeatsCutShort"_s), {named, problem.calendar});
    }
    case CalendarFileProblem::Kind::tooManyRules:
        return TextFill::printfStyle(feature(u"calTooManyRules"_s), {problem.calendar});
    case CalendarFileProblem::Kind::endsEarly:
        return TextFill::printfStyle(feature(u"calFileEndsEarly"_s), {problem.calendar});
    case CalendarFileProblem::Kind::notACalendar:
        return TextFill::printfStyle(feature(u"calNotACalendar"_s), {problem.calendar});
    case CalendarFileProblem::Kind::tookTooLong:
        return TextFill::printfStyle(feature(u"calTookTooLong"_s), {problem.calendar});
    case CalendarFileProblem::Kind::readingFailed:
        return TextFill::printfStyle(feature(u"calReadingFailed"_s), {problem.calendar});
    }
    return {};
}

QWidget* noteLine(SymbolName symbol, const QString& text, const ThemeColor& tint)
{
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new SymbolView(symbol, 11, tint), 0, Qt::AlignTop);
    row->addWidget(label(text, Theme::systemFont(11.5), tint, true), 1);
    line->setAccessibleName(text);
    return line;
}

} // namespace

QString CalendarImportView::gregorian(const QDateTime& moment, const QString& format)
{
    const bool dutch = Loc::shared().lang() == u"nl"_s;
    const QLocale locale(dutch ? QLocale::Dutch : QLocale::English,
                         dutch ? QLocale::Netherlands : QLocale::UnitedStates);
    QString pattern = format;
    if (format == u"d MMMM yyyy"_s && !dutch)
        pattern = u"MMMM d, yyyy"_s;
    else if (format == u"Hmm"_s)
        pattern = u"HH:mm"_s;
    else if (format == u"EEEE"_s)
        pattern = u"dddd"_s;
    return locale.toString(moment, pattern);
}

CalendarImportView::CalendarImportView(AppStore& store, AuthStore& auth, CalendarImporter* importer,
                                       QWidget* parent)
    : QDialog(parent), m_store(store), m_session(new CalendarImportSession(store, auth, importer, this))
{
    setFixedSize(640, 784);
    SheetReturnKey::install(this);
    setWindowTitle(t(u"sheet.calendar"_s));
    setAccessibleName(windowTitle());

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    QPushButton* reload = SheetChrome::symbolButton("arrow.clockwise"_sym, u"Reload"_s);
    connect(reload, &QPushButton::clicked, this, [this] { m_session->reload(); });
    QPushButton* close = nullptr;
    outer->addWidget(SheetChrome::header("calendar"_sym, t(u"sheet.calendar"_s), {reload}, &close));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(14);
    layout->addWidget(
        SheetChrome::hero("calendar"_sym, t(u"cal.heroTitle"_s),
                          label(feature(u"calHeroSub"_s), Theme::systemFont(12.5), Theme::textMuted)));
    layout->addWidget(buildDayNavigator(), 0, Qt::AlignHCenter);
    m_contentColumn = new QVBoxLayout;
    m_contentColumn->setSpacing(14);
    layout->addLayout(m_contentColumn);
    layout->addStretch(1);
    outer->addWidget(SheetChrome::scrollBody(column), 1);
    AuthBackdrop::install(column);

    followAppearance(this, [this, column] {
        QPalette ground = palette();
        ground.setColor(QPalette::Window, Theme::surfaceWarm());
        setPalette(ground);
        column->setPalette(ground);
        column->setAutoFillBackground(true);
    });

    connect(m_session, &CalendarImportSession::changed, this, &CalendarImportView::redraw);
    m_session->importer().refreshStatus();
    m_session->reload();
}

QWidget* CalendarImportView::buildDayNavigator()
{
    auto* pill = new Card;
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    const auto arrow = [this](SymbolName symbol, const QString& name, int days) {
        QPushButton* button = SheetChrome::symbolButton(symbol, name);
        connect(button, &QPushButton::clicked, this, [this, days] { m_session->shift(days); });
        return button;
    };
    row->addWidget(arrow("chevron.left"_sym, u"Previous day"_s, -1));
    auto* dates = new QVBoxLayout;
    dates->setSpacing(1);
    QFont weekdayFont = Theme::systemFont(9, QFont::Black);
    weekdayFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    m_weekday = label(QString(), weekdayFont, Theme::textMuted);
    m_weekday->setAlignment(Qt::AlignCenter);
    m_date = label(QString(), Theme::systemFont(14, QFont::Bold), Theme::textPrimary);
    m_date->setAlignment(Qt::AlignCenter);
    m_date->setMinimumWidth(168);
    dates->addWidget(m_weekday);
    dates->addWidget(m_date);
    row->addLayout(dates);
    row->addWidget(arrow("chevron.right"_sym, u"Next day"_s, 1));
    m_todayButton = new QPushButton(t(u"cal.today"_s));
    GhostButtonStyle::apply(m_todayButton);
    m_todayButton->setAccessibleName(m_todayButton->text());
    connect(m_todayButton, &QPushButton::clicked, this, [this] { m_session->goToToday(); });
    row->addWidget(m_todayButton);
    pill->setContent(holder);
    return pill;
}

void CalendarImportView::redraw()
{
    const QDateTime dayStart = m_session->day().startOfDay(m_session->importer().zone());
    m_weekday->setText(gregorian(dayStart, u"EEEE"_s).toUpper());
    m_date->setText(gregorian(dayStart, u"d MMMM yyyy"_s));
    m_todayButton->setVisible(!m_session->showsToday());

    rebuildContent(this, m_content, m_contentColumn, [this] { return buildContent(); });
}

QWidget* CalendarImportView::buildContent()
{
    const CalendarImporter& importer = m_session->importer();
    if (importer.authState() == CalendarImporter::Auth::denied) {
        auto* card = new PermissionDeniedCard(t(u"cal.accessOff"_s), t(u"cal.accessMsg"_s));
        connect(card, &PermissionDeniedCard::recheckRequested, this, [this] { m_session->reload(); });
        return card;
    }
    if (!importer.readerError().isEmpty()) {
        auto* card = new PermissionDeniedCard(feature(u"calReaderMissing"_s), importer.readerError());
        connect(card, &PermissionDeniedCard::recheckRequested, this, [this] { m_session->reload(); });
        return card;
    }
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    for (const CalendarFileProblem& problem : importer.problems())
        column->addWidget(
            noteLine("exclamationmark.triangle.fill"_sym, problemText(problem), Theme::textMuted));
    if (!importer.stillBeingRead().isEmpty())
        column->addWidget(noteLine(
            "clock"_sym, TextFill::printfStyle(feature(u"calStillReading"_s), {importer.stillBeingRead()}),
            Theme::textMuted));
    if (importer.events().isEmpty() && importer.loading()) {
        column->addWidget(new BrandLoader(t(u"cal.loading"_s)));
        return holder;
    }
    if (importer.events().isEmpty()) {
        auto* inner = new QWidget;
        auto* empty = new QVBoxLayout(inner);
        empty->setContentsMargins(0, 14, 0, 14);
        empty->setSpacing(8);
        empty->addWidget(new SymbolView("calendar"_sym, 26, Theme::textFaint), 0, Qt::AlignHCenter);
        QLabel* title =
            label(t(u"cal.noEvents"_s), Theme::systemFont(13, QFont::DemiBold), Theme::textPrimary);
        title->setAlignment(Qt::AlignCenter);
        empty->addWidget(title);
        QLabel* hint = label(t(u"cal.noEventsHint"_s), Theme::systemFont(11.5), Theme::textMuted, true);
        hint->setAlignment(Qt::AlignCenter);
        empty->addWidget(hint);
        column->addWidget(new Card(inner));
        return holder;
    }

    column->addWidget(buildEventsCard());
    if (m_session->imported() >= 1) {
        auto* line = new QWidget;
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        row->addWidget(new SymbolView("checkmark.seal.fill"_sym, 12, Theme::success));
        const QString text = TextFill::printfStyle(t(u"cal.imported"_s), {m_session->imported()});
        row->addWidget(label(text, Theme::systemFont(12, QFont::DemiBold), Theme::success));
        row->addStretch(1);
        line->setAccessibleName(text);
        column->addWidget(line);
    }
    column->addWidget(buildImportBar());
    return holder;
}

QWidget* CalendarImportView::buildEventsCard()
{
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 4);
    QFont countFont = Theme::systemFont(11, QFont::Black);
    countFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    // The whole day, also the events beyond those listed.
    const qsizetype count = m_session->importer().events().size() + m_session->importer().moreEvents();
    const QString countText =
        count == 1 ? t(u"cal.eventsCountOne"_s) : TextFill::printfStyle(t(u"cal.eventsCount"_s), {count});
    top->addWidget(label(countText.toUpper(), countFont, Theme::textMuted));
    top->addStretch(1);
    for (const auto& [key, all] :
         {std::pair{u"cal.selectAll"_s, true}, std::pair{u"cal.selectNone"_s, false}}) {
        auto* button = new QPushButton(t(key));
        GhostButtonStyle::apply(button);
        button->setAccessibleName(button->text());
        const bool selectAll = all;
        connect(button, &QPushButton::clicked, this,
                [this, selectAll] { selectAll ? m_session->selectAll() : m_session->selectNone(); });
        top->addWidget(button);
    }
    column->addLayout(top);

    auto* list = new CalendarEventListView(new CalendarEventModel(*m_session, inner), inner);
    list->setAccessibleName(countText);
    connect(list, &CalendarEventListView::toggleRequested, this,
            [this](const QString& id) { m_session->toggle(id); });
    connect(list, &CalendarEventListView::destinationRequested, this,
            [this](const QString& id, const QPoint& at) {
                // Once the list's own event has ended: choosing rebuilds the list.
                QMetaObject::invokeMethod(
                    this, [this, id, at] { openDestinationMenu(id, at); }, Qt::QueuedConnection);
            });
    connect(list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this, list](const QModelIndex& current) {
                if (current.isValid())
                    m_currentEventId = list->eventModel()->row(current.row()).event.id;
            });
    if (const int row = list->eventModel()->rowOf(m_currentEventId); row >= 0)
        list->setCurrentIndex(list->eventModel()->index(row));
    column->addWidget(list);
    if (const qsizetype more = m_session->importer().moreEvents(); more > 0)
        column->addWidget(noteLine("ellipsis"_sym, TextFill::printfStyle(feature(u"calMoreEvents"_s), {more}),
                                   Theme::textMuted));
    return new Card(inner);
}

void CalendarImportView::openDestinationMenu(const QString& eventId, const QPoint& at)
{
    const QList<CalendarEventDraft>& events = m_session->importer().events();
    const auto event =
        std::find_if(events.cbegin(), events.cend(),
                     [&eventId](const CalendarEventDraft& shown) { return shown.id == eventId; });
    if (event == events.cend())
        return;
    QMenu menu(this);
    buildDestinationMenu(*event, &menu);
    menu.exec(at);
}

void CalendarImportView::buildDestinationMenu(const CalendarEventDraft& event, QMenu* menu)
{
    const std::optional<CalendarDestination> current = m_session->destination(event.id);
    menu->setAccessibleName(u"Destination of "_s + event.title);
    const QString id = event.id;
    const auto choose = [this, id](const CalendarDestination& destination) {
        // The change rebuilds the list: make it once the menu has closed.
        QMetaObject::invokeMethod(
            this, [this, id, destination] { m_session->setDestination(id, destination); },
            Qt::QueuedConnection);
    };
    const auto addChoice = [&](QMenu* into, const QString& title, bool chosen,
                               const CalendarDestination& to) {
        QAction* entry = into->addAction(menuText(title));
        if (chosen)
            entry->setIcon(Symbols::icon("checkmark"_sym, Theme::textPrimary()));
        connect(entry, &QAction::triggered, this, [choose, to] { choose(to); });
    };
    menu->addSection(feature(u"calNewTaskSection"_s));
    const QList<Project> projects = m_session->activeProjects();
    for (const Project& project : projects) {
        addChoice(menu, project.name, current == CalendarDestination::newTask(project.id),
                  CalendarDestination::newTask(project.id));
    }
    menu->addSection(feature(u"calExistingSection"_s));
    const QHash<QString, QList<TaskItem>>& lists = m_store.tasks().tasksByProject();
    for (const Project& project : projects) {
        const QList<TaskItem> tasks = lists.value(project.id);
        if (tasks.isEmpty())
            continue;
        QMenu* sub = menu->addMenu(menuText(project.name));
        for (const TaskItem& task : tasks) {
            addChoice(sub, task.title, current == CalendarDestination::existingTask(task.id),
                      CalendarDestination::existingTask(task.id));
        }
    }
}

QWidget* CalendarImportView::buildImportBar()
{
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* left = new QVBoxLayout;
    left->setSpacing(1);
    const QString count =
        TextFill::printfStyle(t(u"cal.selectedCount"_s), {qsizetype(m_session->selectedIds().size())});
    left->addWidget(label(count, Theme::systemFont(12, QFont::Bold), Theme::textPrimary));
    const qint64 total = m_session->totalSelectedSeconds();
    if (total >= 1) {
        left->addWidget(label(TextFill::printfStyle(t(u"cal.totalTime"_s), {formatHM(total)}),
                              Theme::systemFont(11), Theme::textMuted));
    }
    row->addLayout(left);
    row->addStretch(1);
    if (m_session->importing()) {
        auto* spinner = new QProgressBar;
        spinner->setRange(0, 0);
        spinner->setFixedSize(18, 6);
        spinner->setTextVisible(false);
        spinner->setAccessibleName(u"Importing"_s);
        row->addWidget(spinner);
    }
    auto* import = new QPushButton(t(u"cal.importBtn"_s));
    PrimaryButtonStyle::apply(import);
    import->setAccessibleName(import->text());
    import->setEnabled(!m_session->importing() && !m_session->selectedIds().isEmpty());
    connect(import, &QPushButton::clicked, this, [this] { m_session->runImport(); });
    row->addWidget(import);
    return bar;
}

#include "moc_CalendarImportView.cpp"
