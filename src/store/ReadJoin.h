#pragma once

#include <QObject>

#include <exception>
#include <memory>

// Reads started side by side that one coroutine waits for until all have
// their rows or one has failed: the first failure settles the join at once
// and asks the others to stop before their next page. The reads and the
// waiting coroutine share the join (and keep their rows in shared state of
// their own), so a read that ends after the wait is over touches nothing gone.
class ReadJoin : public QObject
{
    Q_OBJECT

public:
    explicit ReadJoin(int reads);

    // Set once the join has settled on a failure; paged reads check it
    // before each next page.
    std::shared_ptr<const bool> stopFlag() const { return m_stop; }

    void succeeded();
    // The first failure settles the join; later ones are dropped.
    void failed(std::exception_ptr error);

    bool isSettled() const { return m_settled; }
    // The first failure, or none when every read succeeded.
    const std::exception_ptr& error() const { return m_error; }

signals:
    void settled();

private:
    void settle();

    int m_open;
    bool m_settled = false;
    std::exception_ptr m_error;
    std::shared_ptr<bool> m_stop = std::make_shared<bool>(false);
};
