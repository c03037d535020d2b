#pragma once

// The one pattern every slow request of the window runs on (detection, the connectivity probe,
// the update check, the contact message, a download):
//
//  - A worker is a subclass of OneShotWorker. It takes all its inputs in its constructor, copies
//    them, and shares no mutable state with the GUI thread.
//  - Its run() emits exactly one result signal of its own, declared in the subclass.
//  - The page that wants the result connects that signal to its slot with `deliver`, then calls
//    OneShotWorker::launch(worker):
//
//        auto *worker = new UpdateCheckWorker(context->service);
//        OneShotWorker::deliver(worker, &UpdateCheckWorker::finished_ok, this, &UpdatesTab::_on_update_result);
//        OneShotWorker::launch(worker);
//
//    The result arrives on the GUI thread through a queued connection whose context object is the
//    page. A page that has been destroyed meanwhile has lost the connection, and a page that has
//    been replaced (a language change replaces every page, then releases the old ones once
//    control is back in the event loop) is marked with `mark_replaced`: either way the result is
//    dropped.
//  - Nobody owns a launched worker: it has no parent, so neither its page nor the window deletes
//    it. It deletes itself (deleteLater) once its thread has finished, and is never destroyed
//    while its thread runs.
//  - At exit, start-up waits for the workers still running up to a short bound
//    (`wait_for_running`) and otherwise ends the process without tearing down what they read.

#include <QThread>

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

    // Connects a worker's result signal to a page's slot (same arguments), queued, with the page
    // as the context object; the slot is not called once the page was replaced.
    template <typename Worker, typename SignalOwner, typename... Args, typename Page, typename SlotOwner>
    static QMetaObject::Connection deliver(Worker *worker, void (SignalOwner::*signal)(Args...), Page *page,
                                           void (SlotOwner::*slot)(Args...))
    {
        return connect(
            worker, signal, page,
            [page, slot](Args... args) {
                if (!is_replaced(page))
                    (page->*slot)(args...);
            },
            Qt::QueuedConnection);
    }

    // Marks `widget` and everything in it as replaced; results for it are dropped from now on.
    static void mark_replaced(QObject *widget);
    // Whether `object` or one of its ancestors was marked replaced.
    static bool is_replaced(const QObject *object);

protected:
    OneShotWorker();
};
