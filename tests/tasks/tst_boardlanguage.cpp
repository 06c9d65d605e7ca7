// The board in Dutch and the time-entry editor in English and Dutch hold no
// label of the other language: the row tags and detail lines, the bulk-action
// bar, the list controls and every label and button of the editor. No server.
#include "BoardDemo.h"
#include "accounts/AuthStore.h"
#include "store/TimerStore.h"
#include "support/TestClock.h"
#include "support/TestMain.h"
#include "tasks/TaskListModel.h"
#include "tasks/views/DetailView.h"
#include "tasks/views/ProjectColumn.h"
#include "tasks/views/TaskListView.h"
#include "text/Loc.h"
#include "timer/views/TimeEntryEditor.h"
#include "ui/BulkActionBar.h"
#include "ui/UiTestSupport.h"

#include <QAbstractButton>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Every text a person reads or hears of the widget and its children.
QStringList shownTexts(const QWidget& root)
{
    QStringList texts;
    // The root goes in by hand because findChildren returns only descendants, at every depth.
    QList<const QWidget*> widgets{&root};
    for (const QWidget* child : root.findChildren<QWidget*>())
        widgets.append(child);
    for (const QWidget* widget : widgets) {
        // Visibility is asked relative to the root, so a child counts unless it or a parent below
        // the root is hidden, even while the root itself is not on screen. The root is kept in
        // either case.
        if (!widget->isVisibleTo(&root) && widget != &root)
            continue;
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            texts.append(label->text());
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            texts.append(button->text());
        texts.append(widget->accessibleName());
        texts.append(widget->toolTip());
    }
    // Most widgets have no accessible name or tooltip, and those empty strings would only clutter
    // the failure messages.
    texts.removeAll(QString());
    return texts;
}

// The texts among `texts` that hold one of `words` as a whole word.
QStringList foreign(const QStringList& texts, const QStringList& words)
{
    QStringList found;
    for (const QString& text : texts) {
        // Splitting at every run of non-letters drops digits and punctuation: "2 geselecteerd"
        // yields just "geselecteerd". A text with two listed words is reported twice.
        for (const QString& word : text.split(QRegularExpression(u"[^\\p{L}]+"_s), Qt::SkipEmptyParts)) {
            if (words.contains(word))
                found.append(text);
        }
    }
    return found;
}

// Matching is case-sensitive, so "done" and "Done" each need an entry. A word that the Dutch texts
// also use must stay out, or the Dutch checks would fail on it.
const QStringList englishWords{u"HIGH"_s,     u"due"_s,   u"done"_s,   u"selected"_s, u"Done"_s,
                               u"Reopen"_s,   u"Move"_s,  u"Delete"_s, u"Select"_s,   u"Clear"_s,
                               u"Adjust"_s,   u"Quick"_s, u"Ends"_s,   u"Cancel"_s,   u"Save"_s,
                               u"Duration"_s, u"Date"_s,  u"entry"_s,  u"durations"_s};
const QStringList dutchWords{u"Tijd"_s,        u"aanpassen"_s, u"Snelle"_s,    u"duur"_s,    u"Duur"_s,
                             u"Datum"_s,       u"Eindigt"_s,   u"Annuleren"_s, u"Opslaan"_s, u"Registratie"_s,
                             u"verwijderen"_s, u"Bedrag"_s,    u"Korter"_s,    u"Langer"_s};

} // namespace

class BoardLanguageTest : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this after each test function and each data row, so the shared language does not
    // leak into the next one.
    void cleanup() { Loc::shared().setLang(u"en"_s); }
    void dutchBoard();
    void entryEditor_data();
    void entryEditor();

private:
    UiTest::PrivateUserDefaults m_userDefaults;
};

void BoardLanguageTest::dutchBoard()
{
    // Set before the rows are filled and the views built, so that texts made at that moment are
    // Dutch too.
    Loc::shared().setLang(u"nl"_s);
    TestClock clock(QDateTime(QDate(2026, 12, 14), QTime(10, 30), Qt::UTC));
    AppStore store;
    AuthStore auth;
    TimerStore timer;
    store.tasks().setTimerStore(&timer);
    BoardDemo::fill(store);
    DetailView column(store, auth, timer);
    column.resize(1060, 780);
    column.show();
    QVERIFY(QTest::qWaitForWindowExposed(&column));
    store.view().setSelectedProjectId(BoardDemo::projectId);
    // Two selected tasks bring up the bulk bar and give the count in "2 geselecteerd" below.
    store.view().setSelectedTaskIds({u"t-logo"_s, u"t-invoice"_s});
    QCoreApplication::processEvents();

    ProjectColumn* project = column.projectColumn();
    QVERIFY(project->bulkBar()->isVisible());
    QStringList texts = shownTexts(*project);
    // Row tags and detail lines are taken from the model, since shownTexts reads only labels,
    // buttons, accessible names and tooltips.
    const TaskListModel& model = *project->list()->taskModel();
    for (int row = 0; row < model.rowCount(); ++row) {
        const TaskRowData data = model.index(row).data(TaskListModel::RowDataRole).value<TaskRowData>();
        for (const RowTag& tag : data.tags)
            texts.append(tag.label);
        texts.append(data.detail);
    }
    // The words this test looks for are there to be found, in Dutch.
    QVERIFY2(texts.contains(u"HOOG"_s), qPrintable(texts.join(u" | "_s)));
    QVERIFY2(texts.contains(u"2 geselecteerd"_s), qPrintable(texts.join(u" | "_s)));
    // The filter matches substrings, so exactly one text may carry this deadline, whatever else
    // its line holds.
    QVERIFY2(texts.filter(u"deadline 2026-12-18"_s).size() == 1, qPrintable(texts.join(u" | "_s)));
    // An empty result would also come from an empty list of texts, which is why the checks above
    // must come first.
    QCOMPARE(foreign(texts, englishWords), QStringList());
}

void BoardLanguageTest::entryEditor_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("otherLanguage");
    // The last column holds the words that must not appear, hence the opposite language's list.
    QTest::newRow("English") << u"en"_s << u"Adjust time"_s << dutchWords;
    QTest::newRow("Dutch") << u"nl"_s << u"Tijd aanpassen"_s << englishWords;
}

void BoardLanguageTest::entryEditor()
{
    QFETCH(QString, lang);
    QFETCH(QString, title);
    QFETCH(QStringList, otherLanguage);
    Loc::shared().setLang(lang);
    const QDateTime start(QDate(2026, 12, 14), QTime(9, 0));
    // 5400 seconds make the entry run from 9:00 to 10:30.
    TimeEntryEditor editor(start, start.addSecs(5400), 80, u"EUR"_s, true);
    editor.show();
    const QStringList texts = shownTexts(editor);
    // The title must match a whole text, which proves the chosen language took effect before
    // foreign words are ruled out.
    QVERIFY2(texts.contains(title), qPrintable(texts.join(u" | "_s)));
    QCOMPARE(foreign(texts, otherLanguage), QStringList());
}

VORNELO_TEST_MAIN(BoardLanguageTest)
#include "tst_boardlanguage.moc"
