#include "calendar/views/CalendarImportView.h"

#include "accounts/views/AuthBackdrop.h"
#include "calendar/CalendarImportSession.h"
#include "calendar/CalendarImporter.h"
#include "calendar/CalendarLabel.h"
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
#include "ui/SymbolView.h"
#include "ui/ThemeFollower.h"

#include <QCoro/QCoroTask>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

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

// The calendar's colour beside an event.
class ColorBar : public QWidget
{
public:
    explicit ColorBar(const std::optional<QString>& hex) : m_hex(hex) { setFixedSize(3, 34); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = Theme::primary();
        if (m_hex) {
            if (const std::optional<QString> normalized = IcsReader::normalizedHex(*m_hex))
                fill = QColor(*normalized);
        }
        painter.fillPath(Painting::continuousRoundedRect(QRectF(rect()), 2), fill);
    }

private:
    std::optional<QString> m_hex;
};

QWidget* metaChip(SymbolName symbol, const QString& text, const ThemeColor& tint)
{
    auto* chip = new QWidget;
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    row->addWidget(new SymbolView(symbol, 8.5, tint));
    row->addWidget(label(text, Theme::systemFont(10, QFont::Medium), tint));
    chip->setAccessibleName(text);
    return chip;
}

QWidget* rowOf(std::initializer_list<QWidget*> widgets, int spacing)
{
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    for (QWidget* widget : widgets)
        row->addWidget(widget);
    row->addStretch(1);
    return holder;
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
    if (importer.loading())
        return new BrandLoader(t(u"cal.loading"_s));
    if (!importer.readerError().isEmpty()) {
        auto* card = new PermissionDeniedCard(feature(u"calReaderMissing"_s), importer.readerError());
        connect(card, &PermissionDeniedCard::recheckRequested, this, [this] { m_session->reload(); });
        return card;
    }
    if (importer.events().isEmpty()) {
        auto* inner = new QWidget;
        auto* column = new QVBoxLayout(inner);
        column->setContentsMargins(0, 14, 0, 14);
        column->setSpacing(8);
        column->addWidget(new SymbolView("calendar"_sym, 26, Theme::textFaint), 0, Qt::AlignHCenter);
        QLabel* title =
            label(t(u"cal.noEvents"_s), Theme::systemFont(13, QFont::DemiBold), Theme::textPrimary);
        title->setAlignment(Qt::AlignCenter);
        column->addWidget(title);
        QLabel* hint = label(t(u"cal.noEventsHint"_s), Theme::systemFont(11.5), Theme::textMuted, true);
        hint->setAlignment(Qt::AlignCenter);
        column->addWidget(hint);
        return new Card(inner);
    }

    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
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
    const qsizetype count = m_session->importer().events().size();
    top->addWidget(label(TextFill::printfStyle(t(u"cal.eventsCount"_s), {count}).toUpper(), countFont,
                         Theme::textMuted));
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

    bool first = true;
    for (const CalendarEventDraft& event : m_session->importer().events()) {
        if (!first) {
            auto* line = new QFrame;
            line->setFrameShape(QFrame::HLine);
            line->setFixedHeight(1);
            followAppearance(line, [line] {
                QPalette colors = line->palette();
                colors.setColor(QPalette::WindowText, Theme::divider.withOpacity(0.6));
                line->setPalette(colors);
            });
            column->addWidget(line);
        }
        first = false;
        column->addWidget(buildEventRow(event));
    }
    return new Card(inner);
}

