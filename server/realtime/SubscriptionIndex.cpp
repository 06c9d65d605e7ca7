#include "SubscriptionIndex.h"

#include "core/ChangeBus.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The number a filter's text stands for when compared with a numeric column,
// as ChangeSubscription::matches() reads it; -0 and 0 are one key.
std::optional<double> filterNumber(const QString& text)
{
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok || !std::isfinite(number)) {
        return std::nullopt;
    }
    return number + 0.0;
}

} // namespace

SubscriptionIndex::~SubscriptionIndex()
{
    for (auto table = m_tables.cbegin(); table != m_tables.cend(); ++table) {
        m_bus.unfollow(table.key());
    }
}

QList<SubscriptionIndex::Bucket*> SubscriptionIndex::bucketsOf(TableBuckets& table,
                                                               const ChangeSubscription& subscription)
{
    const std::optional<ChangeSubscription::Filter>& filter = subscription.filter();
    if (!filter) {
        return {&table.unfiltered};
    }
    ColumnBuckets& column = table.byColumn[filter->column];
    QList<Bucket*> buckets{&column.byText[filter->value]};
    if (const std::optional<double> number = filterNumber(filter->value)) {
        buckets.append(&column.byNumber[*number]);
    }
    return buckets;
}

void SubscriptionIndex::add(const Channel& channel, const QList<ChangeSubscription>& subscriptions)
{
    remove(channel);
    if (subscriptions.isEmpty()) {
        return;
    }
    for (int position = 0; position < subscriptions.size(); ++position) {
        const ChangeSubscription& subscription = subscriptions.at(position);
        const bool followed = m_tables.contains(subscription.table());
        TableBuckets& table = m_tables[subscription.table()];
        for (Bucket* bucket : bucketsOf(table, subscription)) {
            (*bucket)[channel].append({position, subscription});
        }
        ++table.count;
        if (!followed) {
            m_bus.follow(subscription.table());
        }
    }
    m_channels.emplace(channel, subscriptions);
}

void SubscriptionIndex::remove(const Channel& channel)
{
    const auto held = m_channels.find(channel);
    if (held == m_channels.end()) {
        return;
    }
    for (const ChangeSubscription& subscription : held->second) {
        const auto table = m_tables.find(subscription.table());
        if (table == m_tables.end()) {
            continue;
        }
        for (Bucket* bucket : bucketsOf(*table, subscription)) {
            bucket->erase(channel);
        }
        if (const std::optional<ChangeSubscription::Filter>& filter = subscription.filter()) {
            // Empty buckets go, so that a socket's leaving leaves nothing behind.
            ColumnBuckets& column = table->byColumn[filter->column];
            if (column.byText.value(filter->value).empty()) {
                column.byText.remove(filter->value);
            }
            if (const std::optional<double> number = filterNumber(filter->value);
                number && column.byNumber.value(*number).empty()) {
                column.byNumber.remove(*number);
            }
            if (column.byText.isEmpty() && column.byNumber.isEmpty()) {
                table->byColumn.remove(filter->column);
            }
        }
        if (--table->count == 0) {
            m_tables.erase(table);
            m_bus.unfollow(subscription.table());
        }
    }
    m_channels.erase(held);
}

std::map<SubscriptionIndex::Channel, QList<qint64>>
SubscriptionIndex::matching(const QString& table, const QString& type, const QJsonObject& row) const
{
    const auto found = m_tables.constFind(table);
    if (found == m_tables.constEnd()) {
        return {};
    }
    QList<const Bucket*> candidates{&found->unfiltered};
    for (auto column = found->byColumn.cbegin(); column != found->byColumn.cend(); ++column) {
        const QJsonValue value = row.value(column.key());
        const QHash<QString, Bucket>& byText = column->byText;
        QHash<QString, Bucket>::const_iterator text = byText.cend();
        if (value.isString()) {
            text = byText.constFind(value.toString());
        } else if (value.isBool()) {
            text = byText.constFind(value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        } else if (value.isDouble()) {
            const auto number = column->byNumber.constFind(value.toDouble() + 0.0);
            if (number != column->byNumber.cend()) {
                candidates.append(&*number);
            }
        }
        if (text != byText.cend()) {
            candidates.append(&*text);
        }
    }

    std::map<Channel, QList<std::pair<int, qint64>>> positioned;
    for (const Bucket* bucket : std::as_const(candidates)) {
        for (const auto& [channel, held] : *bucket) {
            for (const Held& entry : held) {
                if (entry.subscription.matches(table, type, row)) {
                    positioned[channel].append({entry.position, entry.subscription.id()});
                }
            }
        }
    }
    std::map<Channel, QList<qint64>> ids;
    for (auto& [channel, matched] : positioned) {
        std::sort(matched.begin(), matched.end());
        QList<qint64>& channelIds = ids[channel];
        for (const auto& [position, id] : matched) {
            channelIds.append(id);
        }
    }
    return ids;
}
