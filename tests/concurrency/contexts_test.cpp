// Task contexts are per thread, as the module relies on: calls of several
// threads interleave, and a runtime error raised in one thread's call unwinds
// only that thread's innermost frame, while another thread's call is still
// inside its own frame.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "started_module.h"

namespace {

using Calls = std::vector<std::string>;
using Contexts = StartedModule;

// A one-way signal between two threads; waiting gives up after a minute.
class Signal {
public:
    void raise() {
        std::lock_guard<std::mutex> guard(mutex_);
        raised_ = true;
        changed_.notify_all();
    }
    bool wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(60), [this] { return raised_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool raised_ = false;
};

// What a thread saw of its own task context.
struct ThreadView {
    std::string context;     // its name in the call log
    size_t depth_after = 99;  // error frames open once its calls returned
};

ThreadView view_of_this_thread(standin::Runtime& rt) {
    void* ctx = rt.current_context();
    return {rt.contexts.name(ctx), rt.frame_depth(ctx)};
}

thread_local bool holds_the_call = false;

TEST_F(Contexts, RuntimeErrorInOneThreadUnwindsOnlyItsOwnFrameWhileTheOtherIsMidCall) {
    IKovBizICategoria_var first = new_category();
    IKovBizICategoria_var second = new_category();
    IKovBizICategoria_var third = new_category();
    first->Estado(7);
    second->Estado(9);
    second->Categoria(third);

    // Thread A stops inside its Estado getter, in its frame, until B is done.
    Signal inside, done;
    size_t depth_of_a_inside = 99;
    rt.on_call("KovBizClasse108+140", [&] {
        if (!holds_the_call) return;
        depth_of_a_inside = rt.frame_depth(rt.current_context());
        inside.raise();
        done.wait();
    });
    // B's Categoria getter raises a runtime error.
    rt.raise_at("KovBizClasse108+148");
    rt.log.clear();

    CORBA::UShort a_estado = 0;
    ThreadView a_view, b_view;
    std::thread a([&] {
        holds_the_call = true;
        a_estado = first->Estado();
        a_view = view_of_this_thread(rt);
    });
    ASSERT_TRUE(inside.wait()) << "thread A never reached its getter";

    IKovBizICategoria_var b_categoria;
    CORBA::UShort b_estado = 0;
    std::thread b([&] {
        b_categoria = second->Categoria();  // unwound: code 13, nil
        b_estado = second->Estado();        // B's next call works
        b_view = view_of_this_thread(rt);
        done.raise();
    });
    b.join();
    a.join();

    EXPECT_EQ(depth_of_a_inside, 1u) << "A was inside its frame while B's error was raised";
    EXPECT_EQ(a_estado, 7);
    EXPECT_TRUE(CORBA::is_nil(b_categoria));
    EXPECT_EQ(b_estado, 9);
    EXPECT_FALSE(a_view.context.empty());
    EXPECT_FALSE(b_view.context.empty());
    EXPECT_NE(a_view.context, b_view.context) << "each thread has a context of its own";
    EXPECT_EQ(a_view.depth_after, 0u);
    EXPECT_EQ(b_view.depth_after, 0u);
    // The error was raised and reported in B's context only.
    EXPECT_EQ(rt.log.matching("runtime error").size(), 1u);
    EXPECT_EQ(rt.log.matching("KovCrbSignalerErreur"),
              Calls{"KovCrbSignalerErreur(" + b_view.context + ", 13)"});
    EXPECT_EQ(rt.log.matching("KovBizClasse108+148"),
              Calls{"KovBizClasse108+148(" + b_view.context + ", out, #2)"});
}

// Several threads, each working on objects of its own through every kind of
// call available, some of which the runtime refuses: each reads back what it
// wrote, gets the failure value where the runtime refused, and ends with its
// frames balanced.
TEST_F(Contexts, ThreadsWorkingOnTheirOwnObjectsEachGetTheirOwnResults) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 120;
    constexpr CORBA::UShort kRefused = 238;  // the Estado getter refuses to answer it
    rt.raise_when_answering("KovBizClasse108+140", kRefused);
    rt.log.recording = false;  // thousands of calls: only faults are wanted

    std::vector<std::string> faults(kThreads);
    std::vector<ThreadView> views(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::ostringstream fault;
            IKovBizICategoria_var a = new_category();
            IKovBizICategoria_var b = new_category();
            for (int round = 0; round < kRounds; ++round) {
                const CORBA::UShort written = round % 16 == 5 ? kRefused : (t * 40 + round) % 256;
                a->Estado(written);
                const CORBA::UShort read = a->Estado();
                const CORBA::UShort expected = written == kRefused ? 0 : written;
                if (read != expected) fault << "round " << round << ": Estado " << read << " not " << expected << "\n";

                b->Estado((t + round) % 200);
                b->Categoria(a);
                IKovBizICategoria_var categoria = b->Categoria();
                if (CORBA::is_nil(categoria) || !categoria->_is_equivalent(a))
                    fault << "round " << round << ": Categoria is not the one written\n";

                a->Afectar(b);  // a takes b's attributes
                if (a->Estado() != (t + round) % 200) fault << "round " << round << ": Afectar lost Estado\n";

                IKovKrnBoleano_var same = a->Igual(a);
                IKovKrnBoleano_var different = a->Igual(b);
                if (text_of(same) != "true" || text_of(different) != "false")
                    fault << "round " << round << ": Igual answered " << text_of(same) << "/"
                          << text_of(different) << "\n";
            }
            faults[t] = fault.str();
            views[t] = view_of_this_thread(rt);
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(faults[t], "") << "thread " << t;
        EXPECT_EQ(views[t].depth_after, 0u) << "thread " << t;
        for (int other = 0; other < t; ++other) EXPECT_NE(views[t].context, views[other].context);
    }
}

}  // namespace
