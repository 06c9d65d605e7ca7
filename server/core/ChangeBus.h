#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>

// Announces every row change that a request made, after its transaction
// committed; the realtime feed listens.
class ChangeBus : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    // type is "INSERT", "UPDATE" or "DELETE"; oldRecord is empty for inserts.
    void rowChanged(const QString& table, const QString& type, const QJsonObject& record,
                    const QJsonObject& oldRecord);
};
