#pragma once

// The one pattern every slow request of the window runs on (detection, the connectivity probe,
// the update check, the contact message, a download):
//
//  - A worker is a subclass of OneShotWorker. It takes all its inputs in its constructor, copies
//    them, and shares no mutable state with the GUI thread.
//  - Its run() emits exactly one result signal of its own, declared in the subclass.
//  - The page that wants the result connects that signal with itself as the context object and
//    Qt::QueuedConnection, then calls OneShotWorker::launch(worker):
//
//        auto *worker = new UpdateCheckThread(context->service);
//        connect(worker, &UpdateCheckThread::finished_ok, this, &UpdatesTab::_on_update_result,
//                Qt::QueuedConnection);
//        OneShotWorker::launch(worker);
//
//    The result arrives on the GUI thread. A page that has been destroyed meanwhile (a language
//    change replaces every page) has lost the connection with it, so the result is dropped.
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

protected:
    OneShotWorker();
};
