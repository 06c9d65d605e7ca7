// Without a session bus nothing can be enforced: the launch goes on.
#include "platform/instance/SingleInstance.h"
#include "support/TestMain.h"

#include <QTest>

class SingleInstanceNoBusTest : public QObject
{
    Q_OBJECT

private slots:
    void launchGoesOn()
    {
        SingleInstance instance;
        QCOMPARE(instance.claim(), SingleInstance::Claim::noBus);
    }
};

VORNELO_TEST_GUILESS_MAIN(SingleInstanceNoBusTest)
#include "tst_singleinstance_nobus.moc"
