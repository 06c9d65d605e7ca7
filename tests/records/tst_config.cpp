/*
 * Checks where Config takes the backend address and key from, and which claude executable it
 * picks. Most tests hand the sources in as arguments through tables, while two go through the
 * process environment and the real lookup functions. One temporary folder, shared by the whole
 * class, holds the settings files and the fake tools, and also stands in for the home and config
 * folders. The slots change process-wide variables without restoring them, so their order matters.
 */
#include "records/Config.h"
#include "records/UserDefaults.h"
#include "support/TestMain.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Shaped like the backend's anonymous key: a token of 208 characters.
const QString builtInKey =
    u"eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9."_s + QString(133, u'a') + u"."_s + QString(37, u'b');

// A bundle settings file with the given [bundle] lines and a complete [builtin] group.
QString writeBundle(const QTemporaryDir& folder, const QByteArray& bundleLines)
{
    // The name is the same on each call and Truncate empties the file, so a row never sees the
    // lines of the row before it.
    const QString path = folder.filePath(u"bundle.ini"_s);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    // Because [builtin] is complete here, a value missing from both the bundle and the environment
    // still has something to fall back on. The file is flushed and closed when the QFile goes out
    // of scope, before the caller reads the path.
    file.write("[bundle]\n" + bundleLines + "\n[builtin]\nSUPABASE_URL=https://built.in.example\n" +
               "SUPABASE_ANON_KEY=" + builtInKey.toLatin1() + "\n");
    return path;
}

// Creates the parent folders and a small script, then sets the permissions exactly, so the result
// doesn't depend on the umask. Returns the path so that a row can use it directly.
QString makeFile(const QString& path, bool executable)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write("#!/bin/sh\n");
    file.close();
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
    if (executable)
        permissions |= QFile::ExeOwner | QFile::ExeUser;
    file.setPermissions(permissions);
    return path;
}

} // namespace

class TestConfig : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

