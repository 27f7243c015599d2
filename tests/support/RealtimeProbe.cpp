// Allocation and lock counting for the real-time tests.
#include "tests/support/RealtimeProbe.h"

#include <cstdlib>
#include <new>

#if defined(_WIN32)
#include <malloc.h>
#endif

#if defined(__linux__)
#include <dlfcn.h>
#include <pthread.h>
#endif

namespace {

// Replaces the global allocation functions and, on Linux, pthread_mutex_lock, so that each call
// can be counted before it is passed on. Counting happens only while `armed` is set, which a
// RealtimeProbe does for its lifetime. All three variables are per thread, so work on other
// threads is not seen. Probes on one thread must not overlap: a second one zeroes the counts, and
// the first to be destroyed disarms both.
thread_local bool armed = false;
thread_local long allocationCount = 0;
thread_local long lockCount = 0;

void* allocate(std::size_t size) {
    if (armed) ++allocationCount;
    // operator new must return a valid pointer even for size 0, while malloc(0) may return null.
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
    if (armed) ++allocationCount;
    const auto align = static_cast<std::size_t>(alignment);
#if defined(_WIN32)
    void* p = _aligned_malloc(size == 0 ? 1 : size, align);
#else
    // The size is rounded up to a multiple of the alignment: 100 bytes at 64 become 128, and 0
    // bytes become 64.
    void* p = std::aligned_alloc(align, (size + align - 1) / align * align + (size == 0 ? align : 0));
#endif
    if (p == nullptr) throw std::bad_alloc();
    return p;
}

// Memory from _aligned_malloc must go back through _aligned_free, so the aligned deletes cannot
// share the plain std::free.
void freeAligned(void* p) {
#if defined(_WIN32)
    _aligned_free(p);
#else
    std::free(p);
#endif
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
// Counted like the throwing form; only the failure is turned into null.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
// Frees are not counted, armed or not.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void* operator new(std::size_t size, std::align_val_t a) { return allocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocateAligned(size, a); }
void operator delete(void* p, std::align_val_t) noexcept { freeAligned(p); }
void operator delete[](void* p, std::align_val_t) noexcept { freeAligned(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { freeAligned(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { freeAligned(p); }

#if defined(__linux__)
// std::mutex::lock ends here; try_lock does not.
extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex) {
    using LockFunction = int (*)(pthread_mutex_t*);
    // RTLD_NEXT finds the next definition after this one, the real function; calling it by name
    // would recurse. The lookup is done once.
    static LockFunction real = reinterpret_cast<LockFunction>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
    if (armed) ++lockCount;
    return real(mutex);
}
#endif

RealtimeProbe::RealtimeProbe() {
    // The counts are cleared before arming, so each probe starts from zero.
    allocationCount = 0;
    lockCount = 0;
    armed = true;
}

RealtimeProbe::~RealtimeProbe() { armed = false; }

RealtimeCounts RealtimeProbe::counts() const { return {allocationCount, lockCount}; }

// Where this is false the lock count stays 0 whatever the code does, so a zero proves nothing.
bool RealtimeProbe::canSeeLocks() {
#if defined(__linux__)
    return true;
#else
    return false;
#endif
}
