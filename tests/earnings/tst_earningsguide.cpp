/*
 * Checks how the earnings guide turns an account's progress into three steps, and which call to
 * action it picks for a set of figures. Both are table-driven: a data slot lists the input with
 * the expected outcome, and the slot of the same name calls the function and compares. For the
 * steps, the states, the button labels and two of the body texts are checked together, so a row
 * describes what a user would see at that stage.
 */
#include "earnings/EarningsGuide.h"
#include "support/TestMain.h"

#include <QTest>

using EarningsGuide::CallToAction;
using EarningsGuide::Progress;
using EarningsGuide::StepState;

// Qt Test stores column values as meta types. The declaration must stand outside any namespace and
// before the type is first used in addColumn or QFETCH.
Q_DECLARE_METATYPE(Progress)

// Cases name only the progress they have.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {
QStringList labels(std::initializer_list<const char*> texts)
{
    QStringList all;
    for (const char* text : texts)
        all << QString::fromUtf8(text);
    return all;
}
} // namespace

Q_DECLARE_METATYPE(CallToAction)

class EarningsGuideTest : public QObject
{
    Q_OBJECT

private slots:
    void steps_data()
    {
        QTest::addColumn<Progress>("progress");
        QTest::addColumn<QList<StepState>>("states");
        QTest::addColumn<QStringList>("buttons"); // "-" for none
        QTest::addColumn<QString>("firstBodyStart");
        QTest::addColumn<QString>("thirdBody");

        const QString noTasks = QStringLiteral("Maak een project");
        const QString withTasks = QStringLiteral("Je hebt al projecten");
        const QString noInvoice =
            QStringLiteral("Selecteer een project, kies het tijdvak en genereer een PDF in je "
                           "huisstijl. Vornelo onthoudt wat je al gefactureerd hebt.");
        using S = StepState;
        // The wizard button sits on the second step even while the first is the active one; the
        // first step has no button of its own.
        QTest::newRow("new account") << Progress{} << QList<S>{S::active, S::todo, S::todo}
                                     << labels({"-", "Open de wizard", "-"}) << noTasks << noInvoice;
        // Having a task changes the first step's text but not its state: that step is done once
        // there is time.
        QTest::newRow("a task but no time")
            << Progress{.hasTasks = true} << QList<S>{S::active, S::todo, S::todo}
            << labels({"-", "Open de wizard", "-"}) << withTasks << noInvoice;
        QTest::newRow("first time, no design")
            << Progress{.hasTasks = true, .hasTime = true} << QList<S>{S::done, S::active, S::todo}
            << labels({"-", "Open de wizard", "-"}) << withTasks << noInvoice;
        // With a design the wizard button goes away, and the composer button appears on the third
        // step now that it is active.
        QTest::newRow("a design, no invoice")
            << Progress{.hasTasks = true, .hasTime = true, .hasDesigns = true}
            << QList<S>{S::done, S::done, S::active} << labels({"-", "-", "Open de composer"}) << withTasks
            << noInvoice;
        // A count of one needs the singular "factuur"; the row below needs the plural "facturen".
        QTest::newRow("one invoice") << Progress{.hasTasks = true,
                                                 .hasTime = true,
                                                 .invoiceCount = 1,
                                                 .hasDesigns = true}
                                     << QList<S>{S::done, S::done, S::done} << labels({"-", "-", "-"})
                                     << withTasks << QStringLiteral("Je hebt al 1 factuur gegenereerd.");
        // Steps finish independently of their order: the third is done because of its invoices,
        // while the second stays active for want of a design.
        QTest::newRow("three invoices without a design")
            << Progress{.hasTasks = true, .hasTime = true, .invoiceCount = 3}
            << QList<S>{S::done, S::active, S::done} << labels({"-", "Open de wizard", "-"}) << withTasks
            << QStringLiteral("Je hebt al 3 facturen gegenereerd.");
    }

    void steps()
    {
        QFETCH(Progress, progress);
        QFETCH(QList<StepState>, states);
        QFETCH(QStringList, buttons);
        QFETCH(QString, firstBodyStart);
        QFETCH(QString, thirdBody);

        const auto steps = EarningsGuide::steps(progress);
        // Checked first because the body checks below index steps 0 and 2.
        QCOMPARE(steps.size(), 3);
        QList<StepState> shownStates;
        QStringList shownButtons;
        for (const auto& step : steps) {
            shownStates << step.state;
            // A missing label becomes a dash, which keeps the list at three items and tells an
            // absent button apart from an empty label.
            shownButtons << step.ctaLabel.value_or(QStringLiteral("-"));
        }
        QCOMPARE(shownStates, states);
        QCOMPARE(shownButtons, buttons);
        // The first body is compared by its opening words alone, so QVERIFY2 prints the whole text
        // when they differ.
        QVERIFY2(steps[0].body.startsWith(firstBodyStart), qPrintable(steps[0].body));
        QCOMPARE(steps[2].body, thirdBody);
    }

    void callToAction_data()
    {
        QTest::addColumn<bool>("hasRows");
        QTest::addColumn<bool>("hasDesigns");
        QTest::addColumn<double>("unbilled");
        QTest::addColumn<CallToAction>("expected");

        // An account without rows gets no call to action, even with 500 unbilled and no design.
        QTest::newRow("no rows") << false << false << 500.0 << CallToAction::none;
        QTest::newRow("no design, nothing to bill") << true << false << 0.0 << CallToAction::design;
        // The amount has to exceed one cent: 0.01 gives nothing and 0.02 asks for billing, so a
        // rounding remainder does not prompt an invoice.
        QTest::newRow("a cent is nothing") << true << true << 0.01 << CallToAction::none;
        QTest::newRow("two cents to bill") << true << true << 0.02 << CallToAction::billing;
    }

    void callToAction()
    {
        QFETCH(bool, hasRows);
        QFETCH(bool, hasDesigns);
        QFETCH(double, unbilled);
        QFETCH(CallToAction, expected);
        QCOMPARE(EarningsGuide::callToAction(hasRows, hasDesigns, unbilled), expected);
    }
};

VORNELO_TEST_GUILESS_MAIN(EarningsGuideTest)
#include "tst_earningsguide.moc"
