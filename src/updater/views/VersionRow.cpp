/*
 * Shows the running version with a refresh button and, when there is an update, its changes, an
 * install button and the progress of the installation. Checks begin when the row is shown or
 * refresh is clicked, and a single-shot timer repeats them while the row stays on screen. The
 * results do not come back through runCheck(): the updater signals a change, and follow() sets
 * every changing part from the updater's state. The history sheet is opened from here and works on
 * the same updater.
 */
#include "updater/views/VersionRow.h"

#include "text/Loc.h"
#include "text/TextFill.h"
#include "text/UpdaterTexts.h"
#include "ui/PointerCursor.h"
#include "ui/SheetChrome.h"
#include "ui/SymbolView.h"
#include "ui/ThemeFollower.h"
#include "updater/Updater.h"
#include "updater/views/UpdateButton.h"
#include "updater/views/UpdateProgressBlock.h"
#include "updater/views/VersionHistorySheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace SymbolLiterals;

namespace {

QString versionRowText(const QString& key)
{
    return updaterText(key, Loc::currentCode());
}

// The small dot shown while a check or an installation runs.
class BusyDot : public QWidget
{
public:
    BusyDot() { setFixedSize(12, 12); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Theme::textFaint(), 1.5));
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. This
        // arc starts at twelve o'clock and runs 270 degrees clockwise to nine, leaving the upper
        // left quarter open.
        painter.drawArc(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 90 * 16, -270 * 16);
    }
};

// A scroll area as tall as its content, at most `limit` points.
class CappedScroll : public QScrollArea
{
public:
    explicit CappedScroll(int limit) : m_limit(limit)
    {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // With a fixed vertical policy the layout uses the height from sizeHint() as it is, so the
        // area neither stretches nor shrinks.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        viewport()->setAutoFillBackground(false);
    }

    // Wrapped text needs a height that depends on the width, so the list is measured at the width
    // it will really get. With a limit of 132, a list of 90 gives 90 and a list of 300 gives 132
    // and scrolls.
    QSize sizeHint() const override
    {
        int content = 0;
        if (const QWidget* list = widget()) {
            // This is the width without regard to a scroll bar, so the bar's coming and going does
            // not change the measured height. Before there is any room, the list's own preferred
            // width is used.
            const int room = maximumViewportSize().width();
            const int width = room > 0 ? room : list->sizeHint().width();
            content = list->hasHeightForWidth() ? list->heightForWidth(width) : list->sizeHint().height();
        }
        return {QScrollArea::sizeHint().width(), std::min(m_limit, std::max(content, 0))};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QScrollArea::resizeEvent(event);
        // A new width can change the wrapping and with it the height, so the parent layout has to
        // ask for the hint again.
        updateGeometry();
    }

private:
    int m_limit;
};

} // namespace

