#include "support/TestMain.h"
#include "ui/RebuiltContent.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A part with a field and a button, named as a rebuilt part names them.
QWidget* part()
{
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto* field = new QLineEdit;
    field->setAccessibleName(QStringLiteral("Name"));
    column->addWidget(field);
    column->addWidget(new QPushButton(QStringLiteral("Save")));
    return content;
}

} // namespace

class RebuiltContentTest : public QObject
{
    Q_OBJECT

private slots:
    // The new part takes the old one's place, and the control that had the
    // focus in the old part has it again in the new one.
    void replacesThePartAndKeepsTheFocus()
    {
        QWidget owner;
        auto* outside = new QLineEdit(&owner);
        auto* layout = new QVBoxLayout(&owner);
        layout->addWidget(outside);
        QWidget* content = nullptr;
        rebuildContent(&owner, content, layout, part);
        owner.show();
        QVERIFY(QTest::qWaitForWindowActive(&owner));
        content->findChild<QLineEdit*>()->setFocus();

        const QPointer<QWidget> old = content;
        rebuildContent(&owner, content, layout, part);
        QVERIFY(content != old);
        QVERIFY(content->isVisible());
        QVERIFY(old->isHidden());
        QCOMPARE(QApplication::focusWidget(), content->findChild<QLineEdit*>());
        QTRY_VERIFY(old.isNull());
        QCOMPARE(layout->indexOf(content), 1);
    }

    // Focus outside the part stays where it is.
    void leavesFocusOutsideThePart()
    {
        QWidget owner;
        auto* layout = new QVBoxLayout(&owner);
        auto* outside = new QLineEdit;
        outside->setAccessibleName(QStringLiteral("Name"));
        layout->addWidget(outside);
        QWidget* content = nullptr;
        rebuildContent(&owner, content, layout, part);
        owner.show();
        QVERIFY(QTest::qWaitForWindowActive(&owner));
        outside->setFocus();

        rebuildContent(&owner, content, layout, part);
        QCOMPARE(QApplication::focusWidget(), outside);
    }
};

VORNELO_TEST_MAIN(RebuiltContentTest)
#include "tst_rebuilt.moc"
