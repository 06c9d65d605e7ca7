#pragma once

#include <QHash>
#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <QString>

// Announces the row changes of the tables that someone follows, after their
// transaction committed; the realtime feed follows the tables its channels
// subscribe to, and listens.
class ChangeBus : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // A table is followed from its first follow() until each has been undone;
    // the writers record only the changes of followed tables. Safe on any thread.
    void follow(const QString& table);
    void unfollow(const QString& table);
    bool follows(const QString& table) const;

signals:
    // type is "INSERT", "UPDATE" or "DELETE"; oldRecord is empty for inserts and
    // holds only the primary key for updates. A row larger than the writers'
    // limit carries only its short values, and tooLarge is set.
    void rowChanged(const QString& table, const QString& type, const QJsonObject& record,
                    const QJsonObject& oldRecord, bool tooLarge);

private:
    mutable QMutex m_mutex;
    QHash<QString, int> m_followers;
};