// The row always ends up owning its updater: it makes one when given null, and otherwise becomes
// the parent of the one passed in, which is then destroyed along with the row.
VersionRow::VersionRow(Updater* updater, QWidget* parent)
    : QWidget(parent), m_updater(updater ? updater : new Updater(this))
{
    m_updater->setParent(this);
    setAccessibleName(u"Vornelo "_s + m_updater->release().version);
    // Single shot, because runCheck() starts the timer anew only after a check has ended; a slow
    // check therefore cannot overlap with the next timed one.
    m_periodic.setSingleShot(true);
    m_periodic.setInterval(checkIntervalMs);
    m_periodic.setTimerType(Qt::VeryCoarseTimer);
    connect(&m_periodic, &QTimer::timeout, this, [this] { runCheck(true); });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 7, 10, 7);
    column->setSpacing(6);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(new SymbolView("checkmark.seal.fill"_sym, 10, Theme::textFaint));
    header->addWidget(SheetChrome::text(
        TextFill::braces(versionRowText(u"rowTitle"_s), {{u"version"_s, m_updater->release().version}}),
        Theme::systemFont(11, QFont::DemiBold), Theme::textMuted));
    header->addStretch(1);
    m_busy = new BusyDot;
    m_busy->setAccessibleName(Loc::shared().t(u"menu.checkForUpdates"_s));
    header->addWidget(m_busy);
    m_refresh = new QToolButton;
    m_refresh->setAutoRaise(true);
    m_refresh->setToolTip(versionRowText(u"checkForUpdates"_s));
    m_refresh->setAccessibleName(Loc::shared().t(u"menu.checkForUpdates"_s));
    m_refresh->setIconSize(QSize(11, 11));
    pointerCursor(m_refresh);
    // A check by hand leaves the timer as it is, so a scheduled check that is already waiting
    // keeps its time.
    connect(m_refresh, &QToolButton::clicked, this, [this] { runCheck(false); });
    header->addWidget(m_refresh);
    column->addLayout(header);

    // Holds the changes, the install button and the progress block, so that one call in follow()
    // hides them all.
    m_available = new QWidget;
    m_availableColumn = new QVBoxLayout(m_available);
    m_availableColumn->setContentsMargins(0, 0, 0, 0);
    m_availableColumn->setSpacing(6);
    m_changesBox = new QWidget;
    auto* changesColumn = new QVBoxLayout(m_changesBox);
    changesColumn->setContentsMargins(0, 0, 0, 0);
    changesColumn->setSpacing(4);
    changesColumn->addWidget(SheetChrome::text(versionRowText(u"whatsNew"_s).toUpper(),
                                               Theme::systemFont(9, QFont::Black), Theme::textMuted));
    auto* list = new QWidget;
    m_changes = new QVBoxLayout(list);
    m_changes->setContentsMargins(0, 0, 0, 0);
    m_changes->setSpacing(6);
    auto* scroll = new CappedScroll(132);
    scroll->setWidget(list);
    // Clears the background of the area and of the list inside its viewport, so the rounded ground
    // painted by the row shows through.
    scroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
    scroll->setAccessibleName(versionRowText(u"whatsNew"_s));
    changesColumn->addWidget(scroll);
    m_availableColumn->addWidget(m_changesBox);
    m_update = new UpdateButton("arrow.down.circle.fill"_sym, {}, {8, 5, 8, 5});
    connect(m_update, &QPushButton::clicked, this, [this] { m_updater->installUpdate(); });
    m_availableColumn->addWidget(m_update);
    column->addWidget(m_available);
    m_note = SheetChrome::text({}, Theme::systemFont(10), Theme::textMuted, true);
    m_note->setAccessibleName(u"Self-update note"_s);
    column->addWidget(m_note);

    m_error = SheetChrome::text({}, Theme::systemFont(10), Theme::danger, true);
    m_error->setAccessibleName(u"Update error"_s);
    column->addWidget(m_error);

    m_historyLink = new QPushButton(versionRowText(u"allUpdates"_s));
    m_historyLink->setFlat(true);
    m_historyLink->setFont(Theme::systemFont(10, QFont::DemiBold));
    m_historyLink->setIconSize(QSize(9, 9));
    pointerCursor(m_historyLink);
    connect(m_historyLink, &QPushButton::clicked, this, &VersionRow::openHistory);
    column->addWidget(m_historyLink, 0, Qt::AlignLeft);

    // The icons and the style sheet contain fixed colours, unlike the labels that are given a
    // theme colour, so they are set in this callback and not where the buttons are made.
    followAppearance(this, [this] {
        m_refresh->setIcon(Symbols::icon("arrow.clockwise"_sym, Theme::textFaint()));
        m_historyLink->setIcon(Symbols::icon("clock.arrow.circlepath"_sym, Theme::primaryDeep()));
        m_historyLink->setStyleSheet(
            u"QPushButton { border: none; padding: 0; text-align: left; color: %1; }"_s.arg(
                Theme::primaryDeep().name()));
    });
    connect(m_updater, &Updater::changed, this, &VersionRow::follow);
    follow();
}

VersionRow::~VersionRow() = default;

void VersionRow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // An inactive timer means no scheduled check is waiting, as on the first showing or after
    // hideEvent() stopped it, so one runs right away.
    if (!m_periodic.isActive())
        runCheck(true);
}

void VersionRow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A hidden row makes no timed checks; the next showing starts over with an immediate one.
    m_periodic.stop();
}

QCoro::Task<void> VersionRow::runCheck(bool scheduled)
{
    // The row can be destroyed during the wait, so after it only this guarded pointer and the
    // local argument are used. If the row is merely hidden by then, the timer stays off and the
    // next showEvent() takes over.
    const QPointer<VersionRow> self(this);
    co_await m_updater->check();
    // The next scheduled check is six hours after this one ended, while the row is on screen.
    if (self && scheduled && self->isVisible())
        self->m_periodic.start();
}

