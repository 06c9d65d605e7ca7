#include "UiTestSupport.h"
#include "support/TestMain.h"
#include "text/Loc.h"
#include "ui/MoneyField.h"
#include "ui/Theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>

using Kind = MoneyInput::Kind;
using Amount = std::optional<double>;

Q_DECLARE_METATYPE(Amount)

namespace {

// Replaces the field's text in one edit, as pasting over a selection does.
void type(MoneyField& field, const QString& text)
{
    field.lineEdit()->selectAll();
    field.lineEdit()->insert(text);
}

QLabel* messageLabel(const MoneyField& field)
{
    return field.findChild<QLabel*>();
}

} // namespace

class TestMoneyField : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void showsTheValueInTheLanguage_data();
    void showsTheValueInTheLanguage();
    void typing_data();
    void typing();
    void typingTheSameAmountDifferentlyWritesNothing();
    void valueFromElsewhereReplacesTheText();
    void messageFollowsKindAndLanguage_data();
    void messageFollowsKindAndLanguage();
    void typingKeyByKey();
    void returnSubmitsOnlyAValidField();
    void editorSeesAnyInvalidField();
    void look_data() { UiTest::addSchemeRows(); }
    void look();

private:
    UiTest::PrivateUserDefaults m_userDefaults;
};

void TestMoneyField::init()
{
    Loc::shared().setLang(QStringLiteral("en"));
}

void TestMoneyField::showsTheValueInTheLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<Amount>("value");
    QTest::addColumn<bool>("required");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("invalid");
    QTest::newRow("english") << "en" << Amount(1234.5) << false << "1234.5" << false;
    QTest::newRow("dutch comma") << "nl" << Amount(1234.5) << false << "1234,5" << false;
    QTest::newRow("whole") << "de" << Amount(2.0) << false << "2" << false;
    QTest::newRow("six decimals") << "en" << Amount(0.1234567) << false << "0.123457" << false;
    QTest::newRow("absent, optional") << "en" << Amount() << false << "" << false;
    QTest::newRow("absent, required: message at once") << "en" << Amount() << true << "" << true;
    QTest::newRow("negative from elsewhere") << "en" << Amount(-3) << false << "-3" << true;
}

void TestMoneyField::showsTheValueInTheLanguage()
{
    QFETCH(QString, language);
    QFETCH(Amount, value);
    QFETCH(bool, required);
    QFETCH(QString, text);
    QFETCH(bool, invalid);
    Loc::shared().setLang(language);
    MoneyField field(QStringLiteral("Rate"), value, Kind::rate, required);
    QCOMPARE(field.text(), text);
    QCOMPARE(field.isInvalid(), invalid);
    QCOMPARE(messageLabel(field)->isVisibleTo(&field), invalid);
    QCOMPARE(field.lineEdit()->placeholderText(), QStringLiteral("Rate"));
    QCOMPARE(field.value(), value);
}

void TestMoneyField::typing_data()
{
    QTest::addColumn<Amount>("start");
    QTest::addColumn<bool>("required");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Amount>("value");
    QTest::addColumn<bool>("invalid");
    QTest::addColumn<int>("writes");
    QTest::newRow("zero makes a required field valid") << Amount() << true << "0" << Amount(0) << false << 1;
    QTest::newRow("grouped with a decimal comma")
        << Amount(5) << false << "1.234,56" << Amount(1234.56) << false << 1;
    QTest::newRow("grouped with a decimal point")
        << Amount(5) << false << "1,234.56" << Amount(1234.56) << false << 1;
    QTest::newRow("one separator is the decimal mark")
        << Amount(5) << false << "1.250" << Amount(1.25) << false << 1;
    QTest::newRow("negative keeps the value") << Amount(5) << false << "-5" << Amount(5) << true << 0;
    QTest::newRow("negative zero is zero") << Amount(5) << false << "-0" << Amount(0) << false << 1;
    QTest::newRow("letters keep the value") << Amount(5) << false << "12 EUR" << Amount(5) << true << 0;
    QTest::newRow("exponent keeps the value") << Amount(5) << false << "1e5" << Amount(5) << true << 0;
    QTest::newRow("bad grouping keeps the value")
        << Amount(5) << false << "12,34,56" << Amount(5) << true << 0;
    QTest::newRow("clearing an optional field") << Amount(5) << false << "" << Amount() << false << 1;
    QTest::newRow("clearing a required field") << Amount(5) << true << "" << Amount(5) << true << 0;
    QTest::newRow("blanks only read as empty") << Amount(5) << false << "  " << Amount() << false << 1;
    QTest::newRow("same number as shown") << Amount(5) << false << "5" << Amount(5) << false << 0;
}

void TestMoneyField::typing()
{
    QFETCH(Amount, start);
    QFETCH(bool, required);
    QFETCH(QString, typed);
    QFETCH(Amount, value);
    QFETCH(bool, invalid);
    QFETCH(int, writes);
    MoneyField field(QString(), start, Kind::amount, required);
    QSignalSpy written(&field, &MoneyField::valueChanged);
    type(field, typed);
    QCOMPARE(field.text(), typed);
    QCOMPARE(field.value(), value);
    QCOMPARE(field.isInvalid(), invalid);
    QCOMPARE(messageLabel(field)->isVisibleTo(&field), invalid);
    QCOMPARE(written.count(), writes);
    if (writes > 0) {
        QCOMPARE(written.last().first().value<Amount>(), value);
    }
}

