#include "support/TestMain.h"
#include "text/TextFill.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestTextFill : public QObject
{
    Q_OBJECT

private slots:
    void printfStyle_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<QString>("expected");

        QTest::newRow("text") << "Signed in as %@" << QVariantList{u"ann@example.com"_s}
                              << "Signed in as ann@example.com";
        QTest::newRow("values in order")
            << "%@ of %@ tasks done" << QVariantList{u"3"_s, u"7"_s} << "3 of 7 tasks done";
        QTest::newRow("long number") << "Imported %ld events" << QVariantList{12} << "Imported 12 events";
        QTest::newRow("numbers") << "Stap %d van %d" << QVariantList{2, 5} << "Stap 2 van 5";
        QTest::newRow("large negative number")
            << "%lld" << QVariantList{qint64(-9007199254740993)} << "-9007199254740993";
        QTest::newRow("percent sign") << "VAT %@%%" << QVariantList{u"21"_s} << "VAT 21%";
        QTest::newRow("percent sign between values")
            << "Btw %@%% over %@" << QVariantList{u"21"_s, u"100,00"_s} << "Btw 21% over 100,00";
        QTest::newRow("escaped percent before @") << "%%@" << QVariantList{u"x"_s} << "%@";
        QTest::newRow("value holding conversions")
            << "%@ is empty" << QVariantList{u"%@ %ld %% {n}"_s} << "%@ %ld %% {n} is empty";
        QTest::newRow("value holding %@ before the next value")
            << "Task · %@ (%@)" << QVariantList{u"%@"_s, u"x"_s} << "Task · %@ (x)";
        QTest::newRow("too few values")
            << "%@ of %@ tasks done" << QVariantList{u"3"_s} << "3 of %@ tasks done";
        QTest::newRow("no values") << "Step %d of %ld" << QVariantList{} << "Step %d of %ld";
        QTest::newRow("extra values ignored")
            << "Start in %@" << QVariantList{u"a"_s, u"b"_s} << "Start in a";
        QTest::newRow("percent at the end") << "100%" << QVariantList{u"x"_s} << "100%";
        QTest::newRow("other conversions copied")
            << "%s, %x, %5d, %.2f, %l@" << QVariantList{u"x"_s} << "%s, %x, %5d, %.2f, %l@";
        QTest::newRow("empty format") << "" << QVariantList{u"x"_s} << "";
    }

    void printfStyle()
    {
        QFETCH(QString, format);
        QFETCH(QVariantList, arguments);
        QFETCH(QString, expected);

        QList<TextFill::Argument> values;
        for (const QVariant& argument : arguments) {
            if (argument.typeId() == QMetaType::QString) {
                values << argument.toString();
            } else {
                values << argument.toLongLong();
            }
        }
        QCOMPARE(TextFill::printfStyle(format, values), expected);
    }

    void braces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariantHash>("values");
        QTest::addColumn<QString>("expected");

        QTest::newRow("one value") << "{n} dagen" << QVariantHash{{u"n"_s, u"14"_s}} << "14 dagen";
        QTest::newRow("no value: stays as written") << "{n} dagen" << QVariantHash{} << "{n} dagen";
        QTest::newRow("names the text does not hold")
            << "Invoice {number} saved" << QVariantHash{{u"number"_s, u"42"_s}, {u"n"_s, u"9"_s}}
            << "Invoice 42 saved";
        QTest::newRow("unknown name in the text")
            << "{n} of {total}" << QVariantHash{{u"n"_s, u"2"_s}} << "2 of {total}";
        QTest::newRow("names are case-sensitive")
            << "{N} days" << QVariantHash{{u"n"_s, u"3"_s}} << "{N} days";
        QTest::newRow("first occurrence only") << "{n}/{n}" << QVariantHash{{u"n"_s, u"1"_s}} << "1/{n}";
        QTest::newRow("value holding another placeholder")
            << "{a} and {b}" << QVariantHash{{u"a"_s, u"{b}"_s}, {u"b"_s, u"2"_s}} << "{b} and 2";
        QTest::newRow("value holding its own placeholder")
            << "{n}!" << QVariantHash{{u"n"_s, u"{n}"_s}} << "{n}!";
        QTest::newRow("printf markers in a value")
            << "Resend in {n} s" << QVariantHash{{u"n"_s, u"%@%d"_s}} << "Resend in %@%d s";
        QTest::newRow("unclosed brace")
            << "Resend in {n s" << QVariantHash{{u"n"_s, u"3"_s}} << "Resend in {n s";
        QTest::newRow("brace inside braces") << "{{n}}" << QVariantHash{{u"n"_s, u"5"_s}} << "{5}";
        QTest::newRow("empty value") << "{n} days" << QVariantHash{{u"n"_s, QString()}} << " days";
    }

    void braces()
    {
        QFETCH(QString, text);
        QFETCH(QVariantHash, values);
        QFETCH(QString, expected);

        QHash<QString, QString> texts;
        for (auto value = values.cbegin(); value != values.cend(); ++value) {
            texts.insert(value.key(), value.value().toString());
        }
        QCOMPARE(TextFill::braces(text, texts), expected);
    }
};

VORNELO_TEST_GUILESS_MAIN(TestTextFill)
#include "tst_textfill.moc"
