#include "workers/one_shot_worker.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QVariant>

#include <set>

namespace {
QMutex registry_mutex;
std::set<OneShotWorker *> &registry()
{
    static std::set<OneShotWorker *> workers;
    return workers;
}
} // namespace

OneShotWorker::OneShotWorker() : QThread(nullptr)
{
    QMutexLocker lock(&registry_mutex);
    registry().insert(this);
}

OneShotWorker::~OneShotWorker()
{
    QMutexLocker lock(&registry_mutex);
    registry().erase(this);
}

void OneShotWorker::launch(OneShotWorker *worker)
{
    // Queued to the GUI thread's loop: the object is deleted there, after run() has returned.
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

bool OneShotWorker::wait_for_running(int timeout_ms)
{
    // Workers are only deleted from the GUI thread's event loop, which is not running while
    // this waits, so every pointer taken here stays valid.
    std::set<OneShotWorker *> workers;
    {
        QMutexLocker lock(&registry_mutex);
        workers = registry();
    }
    QDeadlineTimer deadline(timeout_ms);
    for (OneShotWorker *worker : workers)
        if (!worker->wait(deadline))
            return false;
    return true;
}

int OneShotWorker::alive()
{
    QMutexLocker lock(&registry_mutex);
    return int(registry().size());
}

namespace {
const char REPLACED[] = "tessaro_replaced";
}

void OneShotWorker::mark_replaced(QObject *widget)
{
    widget->setProperty(REPLACED, true);
}

bool OneShotWorker::is_replaced(const QObject *object)
{
    for (; object; object = object->parent())
        if (object->property(REPLACED).toBool())
            return true;
    return false;
}
