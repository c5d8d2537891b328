// Task contexts and error frames as a multi-threaded runtime keeps them. Each
// thread has a context of its own (KovOmsCreerContexte makes it,
// KovOmsContexteCourant answers it, 0 for a thread that has none), and each
// context has its own stack of error frames, so that a runtime error unwinds
// only the calling thread's innermost frame. The global context, used by
// module-level calls, is shared. A thread's contexts end with the thread.
#ifndef KOV_STANDIN_OMS_TASK_CONTEXTS_H
#define KOV_STANDIN_OMS_TASK_CONTEXTS_H

#include <pthread.h>
#include <setjmp.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace standin {

class CallLog;

class TaskContexts {
public:
    explicit TaskContexts(CallLog& log) : log_(log) {}
    TaskContexts(const TaskContexts&) = delete;
    TaskContexts& operator=(const TaskContexts&) = delete;

    // The shared context of module-level calls, at the runtime's own address.
    void add_global(void* handle);

    void* current() const;           // the calling thread's, or null
    void* create();                  // a new context, made the calling thread's ("ctx1"...)
    void set_current(void* handle);  // the calling thread's from now on (null: none)

    // Error frames of a context. push answers the jump buffer the module arms.
    struct __jmp_buf_tag* push_frame(void* ctx);
    void pop_frame(void* ctx);
    size_t frame_depth(void* ctx) const;
    // Takes the innermost frame of ctx into `target`, to leave through it;
    // false (and the fault told) when there is none, or when it belongs to
    // another thread's stack.
    bool take_innermost_frame(void* ctx, jmp_buf target);

    // The name the log writes for a context ("" when unknown).
    std::string name(const void* handle) const;
    size_t count() const;  // contexts alive, the global one included

    // At the end of a thread: its contexts go (a frame left open is a fault).
    void release(const std::vector<void*>& handles);

private:
    struct Frame {
        jmp_buf buffer;
        pthread_t thread;  // whose stack the buffer points into
    };
    struct Context {
        std::string name;
        mutable std::mutex mutex;  // guards frames
        std::deque<Frame> frames;
    };
    Context* find(const void* handle) const;

    CallLog& log_;
    mutable std::mutex mutex_;  // guards contexts_ and created_
    std::unordered_map<const void*, std::unique_ptr<Context>> contexts_;
    uint32_t created_ = 0;
};

}  // namespace standin

#endif