private slots:
    // Qt Test calls this before the other slots and their tables. QDir::homePath() follows HOME,
    // so the expected paths built later lie inside the temporary folder and the user's own home is
    // left alone.
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        qputenv("XDG_CONFIG_HOME", m_folder.filePath(u"config"_s).toLocal8Bit());
        qputenv("HOME", m_folder.filePath(u"home"_s).toLocal8Bit());
    }

    void backendSources_data()
    {
        QTest::addColumn<QByteArray>("bundleLines");
        QTest::addColumn<QString>("environmentURL"); // a null QString leaves the variable unset
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("key");

        const QString environmentURL = u"http://127.0.0.1:54321"_s;
        const QString builtInURL = u"https://built.in.example"_s;
        // An empty value counts as not set, and address and key are settled separately: the
        // address comes from the environment, the key, which the environment lacks, from the
        // built-in group.
        QTest::newRow("empty bundle value, environment set")
            << "SUPABASE_URL=\nSUPABASE_ANON_KEY=\n"_ba << environmentURL << environmentURL << builtInKey;
        // QSettings reads an unquoted comma as a list separator, so this value arrives as a list
        // and not as text. It is passed over as if it were missing.
        QTest::newRow("bundle value that is a list")
            << "SUPABASE_URL=https://a.example, https://b.example\n"_ba << environmentURL << environmentURL
            << builtInKey;
        QTest::newRow("bundle beats environment")
            << "SUPABASE_URL=https://bundle.example\nSUPABASE_ANON_KEY=bundle-key\n"_ba << environmentURL
            << u"https://bundle.example"_s << u"bundle-key"_s;
        // The quotes keep the two blanks, which an ini file would otherwise trim. Blanks are not
        // empty, so they win over the environment.
        QTest::newRow("bundle blanks are a value")
            << "SUPABASE_URL=\"  \"\n"_ba << environmentURL << u"  "_s << builtInKey;
        QTest::newRow("nothing set: built in") << QByteArray() << QString() << builtInURL << builtInKey;
        QTest::newRow("empty environment: built in") << QByteArray() << u""_s << builtInURL << builtInKey;
    }

    void backendSources()
    {
        QFETCH(QByteArray, bundleLines);
        QFETCH(QString, environmentURL);
        QFETCH(QString, url);
        QFETCH(QString, key);

        // Starts out empty and doesn't inherit the machine's variables. The key is never inserted,
        // so it can come only from the bundle or the built-in group.
        QProcessEnvironment environment;
        if (!environmentURL.isNull())
            environment.insert(u"SUPABASE_URL"_s, environmentURL);
        const Config::Backend backend = Config::readBackend(writeBundle(m_folder, bundleLines), environment);
        QCOMPARE(backend.url, url);
        QCOMPARE(backend.anonKey, key);
    }

    void shippedBundleLetsTheEnvironmentThroughOncePerProcess()
    {
        QCOMPARE(Config::bundleSettingsPath(),
                 QDir(QCoreApplication::applicationDirPath()).filePath(u"vornelo-bundle.ini"_s));
        QVERIFY2(QFile::exists(Config::bundleSettingsPath()),
                 "bundle settings are not beside the test binary");

        // These must be set before the first call of supabaseURL() in this process, because the
        // first answer is kept. That they win also shows that the bundle file beside the binary
        // sets no values of its own.
        qputenv("SUPABASE_URL", "http://127.0.0.1:1111");
        qputenv("SUPABASE_ANON_KEY", "first-key");
        QCOMPARE(Config::supabaseURL(), u"http://127.0.0.1:1111"_s);
        QCOMPARE(Config::supabaseAnonKey(), u"first-key"_s);

        // Changing the variables later must have no effect: both getters still return the first
        // pair.
        qputenv("SUPABASE_URL", "http://127.0.0.1:2222");
        qputenv("SUPABASE_ANON_KEY", "second-key");
        QCOMPARE(Config::supabaseURL(), u"http://127.0.0.1:1111"_s);
        QCOMPARE(Config::supabaseAnonKey(), u"first-key"_s);
    }

    void claudeLookup_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QStringList>("candidates");
        QTest::addColumn<QString>("expected");

        const QString root = m_folder.filePath(u"tools"_s);
        const QString tool = makeFile(root + u"/setting/claude"_s, true);
        const QString notExecutable = makeFile(root + u"/plain/claude"_s, false);
        const QString first = makeFile(root + u"/first/claude"_s, true);
        const QString second = makeFile(root + u"/second/claude"_s, true);
        // A folder usually carries the execute bit too, so it checks that a candidate has to be a
        // file.
        QDir().mkpath(root + u"/folder/claude"_s);
        const QString missing = root + u"/missing/claude"_s;
        const QString folder = root + u"/folder/claude"_s;

        QTest::newRow("executable setting beats environment")
            << tool << missing << QStringList{first} << tool;
        // The setting is dropped when its file doesn't exist, but the environment's path is
        // returned unchecked, even though an executable candidate is available.
        QTest::newRow("missing setting, environment as it stands")
            << missing << missing << QStringList{first} << missing;
        QTest::newRow("setting not executable")
            << notExecutable << QString() << QStringList{missing, second} << second;
        QTest::newRow("only the last candidate")
            << QString() << QString() << QStringList{missing, missing, folder, second} << second;
        QTest::newRow("first executable candidate wins")
            << QString() << QString() << QStringList{first, second} << first;
        // With no executable to be found, the first candidate is returned, so the caller gets a
        // path even though nothing is there.
        QTest::newRow("nothing anywhere")
            << QString() << QString() << QStringList{missing, folder} << missing;
    }

    void claudeLookup()
    {
        QFETCH(QString, setting);
        QFETCH(QString, environment);
        QFETCH(QStringList, candidates);
        QFETCH(QString, expected);
        QCOMPARE(Config::findClaudeCLI(setting, environment, candidates), expected);
    }

    // The places of this desktop: the tool's own install place, the search
    // path's absolute folders, the system's folders; never another system's.
    void claudeCandidates_data()
    {
        QTest::addColumn<QString>("searchPath");
        QTest::addColumn<QStringList>("candidates");
        const QString home = QDir::homePath() + u"/.local/bin/claude"_s;
        QTest::newRow("no search path")
            << QString() << QStringList{home, u"/usr/local/bin/claude"_s, u"/usr/bin/claude"_s};
        // Traced: /opt/tools/bin and /usr/bin are taken in order, /srv//x/ is cleaned to /srv/x,
        // and the repeated /opt/tools/bin is dropped. Of the system folders only /usr/local/bin is
        // added, since /usr/bin is already listed.
        QTest::newRow("search path in its order, once each")
            << u"/opt/tools/bin:/usr/bin:/srv//x/:/opt/tools/bin"_s
            << QStringList{home, u"/opt/tools/bin/claude"_s, u"/usr/bin/claude"_s, u"/srv/x/claude"_s,
                           u"/usr/local/bin/claude"_s};
        QTest::newRow("empty and relative entries left out")
            << u"::bin:./tools:/usr/local/bin"_s
            << QStringList{home, u"/usr/local/bin/claude"_s, u"/usr/bin/claude"_s};
    }

    void claudeCandidates()
    {
        QFETCH(QString, searchPath);
        QFETCH(QStringList, candidates);
        QCOMPARE(Config::claudeCLICandidates(searchPath), candidates);
    }

    void claudeFromTheUserSettingAndTheEnvironment()
    {
        // The steps below go from the weakest source to the strongest, each adding one that must
        // beat those before it: fallback, search path, home, environment, user setting. Unlike the
        // backend values, the path is worked out anew on each call.
        qputenv("PATH", "/usr/bin:/bin");
        // A tool really installed in a system folder would be found in place of the fallback, so
        // the test is skipped there.
        for (const QString& candidate : Config::claudeCLICandidates(qEnvironmentVariable("PATH"))) {
            if (QFile::exists(candidate))
                QSKIP("a claude tool is installed on this machine");
        }
        const QString inHome = QDir::homePath() + u"/.local/bin/claude"_s;
        qunsetenv("CLAUDE_CLI_PATH");
        // Nothing installed: where the tool would install itself.
        QCOMPARE(Config::claudeCLIPath(), inHome);

        // The copy in the home folder doesn't exist yet, so the lookup moves on to the search
        // path.
        const QString onPath = makeFile(m_folder.filePath(u"path/claude"_s), true);
        qputenv("PATH", QFileInfo(onPath).path().toLocal8Bit() + ":/usr/bin:/bin");
        QCOMPARE(Config::claudeCLIPath(), onPath);

        makeFile(inHome, true);
        QCOMPARE(Config::claudeCLIPath(), inHome);

        // Nothing exists at this path, yet it beats both installed copies, as in the table above.
        qputenv("CLAUDE_CLI_PATH", "/nowhere/claude");
        QCOMPARE(Config::claudeCLIPath(), u"/nowhere/claude"_s);

        const QString chosen = makeFile(m_folder.filePath(u"chosen/claude"_s), true);
        // The file has to be executable, or the lookup would fall back to the variable, which is
        // still set.
        UserDefaults::open().setValue(u"ai.cliPath"_s, chosen);
        QCOMPARE(Config::claudeCLIPath(), chosen);
    }
};

VORNELO_TEST_GUILESS_MAIN(TestConfig)
#include "tst_config.moc"
