// The template list at the limit, against vornelo-server: the store's order,
// each row's name, route, accent and AI mark, deleting by mouse and keyboard
// while the limit is reached, and AI-made templates that go only after a
// question. Pictures of the list.
#include "design/BrandDesign.h"
#include "design/views/TemplateManagementList.h"
#include "store/StoreFixture.h"
#include "support/Screenshots.h"
#include "support/TestMain.h"
#include "ui/Theme.h"
#include "ui/UiTestSupport.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Drives the template list through a store that talks to a running test server. Each scenario
// inserts raw invoice_templates rows through the fixture, loads them into the store and only then
// builds the list widget, which is expected to show them at once. Rows are found by name just
// before they are clicked, because a delete shifts the ones below it. Deletes are judged by the
// model's row count and by the names the server still holds. The tests share one StoreFixture,
// reset before each of them, so the exact counts depend on that reset.
QJsonObject previewListTemplateRow(const QString& name, const QJsonValue& style,
                                   const QString& sourcePath = {}, bool isDefault = false)
{
    QJsonObject row{{u"name"_s, name}, {u"is_default"_s, isDefault}};
    // An undefined style leaves the key out of the row altogether, which is not the same as
    // sending a JSON null. The Bare and Plain rows use this to stand for a template that has no
    // style.
    if (!style.isUndefined())
        row[u"style"_s] = style;
    if (!sourcePath.isEmpty())
        row[u"source_path"_s] = sourcePath;
    return row;
}

// 201 user-perceived characters that are 202 UTF-16 units: one emoji.
QString html(int characters, bool withEmoji = false)
{
    // With the emoji the text is one emoji and characters - 1 times x. The emoji takes two UTF-16
    // units, so html(200, true) is 200 characters but QString::size() gives 201.
    return withEmoji ? u"😀"_s + QString(characters - 1, u'x') : QString(characters, u'x');
}

} // namespace

class TemplateListTest : public QObject
{
    Q_OBJECT

private:
    StoreFixture m_fx;

    AppStore& store() { return m_fx.store(); }

    // Waits for the load to finish, so a list built after this call finds the templates already in
    // the store.
    void loadTemplates() { awaitTask(store().account().loadInvoiceTemplates(m_fx.auth())); }

    // Six templates, one over the limit: the default one, an upload, an
    // AI-made one, one whose HTML is exactly at the mark, one at the mark in
    // characters but not in UTF-16 units, and one without a style.
    void seedSix()
    {
        // The accents are picked for their parsing: the one padded with spaces must still give
        // #1A5FB4, while "blue", a colour name QColor would accept, must count as no accent. The
        // HTML lengths sit on both sides of the mark: 201 characters is AI-made, 200 is not, and
        // 200 with an emoji is not either, although it has 201 UTF-16 units.
        const QJsonArray rows{
            previewListTemplateRow(
                u"Default"_s, QJsonObject{{u"company"_s, u"Noord BV"_s}, {u"accent_hex"_s, u" #1A5FB4 "_s}},
                {}, true),
            previewListTemplateRow(u"Upload"_s, QJsonObject{{u"accent_hex"_s, u"blue"_s}},
                                   u"me/templates/a.pdf"_s),
            previewListTemplateRow(u"AI"_s, QJsonObject{{u"custom_template_html"_s, html(201)}}),
            previewListTemplateRow(u"At the mark"_s, QJsonObject{{u"custom_template_html"_s, html(200)}}),
            previewListTemplateRow(u"Emoji"_s, QJsonObject{{u"custom_template_html"_s, html(200, true)}}),
            previewListTemplateRow(u"Bare"_s, QJsonValue::Undefined, u""_s),
        };
        for (const QJsonValue& row : rows)
            StoreFixture::insertRows<AnyRow>(m_fx.me(), u"invoice_templates"_s, QJsonArray{row});
        // The rows were inserted directly on the server, so the store learns of them only through
        // this load.
        loadTemplates();
        QCOMPARE(store().account().invoiceTemplates().size(), 6);
    }

    // Asks the server itself instead of the store, so a delete that only changed the local list
    // would be noticed. The names come back sorted, which lets a test compare the whole list
    // whatever order the rows were inserted in.
    QStringList serverNames()
    {
        const QList<AnyRow> rows = awaitTask(
            Supabase::shared().select<AnyRow>(u"invoice_templates"_s, m_fx.me().token,
                                              {{u"select"_s, u"name"_s}, {u"order"_s, u"name.asc"_s}}));
        QStringList names;
        for (const AnyRow& row : rows)
            names.append(row.json[u"name"_s].toString());
        return names;
    }

