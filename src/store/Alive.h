#pragma once

#include <QPointer>

#include <tuple>

// The objects a coroutine touches after it resumes, held weakly: the area it
// runs for and the session it was handed. Made before the first `co_await`
// and checked after every one; when it is false, the coroutine ends without
// touching anything.
//
//     const Alive alive(this, &auth);
//     const std::optional<QString> token = co_await auth.validToken(30);
//     if (!alive || !token)
//         co_return;
template <typename... Objects>
class Alive
{
public:
    explicit Alive(Objects*... objects) : m_objects(objects...) {}

    explicit operator bool() const
    {
        return std::apply([](const auto&... object) { return (!object.isNull() && ...); }, m_objects);
    }

private:
    std::tuple<QPointer<Objects>...> m_objects;
};