QWidget* CalendarImportView::buildEventRow(const CalendarEventDraft& event)
{
    const bool selected = m_session->selectedIds().contains(event.id);
    const bool logged = m_session->loggedIds().contains(event.id);
    const bool over = m_session->isOver(event);

    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 7, 0, 7);
    layout->setSpacing(10);
    layout->setAlignment(Qt::AlignTop);

    SymbolName mark = "circle"_sym;
    QColor markColor = Theme::textFaint();
    if (logged) {
        mark = "checkmark.seal.fill"_sym;
        markColor = Theme::success();
    } else if (over && selected) {
        mark = "checkmark.circle.fill"_sym;
        markColor = Theme::primary();
    }
    auto* tick = new QPushButton;
    tick->setFlat(true);
    tick->setIcon(Symbols::icon(mark, markColor));
    tick->setIconSize(QSize(17, 17));
    tick->setCheckable(true);
    tick->setChecked(selected || logged);
    tick->setEnabled(!logged && over);
    tick->setAccessibleName(u"Import "_s + event.title);
    tick->setStyleSheet(u"QPushButton { border: none; background: transparent; padding: 0; }"_s);
    pointerCursor(tick);
    const QString id = event.id;
    connect(tick, &QPushButton::clicked, this, [this, id] { m_session->toggle(id); });
    layout->addWidget(tick, 0, Qt::AlignTop);
    layout->addWidget(new ColorBar(event.calendarColorHex), 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(label(event.title, Theme::systemFont(13, QFont::DemiBold), Theme::textPrimary));
    auto* chips = new QHBoxLayout;
    chips->setSpacing(5);
    const QString range = gregorian(event.start, u"Hmm"_s) + u" - "_s + gregorian(event.end, u"Hmm"_s);
    chips->addWidget(metaChip("clock"_sym, range, Theme::textMuted));
    chips->addWidget(metaChip("stopwatch"_sym, formatHM(event.durationSeconds), Theme::success));
    if (event.attendeeCount >= 1) {
        chips->addWidget(metaChip("person.2.fill"_sym,
                                  TextFill::printfStyle(t(u"cal.attendees"_s), {event.attendeeCount}),
                                  Theme::textMuted));
    }
    if (logged)
        chips->addWidget(metaChip("checkmark"_sym, feature(u"calLogged"_s), Theme::success));
    else if (!over)
        chips->addWidget(metaChip("clock"_sym, feature(u"calNotOver"_s), Theme::textMuted));
    chips->addStretch(1);
    texts->addLayout(chips);
    if (event.location) {
        auto* place = rowOf({new SymbolView("mappin"_sym, 10, Theme::textMuted),
                             label(*event.location, Theme::systemFont(10), Theme::textMuted)},
                            3);
        texts->addWidget(place);
    }
    layout->addLayout(texts, 1);
    layout->addSpacing(6);
    QWidget* menu = buildDestinationMenu(event);
    menu->setEnabled(!logged);
    layout->addWidget(menu, 0, Qt::AlignTop);

    if (!(selected || logged)) {
        auto* dim = new QGraphicsOpacityEffect(row);
        dim->setOpacity(0.62);
        row->setGraphicsEffect(dim);
    }
    row->setAccessibleName(event.title);
    return row;
}

QWidget* CalendarImportView::buildDestinationMenu(const CalendarEventDraft& event)
{
    const std::optional<CalendarDestination> current = m_session->destination(event.id);
    SymbolName icon = "circle"_sym;
    if (current)
        icon = current->kind == CalendarDestination::Kind::newTask ? "plus.circle.fill"_sym
                                                                   : "list.bullet.rectangle"_sym;
    const QString text = m_session->destinationLabel(current);
    auto* button = new QPushButton;
    button->setIcon(Symbols::icon(icon, Theme::primary()));
    button->setIconSize(QSize(10, 10));
    button->setText(
        menuText(QFontMetrics(Theme::systemFont(11, QFont::DemiBold)).elidedText(text, Qt::ElideRight, 210)));
    button->setFont(Theme::systemFont(11, QFont::DemiBold));
    button->setAccessibleName(u"Destination of "_s + event.title);
    button->setAccessibleDescription(text);
    button->setToolTip(text);
    button->setStyleSheet(
        u"QPushButton { padding: 5px 9px; border-radius: 11px; border: 1px solid %1; background: %2; color: "
        u"%3; }"
        u"QPushButton::menu-indicator { subcontrol-position: right center; }"_s.arg(
            Theme::divider().name(), Theme::surfaceRecessed().name(), Theme::textPrimary().name()));
    pointerCursor(button);

    auto* menu = new QMenu(button);
    const QString id = event.id;
    const auto choose = [this, id](const CalendarDestination& destination) {
        // Rebuilding the rows deletes this menu: change the state once it has closed.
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
    button->setMenu(menu);
    return button;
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
