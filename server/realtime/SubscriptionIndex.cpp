#include "SubscriptionIndex.h"

#include "core/ChangeBus.h"

#include <QVarLengthArray>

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

void SubscriptionIndex::forEachMatch(const QString& table, const QString& type, const QJsonObject& row,
                                     const Visit& visit) const
{
    const auto found = m_tables.constFind(table);
    if (found == m_tables.constEnd()) {
        return;
    }
    QVarLengthArray<const Bucket*, 4> candidates;
    const auto consider = [&candidates](const Bucket& bucket) {
        if (!bucket.empty()) {
            candidates.append(&bucket);
        }
    };
    consider(found->unfiltered);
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
                consider(*number);
            }
        }
        if (text != byText.cend()) {
            consider(*text);
        }
    }

    // Each bucket holds its channels in order, and a channel may be in
    // several: the buckets are walked side by side. Nothing is built per
    // channel: a change may have hundreds of candidates, none of which may read it.
    QVarLengthArray<Bucket::const_iterator, 4> next;
    for (const Bucket* bucket : std::as_const(candidates)) {
        next.append(bucket->cbegin());
    }
    QVarLengthArray<std::pair<int, qint64>, 16> positioned;
    QVarLengthArray<qint64, 16> ids;
    for (;;) {
        const Channel* channel = nullptr;
        for (qsizetype i = 0; i < next.size(); ++i) {
            if (next[i] != candidates[i]->cend() && (!channel || next[i]->first < *channel)) {
                channel = &next[i]->first;
            }
        }
        if (!channel) {
            return;
        }
        positioned.clear();
        for (qsizetype i = 0; i < next.size(); ++i) {
            if (next[i] == candidates[i]->cend() ||
                (&next[i]->first != channel && !(next[i]->first == *channel))) {
                continue;
            }
            for (const Held& entry : next[i]->second) {
                if (entry.subscription.matches(table, type, row)) {
                    positioned.append({entry.position, entry.subscription.id()});
                }
            }
            ++next[i];
        }
        if (positioned.isEmpty()) {
            continue;
        }
        std::sort(positioned.begin(), positioned.end());
        ids.clear();
        for (const auto& [position, id] : std::as_const(positioned)) {
            ids.append(id);
        }
        visit(*channel, std::span<const qint64>(ids.constData(), size_t(ids.size())));
    }
}
