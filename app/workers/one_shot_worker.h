#pragma once

// The one pattern every slow request of the window runs on (detection, the connectivity probe,
// the update check, the contact message, a download, an installer's check and start):
//
//  - A worker is a OneShotWorker. It takes all its inputs in its constructor, copies them, and
//    shares no mutable state with the GUI thread. One that only calls one function and hands back
//    what it returned is a `CallWorker` (call_worker.h); one with behaviour of its own is a
//    subclass whose run() emits exactly one result signal of its own.
//  - The page that wants the result hands it to `deliver` (any callable: a member slot of the
//    page or a lambda), then calls OneShotWorker::launch(worker):
//
//        auto *worker = new DetectionWorker(context, calculator::installed());
//        OneShotWorker::deliver(worker, &DetectionWorker::finished_ok, this, &CalculatorTab::_on_detection_done);
//        OneShotWorker::launch(worker);
//
//    The result arrives on the GUI thread through a queued connection whose context object is the
//    page. A page that has been destroyed meanwhile has lost the connection, and a page that has
//    been replaced (a language change replaces every page, then releases the old ones once
//    control is back in the event loop) is marked with `mark_replaced`: either way the result is
//    dropped, here and nowhere else.
//  - Nobody owns a launched worker: it has no parent, so neither its page nor the window deletes
//    it. It deletes itself (deleteLater) once its thread has finished, and is never destroyed
//    while its thread runs.
//  - At exit, start-up waits for the workers still running up to a short bound
//    (`wait_for_running`) and otherwise ends the process without tearing down what they read.

#include <QThread>

#include <functional>
#include <utility>

class OneShotWorker : public QThread {
    Q_OBJECT

public:
    ~OneShotWorker() override;

    // Starts `worker`'s thread and gives it up: it releases itself after its run has ended.
    static void launch(OneShotWorker *worker);

    // GUI thread: waits until every worker has ended its run, at most `timeout_ms`. True when
    // none is running any more.
    static bool wait_for_running(int timeout_ms);
    // Workers constructed and not yet released.
    static int alive();

    // Connects a worker's result signal to `handler` (any callable taking the signal's
    // arguments), queued, with `page` as the context object; `handler` is not called once the
    // page was replaced.
    template <typename Worker, typename SignalOwner, typename... Args, typename Page, typename Handler>
    static QMetaObject::Connection deliver(Worker *worker, void (SignalOwner::*signal)(Args...), Page *page,
                                           Handler handler)
    {
        return connect(
            worker, signal, page,
            [page, handler = std::move(handler)](Args... args) {
                if (!is_replaced(page))
                    std::invoke(handler, args...);
            },
            Qt::QueuedConnection);
    }

    // The same for a member slot of the page with the signal's arguments.
    template <typename Worker, typename SignalOwner, typename... Args, typename Page, typename SlotOwner>
    static QMetaObject::Connection deliver(Worker *worker, void (SignalOwner::*signal)(Args...), Page *page,
                                           void (SlotOwner::*slot)(Args...))
    {
        return deliver(worker, signal, page, [page, slot](Args... args) { (page->*slot)(args...); });
    }

    // Marks `widget` and everything in it as replaced; results for it are dropped from now on.
    static void mark_replaced(QObject *widget);
    // Whether `object` or one of its ancestors was marked replaced.
    static bool is_replaced(const QObject *object);

protected:
    OneShotWorker();
};
