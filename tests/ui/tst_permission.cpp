#include "UiTestSupport.h"
#include "ui/ButtonStyles.h"
#include "ui/PermissionDeniedCard.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

// Receives the addresses the card asks the desktop to open.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.append(url); }
};

class TestPermission : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void buttonsFollowThePanes_data();
    void buttonsFollowThePanes();
    void paneButtonsOpenTheirSettings();
    void recheckAsksTheScreen();
    void textsAreShownAsGiven();

private:
    UrlCatcher m_catcher;
};

Q_DECLARE_METATYPE(QList<PrivacyPane>)

void TestPermission::initTestCase()
{
    QDesktopServices::setUrlHandler(QStringLiteral("x-apple.systempreferences"), &m_catcher, "open");
}

void TestPermission::cleanupTestCase()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("x-apple.systempreferences"));
}

void TestPermission::buttonsFollowThePanes_data()
{
    QTest::addColumn<QList<PrivacyPane>>("panes");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("no panes") << QList<PrivacyPane>() << QStringList();
    QTest::newRow("microphone and speech")
        << QList<PrivacyPane>{PrivacyPane::microphone, PrivacyPane::speechRecognition}
        << QStringList{QStringLiteral("Open Microphone settings"),
                       QStringLiteral("Open Speech Recognition settings")};
    QTest::newRow("calendars") << QList<PrivacyPane>{PrivacyPane::calendars}
                               << QStringList{QStringLiteral("Open Calendars settings")};
}

void TestPermission::buttonsFollowThePanes()
{
    QFETCH(QList<PrivacyPane>, panes);
    QFETCH(QStringList, titles);
    PermissionDeniedCard card(QStringLiteral("Microphone access is off"),
                              QStringLiteral("Recording needs it."), panes);
    card.resize(1000, card.sizeHint().height());
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));

    QStringList shown;
    int previousRight = -1;
    for (QPushButton* button : card.paneButtons()) {
        shown << button->text();
        QVERIFY(qobject_cast<PrimaryButtonStyle*>(button->style()));
        QVERIFY(!button->icon().isNull());
        QVERIFY(button->geometry().left() > previousRight);
        previousRight = button->geometry().right();
    }
    QCOMPARE(shown, titles);
    QPushButton* recheck = card.recheckButton();
    QCOMPARE(recheck->text(), QStringLiteral("I've enabled it, recheck"));
    QVERIFY(qobject_cast<GhostButtonStyle*>(recheck->style()));
    QVERIFY(recheck->geometry().left() > previousRight);
    // Buttons sit at the leading edge of the card.
    QVERIFY(recheck->geometry().right() < card.width() - 100);
    QCOMPARE(card.findChildren<QPushButton*>().size(), titles.size() + 1);
}

void TestPermission::paneButtonsOpenTheirSettings()
{
    PermissionDeniedCard card(QStringLiteral("Title"), QStringLiteral("Message"),
                              {PrivacyPane::microphone, PrivacyPane::screenRecording});
    m_catcher.opened.clear();
    card.paneButtons().at(1)->click();
    card.paneButtons().at(0)->click();
    QCOMPARE(
        m_catcher.opened,
        (QList<QUrl>{QUrl(QStringLiteral(
                         "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture")),
                     QUrl(QStringLiteral(
                         "x-apple.systempreferences:com.apple.preference.security?Privacy_Microphone"))}));
}

void TestPermission::recheckAsksTheScreen()
{
    PermissionDeniedCard card(QStringLiteral("Title"), QStringLiteral("Message"), {PrivacyPane::calendars});
    QSignalSpy recheck(&card, &PermissionDeniedCard::recheckRequested);
    m_catcher.opened.clear();
    card.recheckButton()->click();
    QCOMPARE(recheck.count(), 1);
    QVERIFY(m_catcher.opened.isEmpty());
}

void TestPermission::textsAreShownAsGiven()
{
    const QString message =
        QStringLiteral("Allow <b>access</b> in the settings, then come back. ").repeated(4);
    PermissionDeniedCard card(QStringLiteral("common.cancel"), message, {});
    QCOMPARE(card.title(), QStringLiteral("common.cancel"));
    QCOMPARE(card.message(), message);
    const auto labels = card.findChildren<QLabel*>();
    for (QLabel* label : labels) {
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }
    // A long message wraps instead of being cut.
    card.resize(320, card.heightForWidth(320) > 0 ? card.heightForWidth(320) : 400);
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    QLabel* messageLabel = nullptr;
    for (QLabel* label : labels) {
        if (label->text() == message) {
            messageLabel = label;
        }
    }
    QVERIFY(messageLabel);
    QVERIFY(messageLabel->wordWrap());
    QVERIFY(messageLabel->height() > 2 * QFontMetrics(messageLabel->font()).height());
}

QTEST_MAIN(TestPermission)
#include "tst_permission.moc"
