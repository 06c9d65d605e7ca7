#pragma once

#include <QFile>
#include <QString>
#include <QTest>

// Writes a program at `path` that runs `script` with /bin/sh (a server that
// stands in for the real one, or wraps it).
inline void writeShellScript(const QString& path, const QString& script)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArrayLiteral("#!/bin/sh\n") + script.toUtf8());
    file.close();
    QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
}
