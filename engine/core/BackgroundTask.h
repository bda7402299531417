#pragma once

#include <exception>
#include <functional>
#include <system_error>
#include <thread>
#include <utility>

// Work that runs on a thread of its own while its owner goes on. Take waits for the result
// and throws what the work threw. An owner that leaves before taking it (an exception on its
// side) asks the work to stop through `stop` and waits for it, so nothing outlives the owner.
template <typename Result> class BackgroundTask {
public:
    BackgroundTask(std::function<Result()> work, std::function<void()> stop)
        : m_work(std::move(work)), m_stop(std::move(stop))
    {
        try {
            m_thread = std::thread([this] {
                try {
                    m_result = m_work();
                } catch (...) {
                    m_error = std::current_exception();
                }
            });
        } catch (const std::system_error& error) {
            // Says what failed; the error number says why.
            throw std::system_error(error.code(), "a thread could not be started");
        }
    }
    BackgroundTask(const BackgroundTask&) = delete;
    BackgroundTask& operator=(const BackgroundTask&) = delete;
    ~BackgroundTask()
    {
        if (!m_thread.joinable())
            return;
        m_stop();
        m_thread.join();
    }

    Result Take()
    {
        m_thread.join();
        if (m_error)
            std::rethrow_exception(m_error);
        return std::move(m_result);
    }

private:
    std::function<Result()> m_work;
    std::function<void()> m_stop;
    Result m_result{};
    std::exception_ptr m_error;
    std::thread m_thread;
};
