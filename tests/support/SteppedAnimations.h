#pragma once

#include <QAnimationDriver>
#include <QCoreApplication>
#include <QEvent>

// While it lives, every Qt animation of the thread stands still until the test
// moves time on with `step(ms)`: a test sees an animation at exact moments,
// however busy the machine is.
class SteppedAnimations : public QAnimationDriver
{
public:
    SteppedAnimations() { install(); }
    ~SteppedAnimations() override { uninstall(); }

    void step(qint64 ms)
    {
        // An animation started a moment ago joins the running ones through a
        // queued call; deliver it, or a slow event loop leaves it out of the step.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        m_elapsed += ms;
        advance();
    }
    qint64 elapsed() const override { return m_elapsed; }

protected:
    void start() override
    {
        m_elapsed = 0;
        QAnimationDriver::start();
    }

private:
    qint64 m_elapsed = 0;
};
