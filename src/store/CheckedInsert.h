#pragma once

#include "backend/Supabase.h"
#include "store/RowQueries.h"

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QDeadlineTimer>
#include <QJsonObject>
#include <QString>

#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>
#include <optional>

// Inserts of one row whose answer may not come. The row carries an id made
// here, so sending it again cannot make a second row: the backend refuses
// the second with a duplicate key, which then says that an earlier send
// stored it. A send that got no answer (a time-out, a connection lost
// half-way) is not a failure: the row is sent again, after a pause that
// grows, until the backend answers or the patience is spent.
namespace CheckedInsert {

enum class Result {
    landed,     // stored, by this send or an earlier one of the same id
    refused,    // the backend answered and stored nothing
    unanswered, // no answer came within the patience: it may or may not be stored
};

template <typename Row>
struct Outcome
{
    Result result = Result::unanswered;
    // Landed: the stored row, when the backend let it be read.
    std::optional<Row> row;
    // Refused and unanswered: the last error.
    std::exception_ptr error;
};

// How long a write without an answer is sent again, and the pauses between sends.
struct Patience
{
    std::chrono::milliseconds total;
    std::chrono::milliseconds firstPause;
    std::chrono::milliseconds longestPause;

    // From the shared client's limits: five times the longest a request may take.
    static Patience ofSharedClient();
};

// A new row id (a random UUID in its usual text form).
QString newId();

// Whether `error` is a transfer error after which the request may have been carried out.
bool mayHaveArrived(const std::exception_ptr& error);
// Whether `error` is the backend's refusal of a duplicate key ("23505").
bool duplicateKey(const std::exception_ptr& error);
// Whether `error` is a transfer error of a request that never reached the server.
bool notSent(const std::exception_ptr& error);

// The stored row of `id` in `table`: none when there is no such row (or
// the row rules hide it); throws what the backend client throws.
template <typename Row>
QCoro::Task<std::optional<Row>> readBack(QString table, QString token, QString id)
{
    const QList<Row> rows = co_await Supabase::shared().select<Row>(table, token, RowQueries::byId(id));
    if (rows.isEmpty())
        co_return std::nullopt;
    co_return rows.first();
}

// Inserts `body`, whose "id" the caller made, into `table`. `waiting` is
// called once, when the first send got no answer. A free coroutine: it
// touches nothing but its arguments and the backend client.
template <typename Row>
QCoro::Task<Outcome<Row>> insert(QString table, QString token, QJsonObject body,
                                 std::function<void()> waiting, Patience patience)
{
    const QString id = body.value(QLatin1String("id")).toString();
    const QDeadlineTimer deadline(patience.total);
    std::chrono::milliseconds pause = patience.firstPause;
    // Whether a send before this one may have stored the row.
    bool sentBefore = false;
    Outcome<Row> outcome;
    for (;;) {
        std::exception_ptr error;
        try {
            const QList<Row> rows = co_await Supabase::shared().insert<Row>(table, token, body);
            outcome.result = Result::landed;
            if (!rows.isEmpty())
                outcome.row = rows.first();
            co_return outcome;
        } catch (...) {
            error = std::current_exception();
        }
        // A duplicate key: stored already when the row of this id is there;
        // otherwise another key of the table refused it. Any other answer after
        // an unanswered send is looked up by the id too.
        const bool answered = !mayHaveArrived(error) && !notSent(error);
        if (duplicateKey(error) || (answered && sentBefore)) {
            try {
                const std::optional<Row> stored = co_await readBack<Row>(table, token, id);
                if (stored) {
                    outcome.result = Result::landed;
                    outcome.row = stored;
                    co_return outcome;
                }
                outcome.result = Result::refused;
                outcome.error = error;
                co_return outcome;
            } catch (...) {
                if (!mayHaveArrived(std::current_exception()) && !notSent(std::current_exception())) {
                    outcome.result = Result::refused;
                    outcome.error = error;
                    co_return outcome;
                }
            }
        } else if (answered || (notSent(error) && !sentBefore)) {
            outcome.result = Result::refused;
            outcome.error = error;
            co_return outcome;
        }
        sentBefore = sentBefore || mayHaveArrived(error) || duplicateKey(error);
        outcome.error = error;
        if (deadline.hasExpired()) {
            outcome.result = Result::unanswered;
            co_return outcome;
        }
        if (waiting) {
            waiting();
            waiting = nullptr;
        }
        co_await QCoro::sleepFor(std::min(pause, std::chrono::milliseconds(deadline.remainingTime())));
        pause = std::min(pause * 2, patience.longestPause);
    }
}

template <typename Row>
QCoro::Task<Outcome<Row>> insert(QString table, QString token, QJsonObject body,
                                 std::function<void()> waiting)
{
    return insert<Row>(std::move(table), std::move(token), std::move(body), std::move(waiting),
                       Patience::ofSharedClient());
}

} // namespace CheckedInsert
