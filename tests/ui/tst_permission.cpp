/*
 * Builds the card with chosen texts and checks it from outside through its child widgets, its
 * recheck signal and its size hints. Layout checks that depend on real geometry show the card and
 * wait for it to be exposed first, while the click, text and minimum-width checks need no window.
 */
#include "UiTestSupport.h"
#include "support/TestMain.h"
#include "ui/ButtonStyles.h"
#include "ui/PermissionDeniedCard.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

class TestPermission : public QObject
{
    Q_OBJECT

private slots:
    void onlyRechecks();
    void recheckAsksTheScreen();
    void textsAreShownAsGiven();
    void fitsANarrowSheet();
};

// No button sends the user to settings pages of another system: the card's
// one button checks again.
void TestPermission::onlyRechecks()
{
    PermissionDeniedCard card(QStringLiteral("Your calendars cannot be read"),
                              QStringLiteral("Make them readable."));
    // The width is far more than the button needs, so the edge check below means something: the
    // button must end before 900 of 1000, which a stretched or trailing button would not.
    card.resize(1000, card.sizeHint().height());
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    // The lists compare pointers, so a second push button anywhere inside the card fails here,
    // even a hidden one.
    QCOMPARE(card.findChildren<QPushButton*>(), QList<QPushButton*>{card.recheckButton()});
    QPushButton* recheck = card.recheckButton();
    QCOMPARE(recheck->text(), QStringLiteral("I've enabled it, recheck"));
    QVERIFY(qobject_cast<GhostButtonStyle*>(recheck->style()));
    // The button sits at the leading edge of the card.
    QVERIFY(recheck->geometry().right() < card.width() - 100);
}

void TestPermission::recheckAsksTheScreen()
{
    PermissionDeniedCard card(QStringLiteral("Title"), QStringLiteral("Message"));
    // The spy counts only what is emitted after it is attached, so it has to come before the
    // click.
    QSignalSpy recheck(&card, &PermissionDeniedCard::recheckRequested);
    card.recheckButton()->click();
    QCOMPARE(recheck.count(), 1);
}

void TestPermission::textsAreShownAsGiven()
{
    // The tags show whether markup is taken literally, and the repetition makes the text too long
    // for two lines at a width of 320.
    const QString message =
        QStringLiteral("Allow <b>access</b> in the settings, then come back. ").repeated(4);
    // The title has the shape of a lookup key and must come back unchanged, not replaced by
    // another text.
    PermissionDeniedCard card(QStringLiteral("common.cancel"), message);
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

// A long title and message wrap: the card never asks for more than a narrow sheet's width.
void TestPermission::fitsANarrowSheet()
{
    PermissionDeniedCard card(
        QStringLiteral("Je agenda's kunnen niet worden gelezen, ook niet na een nieuwe poging"),
        QStringLiteral("Maak ze leesbaar voor je gebruiker. ").repeated(6));
    // On failure the message gives the width actually asked for.
    QVERIFY2(card.minimumSizeHint().width() <= 320,
             qPrintable(QString::number(card.minimumSizeHint().width())));
}

VORNELO_TEST_MAIN(TestPermission)
#include "tst_permission.moc"
