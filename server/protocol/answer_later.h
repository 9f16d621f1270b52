#pragma once
// A request answered from a worker thread: the dispatcher has checked the rights on
// the service thread; the handler copies what it needs from the request, defers its
// reply and hands the slow part to the worker pool. The reply is sent, on the service
// thread, in the order of the connection's requests (see deferred_reply.h).
//
//     table.add(rqSendUserList, [&pool](const Request& rq) {
//         answerLater(rq, pool, [](ReaderStores& s) { return buildUserList(s); });
//     });
//
// `work` runs on a worker with that worker's context and returns the whole reply
// message (an error reply is packet::makeError(code)). With `finish`, `work` returns a
// value instead and `finish(value, reply)` runs on the service thread and answers (for
// a write that must stay on the service thread before the reply goes out). A job that
// throws is answered -35 and the exception reaches the service's exception log.

#include <QByteArray>
#include <QString>
#include <exception>
#include <optional>
#include <utility>

#include "log/exception_log.h"
#include "protocol/deferred_reply.h"
#include "protocol/request_table.h"
#include "protocol/worker_pool.h"
#include "wire/codes.h"

namespace answerlater_detail {

inline QString failureText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("неизвестное исключение");
    }
}

// On the service thread: the job failed, the console still gets its one reply.
inline void reportFailure(const DeferredReply& reply, const QString& text) {
    ApplicationException(text);
    reply.sendCode(errQuery);
}

}  // namespace answerlater_detail

template <typename Context, typename Work, typename Finish>
void answerLater(const Request& rq, WorkerPool<Context>& pool, Work work, Finish finish) {
    const DeferredReply reply = rq.defer();
    const bool queued = pool.post([reply, work = std::move(work), finish = std::move(finish)](
                                      Context& context) mutable -> std::function<void()> {
        using Value = decltype(work(context));
        std::optional<Value> value;
        std::exception_ptr failure;
        try {
            value.emplace(work(context));
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            return [reply, text = answerlater_detail::failureText(failure)] {
                answerlater_detail::reportFailure(reply, text);
            };
        }
        return [reply, finish = std::move(finish), value = std::move(*value)]() mutable {
            try {
                finish(std::move(value), reply);
            } catch (...) {
                answerlater_detail::reportFailure(
                    reply, answerlater_detail::failureText(std::current_exception()));
            }
        };
    });
    if (!queued) {
        reply.sendCode(errQuery);
    }
}

template <typename Context, typename Work>
void answerLater(const Request& rq, WorkerPool<Context>& pool, Work work) {
    answerLater(rq, pool, std::move(work),
                [](QByteArray message, const DeferredReply& reply) { reply.sendWhole(message); });
}
