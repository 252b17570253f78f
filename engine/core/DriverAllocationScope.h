#pragma once
// Marks a stretch of calls into system drivers (SDL's video and audio, Mesa's
// GL) whose memory the leak checker should not blame on us: the drivers keep
// caches and configuration until the process ends, and unload before the
// checker looks, so their allocations cannot even be named. Does nothing
// unless the build uses AddressSanitizer.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace qv {

class DriverAllocationScope {
public:
#if defined(__SANITIZE_ADDRESS__)
    DriverAllocationScope() {
        __lsan_disable();
    }
    ~DriverAllocationScope() {
        __lsan_enable();
    }
#else
    // User-provided, so that a scope object is not an "unused variable".
    DriverAllocationScope() {}
    ~DriverAllocationScope() {}
#endif
    DriverAllocationScope(const DriverAllocationScope&) = delete;
    DriverAllocationScope& operator=(const DriverAllocationScope&) = delete;
};

} // namespace qv