    // Returns the first row with that name, or -1 when there is none. model.index(-1) is an
    // invalid index, which rowsShowTheStoredTemplates() checks for before it reads any role.
    int rowOf(const TemplateListModel& model, const QString& name)
    {
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.templateAt(row).name == name)
                return row;
        }
        return -1;
    }

    void clickDelete(TemplateManagementList& list, int row)
    {
        // The delete spot is a rectangle inside the row, not a widget of its own. visualRect()
        // gives viewport coordinates, so the click has to go to the viewport and not to the list
        // view around it.
        const QRect rect = list.listView()->visualRect(list.model()->index(row));
        QTest::mouseClick(list.listView()->viewport(), Qt::LeftButton, {},
                          TemplateRowDelegate::deleteRect(rect).center().toPoint());
    }

private slots:
    void initTestCase() { StoreFixture::startServer(); }
    // Qt Test calls this before each test function and again before each data row, so both colour
    // schemes of screenshots() start from a reset fixture.
    void init() { m_fx.reset(); }

    void rowsShowTheStoredTemplates()
    {
        seedSix();
        TemplateManagementList list(store(), m_fx.auth());
        const TemplateListModel& model = *list.model();
        // The limit is written out as 5 here, while theLockSaysWhatHolds() builds its text from
        // BrandDesignRules::templateMaximum. When the limit changes, this sentence and the six
        // seeded rows have to change with it.
        QCOMPARE(
            list.notice()->text(),
            u"Je hebt het maximum van 5 templates bereikt. Verwijder er een om een nieuwe te genereren."_s);
        QCOMPARE(model.rowCount(), 6);
        // The store's order: the default first.
        QCOMPARE(model.templateAt(0).name, u"Default"_s);

        struct Expected
        {
            QString name;
            QString shown;
            QString route;
            QColor accent;
            bool aiMade;
        };
        // The shown name is the company from the style when there is one, otherwise the template's
        // own name: Default shows as Noord BV, Upload as Upload. Only the row with a source path
        // is labelled PDF UPLOAD. An invalid QColor() stands for no accent.
        const QList<Expected> expected{
            {u"Default"_s, u"Noord BV"_s, u"WEBSITE SCAN"_s, QColor(u"#1A5FB4"_s), false},
            {u"Upload"_s, u"Upload"_s, u"PDF UPLOAD"_s, QColor(), false},
            {u"AI"_s, u"AI"_s, u"WEBSITE SCAN"_s, QColor(), true},
            {u"At the mark"_s, u"At the mark"_s, u"WEBSITE SCAN"_s, QColor(), false},
            {u"Emoji"_s, u"Emoji"_s, u"WEBSITE SCAN"_s, QColor(), false},
            {u"Bare"_s, u"Bare"_s, u"WEBSITE SCAN"_s, QColor(), false},
        };
        for (const Expected& row : expected) {
            const QModelIndex index = model.index(rowOf(model, row.name));
            QVERIFY2(index.isValid(), qPrintable(row.name));
            QCOMPARE(index.data(TemplateListModel::displayNameRole).toString(), row.shown);
            QCOMPARE(index.data(TemplateListModel::routeLabelRole).toString(), row.route);
            QCOMPARE(index.data(TemplateListModel::accentRole).value<QColor>(), row.accent);
            QCOMPARE(index.data(TemplateListModel::aiMadeRole).toBool(), row.aiMade);
        }
    }

    // Over the limit every ordinary template can still go, by mouse or keyboard.
    void deletingAtTheLimitReachesTheServer()
    {
        seedSix();
        TemplateManagementList list(store(), m_fx.auth());
        list.resize(680, 520);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));

        clickDelete(list, rowOf(*list.model(), u"Upload"_s));
        // The delete runs asynchronously, so the count is polled. The server is asked right after
        // the count drops, so this also requires that the row leaves the model only once the
        // server has deleted it.
        QTRY_COMPARE(list.model()->rowCount(), 5);
        QVERIFY(!serverNames().contains(u"Upload"_s));

        list.listView()->setFocus();
        // The Delete key acts on the current row, so that is set first. The row is looked up again
        // because removing Upload may have moved it.
        list.listView()->setCurrentIndex(list.model()->index(rowOf(*list.model(), u"Default"_s)));
        QTest::keyClick(list.listView(), Qt::Key_Delete);
        QTRY_COMPARE(list.model()->rowCount(), 4);
        QCOMPARE(serverNames(), (QStringList{u"AI"_s, u"At the mark"_s, u"Bare"_s, u"Emoji"_s}));
        QCOMPARE(store().lastError(), std::nullopt);
    }

    // AI-made templates never lock the user out: they go after a yes.
    void aiMadeTemplatesGoAfterAQuestion()
    {
        seedSix();
        TemplateManagementList list(store(), m_fx.auth());
        QStringList asked;
        bool answer = false;
        // The callback takes the place of the question to the user. It captures answer by
        // reference, so setting it to true further down changes the reply without installing a new
        // callback.
        list.setConfirm([&](const InvoiceTemplate& invoiceTemplate) {
            asked.append(invoiceTemplate.name);
            return answer;
        });
        list.resize(680, 520);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));

        clickDelete(list, rowOf(*list.model(), u"AI"_s));
        // Compared without waiting, so the question has to be asked while the click is being
        // handled. The answer is no, and both the server and the model must still hold the row.
        QCOMPARE(asked, QStringList{u"AI"_s});
        QVERIFY(serverNames().contains(u"AI"_s));
        QCOMPARE(list.model()->rowCount(), 6);

        // Ordinary templates are not asked about.
        clickDelete(list, rowOf(*list.model(), u"At the mark"_s));
        QTRY_COMPARE(list.model()->rowCount(), 5);
        QCOMPARE(asked.size(), 1);

        answer = true;
        clickDelete(list, rowOf(*list.model(), u"AI"_s));
        QTRY_COMPARE(list.model()->rowCount(), 4);
        QVERIFY(!serverNames().contains(u"AI"_s));
    }

    // The lock's tooltip says what holds: a question before the delete, and
    // the one limit of templates per user.
    void theLockSaysWhatHolds()
    {
        seedSix();
        TemplateManagementList list(store(), m_fx.auth());
        list.resize(680, 520);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QWidget* viewport = list.listView()->viewport();
        const QRect row = list.listView()->visualRect(list.model()->index(rowOf(*list.model(), u"AI"_s)));
        const QPoint badge = TemplateRowDelegate::badgeRect(row).center().toPoint();
        // Sends the tooltip request directly instead of moving the mouse and waiting for the hover
        // delay. The event needs the same point twice, in viewport coordinates to find the row and
        // in global ones to place the tip.
        QHelpEvent hover(QEvent::ToolTip, badge, viewport->mapToGlobal(badge));
        QApplication::sendEvent(viewport, &hover);
        QTRY_VERIFY(QToolTip::isVisible());
        const QString tip = QToolTip::text();
        QVERIFY2(tip.contains(u"bevestiging"_s), qPrintable(tip));
        QVERIFY2(tip.contains(u"hoogstens "_s + QString::number(BrandDesignRules::templateMaximum) +
                              u" templates"_s),
                 qPrintable(tip));
        QVERIFY2(!tip.contains(u"per account"_s), qPrintable(tip));
        // A tooltip is shared by the whole application and would otherwise stay up into the next
        // test.
        QToolTip::hideText();
    }

    void screenshots_data() { UiTest::addSchemeRows(); }

    void screenshots()
    {
        QFETCH(ColorScheme, scheme);
        // Has to come before the widgets and the Theme::background() call below, and to live until
        // the picture is saved, so that everything is drawn in the same scheme.
        const UiTest::SchemeScope look(scheme);
        const QJsonArray rows{
            previewListTemplateRow(
                u"Noord"_s, QJsonObject{{u"company"_s, u"Studio Noord"_s}, {u"accent_hex"_s, u"#1A5FB4"_s}},
                u"me/templates/noord.pdf"_s, true),
            previewListTemplateRow(
                u"Site"_s, QJsonObject{{u"company"_s, u"Bakkerij Zuid"_s}, {u"accent_hex"_s, u"#C01C28"_s}}),
            previewListTemplateRow(u"AI"_s, QJsonObject{{u"company"_s, u"Atelier West"_s},
                                                        {u"accent_hex"_s, u"#26A269"_s},
                                                        {u"custom_template_html"_s, html(400)}}),
            previewListTemplateRow(u"Plain"_s, QJsonValue::Undefined),
            previewListTemplateRow(
                u"Old"_s, QJsonObject{{u"company"_s, u"Oost & Co"_s}, {u"accent_hex"_s, u"#9141AC"_s}},
                u"me/templates/old.pdf"_s),
        };
        StoreFixture::insertRows<AnyRow>(m_fx.me(), u"invoice_templates"_s, rows);
        loadTemplates();
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(24, 24, 24, 24);
        column->addWidget(new TemplateManagementList(store(), m_fx.auth(), &window));
        column->addStretch(1);
        window.setAutoFillBackground(true);
        QPalette ground = window.palette();
        ground.setColor(QPalette::Window, Theme::background());
        window.setPalette(ground);
        window.resize(720, 480);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The suffix gives each scheme its own picture name. The check only requires that a
        // picture was saved; it is not compared with an earlier one.
        const QString suffix = scheme == ColorScheme::dark ? u"-dark"_s : u"-light"_s;
        QVERIFY(!Screenshots::save(&window, u"design-template-list"_s + suffix).isNull());
    }
};

namespace {

int templateListTestMain(int argc, char** argv)
{
    // Widgets need a QApplication, and it is created before the test object so that it also
    // outlives the fixture inside it.
    QApplication app(argc, argv);
    TemplateListTest test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace

VORNELO_TEST_MAIN_FUNCTION(TemplateListTest, templateListTestMain)

#include "tst_designpreviewlist.moc"
