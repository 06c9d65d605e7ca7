/*
 * Makes one thread pool for each kind of work at its first use and hands out the same one
 * afterwards.
 */
#include "WorkerPools.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <array>

namespace WorkerPools {

QThreadPool* pool(Work work)
{
    // The size follows from fileRead being last in Work.
    static std::array<QPointer<QThreadPool>, std::size_t(Work::fileRead) + 1> pools;
    QPointer<QThreadPool>& held = pools.at(std::size_t(work));
    if (!held) {
        held = new QThreadPool(QCoreApplication::instance());
        held->setObjectName(QStringLiteral("vornelo-worker-pool-%1").arg(int(work)));
    }
    return held;
}

} // namespace WorkerPools
