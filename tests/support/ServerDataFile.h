#pragma once

#include <QByteArray>
#include <QString>

// Reads a running test server's data file beside it, for what no request
// shows: its signing secret and whether rows are really gone.
class ServerDataFile
{
public:
    explicit ServerDataFile(QString path) : m_path(std::move(path)) {}

    QByteArray jwtSecret() const;
    // The number that a "SELECT count(*) ..." with one text parameter (?1) gives; -1 on failure.
    qint64 count(const QString& sql, const QString& parameter) const;
    // Writes with one statement and one text parameter (?1), past the server's
    // checks, as rows of an earlier release were written; false on failure.
    bool write(const QString& sql, const QString& parameter) const;

private:
    QString m_path;
};

// An HS256 token over the claims, signed as the server signs its tokens.
QByteArray signToken(const QByteArray& claimsJson, const QByteArray& secret);
