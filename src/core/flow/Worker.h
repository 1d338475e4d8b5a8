#pragma once

#include <QObject>
#include <QThread>
#include <atomic>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

// One long-lived thread for the window's slow work: opening a library, reading a playlist, counting the
// player playlist preview, writing an export. Requests run one at a time, in the order they were made; each
// carries its inputs by value, and its answer comes back to the thread that made the worker (whose event loop
// must run), where its continuation runs; it is asked only from that thread.
//
// A request made on a Lane makes the lane's older requests stale: one that has not started is not run, and
// the answer of one that is running is never delivered. What a request carries, and a stale answer, are
// destroyed on the worker's thread, so that letting go of a large playlist never stalls the window.
class Worker : public QObject
{
public:
    // The requests whose answers replace one another, such as the reads of the playlist selected. Used on the
    // worker's owning thread only; a request keeps what it needs of it, so a lane may go before its requests.
    class Lane
    {
    public:
        // Whether the latest request has not answered yet.
        bool pending() const { return m_state->pending; }
        // Makes every request made so far stale, as a newer one would, without making one.
        void cancel()
        {
            ++m_state->latest;
            m_state->pending = false;
        }

    private:
        friend class Worker;
        struct State
        {
            std::atomic<quint64> latest = 0;
            bool pending = false;
        };
        std::shared_ptr<State> m_state = std::make_shared<State>();
    };

    explicit Worker(QObject *parent = nullptr);
    // Waits for the request that is running; those still queued are dropped unanswered. Meanwhile it answers
    // what the running request asks through callContext(), which it may be waiting on.
    ~Worker() override;

    Worker(const Worker &) = delete;
    Worker &operator=(const Worker &) = delete;

    // Runs `work()` on the worker's thread, then `done(answer)` on this one. `work` owns the request's inputs;
    // `done` runs only while the worker lives, and should hold little beyond the way to its receiver.
    template<typename Work, typename Done> void submit(Work work, Done done)
    {
        post(std::make_shared<Job<Work, Done>>(std::move(work), std::move(done), nullptr, 0));
    }
    // The same as the newest request of `lane`.
    template<typename Work, typename Done> void submit(Lane &lane, Work work, Done done)
    {
        const quint64 generation = ++lane.m_state->latest;
        lane.m_state->pending = true;
        post(std::make_shared<Job<Work, Done>>(std::move(work), std::move(done), lane.m_state, generation));
    }
    // Hands `value` to the worker's thread, to be destroyed there after the requests made before.
    template<typename T> void drop(T value)
    {
        if constexpr (!std::is_trivially_destructible_v<T>)
            dispose(std::make_shared<Holder<T>>(std::move(value)));
    }

    // Whether every request made has answered (or was dropped as stale).
    bool isIdle() const { return m_outstanding == 0; }
    // A work's questions to this thread go through this object (a QueuedInteraction's context): they are
    // answered while the destructor waits, where nothing else of this thread's is delivered any more.
    QObject *callContext() const { return m_calls.get(); }

private:
    struct Disposable
    {
        virtual ~Disposable() = default;
    };
    template<typename T> struct Holder final : Disposable
    {
        explicit Holder(T &&held)
            : value(std::move(held))
        {
        }
        T value;
    };

    class JobBase
    {
    public:
        JobBase(std::shared_ptr<Lane::State> lane, quint64 generation)
            : m_lane(std::move(lane))
            , m_generation(generation)
        {
        }
        virtual ~JobBase() = default;
        bool stale() const { return m_lane && m_lane->latest.load() != m_generation; }
        // On the worker's thread: the work, unless `skip`; its inputs go either way.
        virtual void run(bool skip) = 0;
        // On the owning thread: the continuation with the answer.
        virtual void deliver() = 0;
        // The answer of a request that went stale after it ran.
        virtual std::shared_ptr<Disposable> takeAnswer() = 0;
        void answered()
        {
            if (m_lane)
                m_lane->pending = false;
        }

    private:
        std::shared_ptr<Lane::State> m_lane;
        quint64 m_generation;
    };

    template<typename Work, typename Done> class Job final : public JobBase
    {
    public:
        using Answer = std::invoke_result_t<Work &>;
        static_assert(!std::is_void_v<Answer>, "a request answers something");

        Job(Work &&work, Done &&done, std::shared_ptr<Lane::State> lane, quint64 generation)
            : JobBase(std::move(lane), generation)
            , m_work(std::move(work))
            , m_done(std::move(done))
        {
        }
        void run(bool skip) override
        {
            if (!skip)
                m_answer.emplace(std::invoke(*m_work));
            m_work.reset();
        }
        void deliver() override
        {
            if (m_answer)
                m_done(std::move(*m_answer));
            m_answer.reset();
        }
        std::shared_ptr<Disposable> takeAnswer() override
        {
            if (!m_answer)
                return nullptr;
            auto answer = std::make_shared<Holder<Answer>>(std::move(*m_answer));
            m_answer.reset();
            return answer;
        }

    private:
        std::optional<Work> m_work;
        Done m_done;
        std::optional<Answer> m_answer;
    };

    void post(std::shared_ptr<JobBase> job);
    void dispose(std::shared_ptr<Disposable> value);
    // On this thread, once the job ran on the worker's.
    void finish(const std::shared_ptr<JobBase> &job);

    QThread m_thread;
    // Lives on the worker's thread: what is posted to it runs there.
    std::unique_ptr<QObject> m_context;
    std::unique_ptr<QObject> m_calls;
    std::atomic<bool> m_closing = false;
    int m_outstanding = 0;
};
