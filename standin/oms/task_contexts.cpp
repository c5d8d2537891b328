/*
 * Keeps every task context in a table owned under one mutex, keyed by the context's own address,
 * while each thread holds its current context and the contexts it made in thread-local state. A
 * context created on a thread becomes current there and is removed from the table when that thread
 * ends. Each context holds a stack of error frames: push_frame hands out a jmp_buf to fill, and
 * take_innermost_frame copies the innermost one out and pops it, but only for the thread that
 * opened it. Context names appear in the log through format_arg.
 */
#include "standin/oms/task_contexts.h"

#include <cstring>

#include "standin/core/call_log.h"
#include "standin/runtime.h"

namespace standin {
namespace {

// The calling thread's own view: its current context and the contexts it
// made, which end with it.
struct ThisThread {
    void* current = nullptr;
    std::vector<void*> made;
    TaskContexts* contexts = nullptr;
    ~ThisThread() {
        // Only create sets contexts, so a thread that made no context releases nothing when it
        // ends.
        if (contexts && !made.empty()) contexts->release(made);
    }
};
thread_local ThisThread this_thread;

}  // namespace

void TaskContexts::add_global(void* handle) {
    // The global context is in no thread's list, so it is never released. A second call with the
    // same handle replaces the first entry.
    auto context = std::make_unique<Context>();
    context->name = "global";
    std::lock_guard<std::mutex> guard(mutex_);
    contexts_[handle] = std::move(context);
}

void* TaskContexts::current() const { return this_thread.current; }

void* TaskContexts::create() {
    auto context = std::make_unique<Context>();
    // The handle is the Context's own address. It is taken before the move and stays the same,
    // because the table keeps the unique_ptr, not the object.
    void* handle = context.get();
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // The counter is raised under the lock, so names are unique: the first create gives
        // "ctx1", the second "ctx2".
        context->name = "ctx" + std::to_string(++created_);
        contexts_[handle] = std::move(context);
    }
    this_thread.contexts = this;
    this_thread.made.push_back(handle);
    this_thread.current = handle;
    return handle;
}

void TaskContexts::set_current(void* handle) { this_thread.current = handle; }

TaskContexts::Context* TaskContexts::find(const void* handle) const {
    std::lock_guard<std::mutex> guard(mutex_);
    auto found = contexts_.find(handle);
    return found == contexts_.end() ? nullptr : found->second.get();
}

struct __jmp_buf_tag* TaskContexts::push_frame(void* ctx) {
    Context* context = find(ctx);
    if (context == nullptr) {
        log_.error("error frame opened with an unknown task context");
        std::abort();
    }
    std::lock_guard<std::mutex> guard(context->mutex);
    Frame& frame = context->frames.emplace_back();
    // The owning thread is recorded so that take_innermost_frame can refuse a buffer that lies on
    // another thread's stack.
    frame.thread = pthread_self();
    return frame.buffer;
}

void TaskContexts::pop_frame(void* ctx) {
    Context* context = find(ctx);
    bool closed = false;
    if (context != nullptr) {
        std::lock_guard<std::mutex> guard(context->mutex);
        if (!context->frames.empty()) {
            context->frames.pop_back();
            closed = true;
        }
    }
    // An unknown context and an empty stack are reported the same way; neither aborts.
    if (!closed) log_.error("frame closed that was never opened");
}

size_t TaskContexts::frame_depth(void* ctx) const {
    Context* context = find(ctx);
    if (context == nullptr) return 0;
    std::lock_guard<std::mutex> guard(context->mutex);
    return context->frames.size();
}

// On success target holds the frame and the frame is popped. On any fault nothing is popped, the
// fault is logged and the result is false.
bool TaskContexts::take_innermost_frame(void* ctx, jmp_buf target) {
    Context* context = find(ctx);
    const char* fault = nullptr;
    if (context == nullptr) {
        fault = "runtime error with no error frame open";
    } else {
        std::lock_guard<std::mutex> guard(context->mutex);
        if (context->frames.empty()) {
            fault = "runtime error with no error frame open";
        } else if (!pthread_equal(context->frames.back().thread, pthread_self())) {
            // Its buffer points into another thread's stack.
            fault = "runtime error raised on a thread whose context's innermost frame is another thread's";
        } else {
            // Copied out because the frame's storage goes away when it is popped on the next line.
            std::memcpy(target, context->frames.back().buffer, sizeof(jmp_buf));
            context->frames.pop_back();
        }
    }
    if (fault) log_.error(fault);
    return fault == nullptr;
}

std::string TaskContexts::name(const void* handle) const {
    std::lock_guard<std::mutex> guard(mutex_);
    auto found = contexts_.find(handle);
    return found == contexts_.end() ? std::string() : found->second->name;
}

size_t TaskContexts::count() const {
    std::lock_guard<std::mutex> guard(mutex_);
    return contexts_.size();
}

void TaskContexts::release(const std::vector<void*>& handles) {
    for (void* handle : handles) {
        std::unique_ptr<Context> context;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            auto found = contexts_.find(handle);
            // Handles already gone are skipped, so the same handle twice is harmless. Each Context
            // is destroyed after the lock is released.
            if (found == contexts_.end()) continue;
            context = std::move(found->second);
            contexts_.erase(found);
        }
        // Open frames are only reported, e.g. "a thread ended with 2 error frame(s) of ctx3 open".
        if (!context->frames.empty())
            log_.error("a thread ended with " + std::to_string(context->frames.size()) +
                       " error frame(s) of " + context->name + " open");
    }
}

void format_arg(std::ostringstream& out, ContextArg context) {
    const std::string name = runtime().contexts.name(context.handle);
    // An unknown handle has an empty name, so the raw handle is written instead.
    if (!name.empty())
        out << name;
    else
        format_arg(out, context.handle);
}

}  // namespace standin