void TestMoneyField::typingTheSameAmountDifferentlyWritesNothing()
{
    MoneyField field(QString(), 12.5, Kind::rate, false);
    QSignalSpy written(&field, &MoneyField::valueChanged);
    field.lineEdit()->setText(QStringLiteral("12,50"));
    QCOMPARE(field.text(), QStringLiteral("12,50"));
    QCOMPARE(field.value(), Amount(12.5));
    QVERIFY(written.isEmpty());

    // A value written by the field itself leaves the text as typed.
    field.lineEdit()->setText(QStringLiteral("13,0"));
    QCOMPARE(written.count(), 1);
    QCOMPARE(field.value(), Amount(13));
    QCOMPARE(field.text(), QStringLiteral("13,0"));
}

void TestMoneyField::valueFromElsewhereReplacesTheText()
{
    MoneyField field(QString(), 12.5, Kind::rate, false);
    QSignalSpy written(&field, &MoneyField::valueChanged);
    field.lineEdit()->setText(QStringLiteral("12,50"));
    field.setValue(13);
    QCOMPARE(field.text(), QStringLiteral("13"));

    // Over invalid text as well, which is then valid again.
    field.lineEdit()->setText(QStringLiteral("abc"));
    QVERIFY(field.isInvalid());
    field.setValue(14.25);
    QCOMPARE(field.text(), QStringLiteral("14.25"));
    QVERIFY(!field.isInvalid());

    field.setValue(std::nullopt);
    QCOMPARE(field.text(), QString());
    QVERIFY(written.isEmpty());
}

void TestMoneyField::messageFollowsKindAndLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("rate") << "en" << Kind::rate << "Enter a valid rate, for example 62.50.";
    QTest::newRow("amount") << "en" << Kind::amount << "Enter a valid amount, for example 1250.50.";
    QTest::newRow("number") << "en" << Kind::number << "Enter a valid number, for example 12.5.";
    QTest::newRow("dutch rate") << "nl" << Kind::rate << "Vul een geldig tarief in, bijvoorbeeld 62,50.";
}

void TestMoneyField::messageFollowsKindAndLanguage()
{
    QFETCH(QString, language);
    QFETCH(Kind, kind);
    QFETCH(QString, message);
    Loc::shared().setLang(language);
    MoneyField field(QString(), std::nullopt, kind, true);
    QCOMPARE(field.message(), message);
    QCOMPARE(messageLabel(field)->text(), message);
    QVERIFY(messageLabel(field)->wordWrap());
}

void TestMoneyField::typingKeyByKey()
{
    // Each keystroke is a change of text: valid steps write, invalid ones hold.
    MoneyField field(QString(), std::nullopt, Kind::number, false);
    QSignalSpy written(&field, &MoneyField::valueChanged);
    QTest::keyClicks(field.lineEdit(), QStringLiteral("12x"));
    QCOMPARE(field.value(), Amount(12));
    QVERIFY(field.isInvalid());
    QCOMPARE(written.count(), 2);
    QTest::keyClick(field.lineEdit(), Qt::Key_Backspace);
    QVERIFY(!field.isInvalid());
    QCOMPARE(written.count(), 2);
}

void TestMoneyField::returnSubmitsOnlyAValidField()
{
    MoneyField field(QString(), 10, Kind::amount, false);
    QSignalSpy submitted(&field, &MoneyField::submitted);
    QTest::keyClick(field.lineEdit(), Qt::Key_Return);
    QCOMPARE(submitted.count(), 1);
    type(field, QStringLiteral("-1"));
    QTest::keyClick(field.lineEdit(), Qt::Key_Return);
    QCOMPARE(submitted.count(), 1);
}

void TestMoneyField::editorSeesAnyInvalidField()
{
    QWidget editor;
    auto* rate = new MoneyField(QString(), 60, Kind::rate, false, &editor);
    auto* price = new MoneyField(QString(), 100, Kind::amount, false, &editor);
    QSignalSpy invalid(price, &MoneyField::invalidChanged);
    QVERIFY(!MoneyField::anyInvalid(&editor));

    type(*price, QStringLiteral("1,,5"));
    QVERIFY(MoneyField::anyInvalid(&editor));
    QCOMPARE(invalid.count(), 1);
    QCOMPARE(invalid.first().first().toBool(), true);
    QVERIFY(!rate->isInvalid());

    // A field that is not shown does not count.
    price->hide();
    QVERIFY(!MoneyField::anyInvalid(&editor));
    price->show();
    type(*price, QStringLiteral("1,5"));
    QVERIFY(!MoneyField::anyInvalid(&editor));
    QCOMPARE(invalid.count(), 2);
}

void TestMoneyField::look()
{
    QFETCH(ColorScheme, scheme);
    UiTest::SchemeScope look(scheme);
    MoneyField field(QString(), std::nullopt, Kind::rate, true);
    field.resize(260, field.sizeHint().height());
    field.show();
    QVERIFY(QTest::qWaitForWindowExposed(&field));
    QLabel* message = messageLabel(field);
    QCOMPARE(message->geometry().top(), field.lineEdit()->geometry().bottom() + 1 + MoneyField::rowSpacing);
    QCOMPARE(message->font().pixelSize(), 10);
    const QImage shown = UiTest::picture(&field);
    QVERIFY(UiTest::contains(shown, message->geometry(), Theme::danger.in(scheme), 40));
    QCOMPARE_COLOR(UiTest::pixel(shown, QPoint(130, 0)), Theme::divider.in(scheme));
}

VORNELO_TEST_MAIN(TestMoneyField)
#include "tst_moneyfield.moc"
