// Linked into every program of the ThreadSanitizer build (tests/tsan/CMakeLists.txt).
//
// Qt 6.4 starts each QProcess with clone(CLONE_VM | CLONE_VFORK): until it calls exec the child runs in
// the parent's memory, on the thread-local storage of the parent's thread, which waits meanwhile. The
// ThreadSanitizer runtimes of g++ 12 and clang 14 take every clone() of a process for a fork and, in
// the child, reset the state they keep for the parent: clang's then stops the parent with a failed
// check, and g++'s leaves the parent's thread ignoring every access and every report from then on and
// ends the program when it next starts a thread ("starting new threads after multi-threaded fork").
// Such a child is the parent's thread until it execs, so its clone() goes to the C library unseen;
// every other clone() stays with the runtime.

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <sched.h>
#include <sys/types.h>

extern "C" int __interceptor_clone(int (*fn)(void*), void* stack, int flags, void* arg, pid_t* parentTid, void* tls,
                                   pid_t* childTid);

namespace {

using CloneFunction = int (*)(int (*)(void*), void*, int, void*, ...);

CloneFunction cLibraryClone()
{
    static const CloneFunction clone = [] {
        void* library = dlopen("libc.so.6", RTLD_NOW | RTLD_NOLOAD);
        void* found = library ? dlsym(library, "clone") : nullptr;
        if (!found) {
            const char* why = dlerror();
            std::fprintf(stderr, "VforkChild: clone() not found in libc.so.6: %s\n", why ? why : "no reason given");
            std::abort();
        }
        return reinterpret_cast<CloneFunction>(found);
    }();
    return clone;
}

} // namespace

extern "C" __attribute__((no_sanitize("thread"))) int clone(int (*fn)(void*), void* stack, int flags, void* arg, ...)
{
    va_list rest;
    va_start(rest, arg);
    auto* parentTid = va_arg(rest, pid_t*);
    auto* tls = va_arg(rest, void*);
    auto* childTid = va_arg(rest, pid_t*);
    va_end(rest);
    if ((flags & CLONE_VM) && !(flags & CLONE_THREAD)) {
        return cLibraryClone()(fn, stack, flags, arg, parentTid, tls, childTid);
    }
    return __interceptor_clone(fn, stack, flags, arg, parentTid, tls, childTid);
}
