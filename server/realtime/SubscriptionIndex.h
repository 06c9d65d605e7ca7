#pragma once

#include "ChangeSubscription.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <map>
#include <span>
#include <tuple>

class ChangeBus;

// The change subscriptions of every socket of the feed, found for a row change
// by its table and, for a filtered subscription, by the value that the row
// holds in the filter's column: a change costs the subscriptions that may
// match it, not every filter of every socket. Tells the change bus which
// tables are followed.
class SubscriptionIndex
{
public:
    // Where subscriptions are held: a channel of a socket.
    struct Channel
    {
        quint64 socket = 0;
        QString topic;

        bool operator==(const Channel& other) const = default;
        bool operator<(const Channel& other) const
        {
            return std::tie(socket, topic) < std::tie(other.socket, other.topic);
        }
    };

    explicit SubscriptionIndex(ChangeBus& bus) : m_bus(bus) {}
    ~SubscriptionIndex();
    SubscriptionIndex(const SubscriptionIndex&) = delete;
    SubscriptionIndex& operator=(const SubscriptionIndex&) = delete;

    // The channel's subscriptions, in the order it sent them; replaces those it had.
    void add(const Channel& channel, const QList<ChangeSubscription>& subscriptions);
    void remove(const Channel& channel);

    // Called with a channel and the ids of its subscriptions that want a
    // change, in the order the channel sent them. It must leave the index as it is.
    using Visit = std::function<void(const Channel& channel, std::span<const qint64> ids)>;
    // Visits each channel with subscriptions that want a change of that type,
    // leaving or removing the row, in socket and topic order.
    void forEachMatch(const QString& table, const QString& type, const QJsonObject& row,
                      const Visit& visit) const;

private:
    struct Held
    {
        int position = 0; // in the channel's list
        ChangeSubscription subscription;
    };
    using Bucket = std::map<Channel, QList<Held>>;
    struct ColumnBuckets
    {
        QHash<QString, Bucket> byText;  // the filter's value as written
        QHash<double, Bucket> byNumber; // the same, when it reads as a number
    };
    struct TableBuckets
    {
        Bucket unfiltered;
        QHash<QString, ColumnBuckets> byColumn;
        qsizetype count = 0;
    };

    // The buckets that hold the subscription, one or two.
    QList<Bucket*> bucketsOf(TableBuckets& table, const ChangeSubscription& subscription);

    ChangeBus& m_bus;
    QHash<QString, TableBuckets> m_tables;
    // What each channel holds, for remove().
    std::map<Channel, QList<ChangeSubscription>> m_channels;
};
