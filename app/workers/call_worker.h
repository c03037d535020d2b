#pragma once

// The worker of a request that is one call of a library function: the call runs on the worker's
// thread, and what it returned is handed to the page through the one delivery path.
//
//     auto *worker = new CallWorker([service = _context->service] { return telemetry::is_online(service); });
//     OneShotWorker::deliver(worker, &CallWorkerBase::done, this,
//                            worker->handler([this](bool online) { _on_connectivity_result(online); }));
//     OneShotWorker::launch(worker);

#include "workers/one_shot_worker.h"

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

// The signal of every call worker: its result is ready (the result itself stays with the worker's
// handler, typed, so no type has to be made known to queued connections).
class CallWorkerBase : public OneShotWorker {
    Q_OBJECT

signals:
    void done();
};

template <typename Result> class CallWorker : public CallWorkerBase {
public:
    explicit CallWorker(std::function<Result()> call)
        : _call(std::move(call)), _result(std::make_shared<std::optional<Result>>())
    {
    }

    // The handler to hand to `deliver`: calls `use` with the result. It holds the result itself,
    // so it may run after the worker has released itself.
    template <typename Use> auto handler(Use use) const
    {
        return [result = _result, use = std::move(use)] {
            if (*result)
                use(**result);
        };
    }

protected:
    void run() override
    {
        *_result = _call();
        emit done();
    }

private:
    const std::function<Result()> _call;
    // Written once on the worker's thread before `done`, read on the GUI thread after it.
    const std::shared_ptr<std::optional<Result>> _result;
};

template <typename Call> CallWorker(Call) -> CallWorker<std::invoke_result_t<Call>>;