// Can be called at any time and any number of times: it derives everything shown from the
// updater's present state and rebuilds only what differs.
void VersionRow::follow()
{
    const Updater& updater = *m_updater;
    const bool busy = updater.checking() || updater.installing();
    m_busy->setVisible(busy);
    m_refresh->setVisible(!busy);

    const std::optional<UpdateManifest>& available = updater.available();
    m_available->setVisible(available.has_value());
    // A package manager's copy says so at all times; another copy that cannot
    // replace itself says why once there is an update it cannot install.
    const std::optional<QString> why = updater.whyNoSelfUpdate();
    const bool packaged = updater.location().kind == InstallLocation::Kind::packageManager;
    m_note->setText(why.value_or(QString()));
    m_note->setVisible(why.has_value() && (packaged || available.has_value()));
    if (available) {
        const QList<UpdateManifest::Change> changes = updater.changelog();
        // Joins build, version and notes of all entries into one string to compare with the last
        // one built. While an installation reports progress the string stays equal, so the entries
        // and the scroll position are left alone.
        QString shown;
        for (const UpdateManifest::Change& change : changes)
            shown += QString::number(change.build) + change.version + change.notes;
        if (shown != m_shownChanges) {
            m_shownChanges = shown;
            // Taking an item out of the layout deletes nothing, so both the widget and the item
            // are deleted here.
            while (QLayoutItem* item = m_changes->takeAt(0)) {
                delete item->widget();
                delete item;
            }
            for (const UpdateManifest::Change& change : changes) {
                auto* entry = new QWidget;
                auto* lines = new QVBoxLayout(entry);
                lines->setContentsMargins(0, 0, 0, 0);
                lines->setSpacing(1);
                lines->addWidget(SheetChrome::text(
                    TextFill::braces(versionRowText(u"changeVersion"_s), {{u"version"_s, change.version}}),
                    Theme::systemFont(10, QFont::Bold), Theme::textPrimary));
                lines->addWidget(
                    SheetChrome::text(change.notes, Theme::systemFont(10), Theme::textMuted, true));
                m_changes->addWidget(entry);
            }
            m_changesBox->updateGeometry();
        }
        m_changesBox->setVisible(!changes.isEmpty());

        m_update->setText(
            TextFill::braces(versionRowText(u"updateTo"_s), {{u"version"_s, available->version}}));
        // When this copy cannot replace itself, the note above is visible and stands in for the
        // button; during an installation the progress block does.
        m_update->setVisible(!updater.installing() && !why);
        // Made once per installation, with the version number fixed at that moment. From then on
        // the block listens to the updater itself, and later calls leave it alone.
        if (updater.installing() && !m_progress) {
            m_progress = new UpdateProgressBlock(*m_updater, available->version);
            m_availableColumn->addWidget(m_progress);
        } else if (!updater.installing() && m_progress) {
            // Hiding takes effect at once, while deletion waits for the event loop, because this
            // runs inside a signal that the block receives too. Clearing the pointer lets a next
            // installation make a new block.
            m_progress->hide();
            m_progress->deleteLater();
            m_progress = nullptr;
        }
    } else if (m_progress) {
        // The update can vanish while the block exists. Left in place, the block would be taken up
        // again by a later installation and still name the old version.
        m_progress->hide();
        m_progress->deleteLater();
        m_progress = nullptr;
    }

    m_error->setText(updater.installError().value_or(QString()));
    m_error->setVisible(updater.installError().has_value());
}

// Searches at all depths, so the heading above the list is included along with the version and
// notes of each entry. The texts are those last built, even while the box is hidden.
QStringList VersionRow::changelogTexts() const
{
    QStringList texts;
    for (const QLabel* label : m_changesBox->findChildren<QLabel*>())
        texts.append(label->text());
    return texts;
}

VersionHistorySheet* VersionRow::historySheet() const
{
    return m_sheet;
}

void VersionRow::openHistory()
{
    // A second click brings the open sheet to the front instead of stacking another one on it.
    if (m_sheet) {
        m_sheet->raise();
        m_sheet->activateWindow();
        return;
    }
    m_sheet = new VersionHistorySheet(*m_updater, window());
    // The sheet deletes itself when closed, so each opening builds a new one that may load the
    // history again.
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once and blocks only the parent window, so signals from the updater keep
    // reaching the row and the sheet.
    m_sheet->open();
}

void VersionRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Half a point inwards keeps the one-point outline wholly inside the widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
    painter.fillPath(shape, Theme::surfaceWarm());
    painter.setPen(QPen(Theme::divider(), 1));
    painter.drawPath(shape);
}

#include "moc_VersionRow.cpp"
