// `cmake --install` into a fresh folder: the programs side by side with the
// backend settings, the desktop entry naming them, the icon it names, and an
// installation the program can update.
#include "app/EmbeddedServer.h"
#include "support/TestMain.h"
#include "updater/InstallLocation.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSettings>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class InstallTest : public QObject
{
    Q_OBJECT

private slots:
    void installsTheDesktopApplication();
};

void InstallTest::installsTheDesktopApplication()
{
    QTemporaryDir prefix;
    QVERIFY(prefix.isValid());
    QProcess install;
    install.start(qEnvironmentVariable("CMAKE_COMMAND"),
                  {u"--install"_s, qEnvironmentVariable("VORNELO_BUILD_DIR"), u"--prefix"_s, prefix.path()});
    QVERIFY(install.waitForFinished(120000));
    QVERIFY2(install.exitCode() == 0, install.readAllStandardError().constData());

    const QDir root(prefix.path());
    for (const QString& program : {u"bin/vornelo"_s, u"bin/vornelo-web"_s, u"bin/vornelo-server"_s})
        QVERIFY2(QFileInfo(root.filePath(program)).isExecutable(), qPrintable(program));
    QVERIFY(QFileInfo(root.filePath(u"bin/vornelo-bundle.ini"_s)).isFile());
    // The installed application finds its server beside it.
    QCOMPARE(EmbeddedServer::findProgram(root.filePath(u"bin"_s)), root.filePath(u"bin/vornelo-server"_s));

    QSettings entry(root.filePath(u"share/applications/vornelo.desktop"_s), QSettings::IniFormat);
    QCOMPARE(entry.status(), QSettings::NoError);
    entry.beginGroup(u"Desktop Entry"_s);
    QCOMPARE(entry.value(u"Type"_s).toString(), u"Application"_s);
    QCOMPARE(entry.value(u"Name"_s).toString(), u"Vornelo"_s);
    QVERIFY(QFileInfo(root.filePath(u"bin/"_s + entry.value(u"Exec"_s).toString())).isExecutable());
    // The window class that the application announces ties its windows to the entry.
    QCOMPARE(entry.value(u"StartupWMClass"_s).toString(), u"vornelo"_s);

    const QString icon =
        root.filePath(u"share/icons/hicolor/scalable/apps/%1.svg"_s.arg(entry.value(u"Icon"_s).toString()));
    QSvgRenderer renderer(icon);
    QVERIFY2(renderer.isValid(), qPrintable(icon));
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    QVERIFY(qAlpha(image.pixel(32, 32)) == 255);

    // A folder of its own, which the program may replace when it updates itself.
    QCOMPARE(InstallLocation::of(root.filePath(u"bin/vornelo"_s)).kind, InstallLocation::Kind::ownFolder);
}

VORNELO_TEST_MAIN(InstallTest)
#include "tst_install.moc"
