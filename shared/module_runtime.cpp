// What each of the two libraries does about its static runtime, so that
// loading and unloading one leaves nothing in the host's process.
#include "module_runtime.h"

namespace __gnu_cxx {
void __freeres() noexcept;
}

// Neither library throws or catches an exception, so their unwind tables
// are never searched. Registering them at load would take the thread
// runtime's once-lock, and its record of the loading thread (an event and a
// copy of the thread's handle) would stay in the host's process after every
// unload. Both libraries link with --wrap for the two names, so their
// start-up and shutdown code land here instead.
extern "C" {

void __wrap___register_frame_info(const void*, void*) {}

void* __wrap___deregister_frame_info(const void*) { return nullptr; }

}

// The runtime's emergency exception pool is allocated at load from the
// process's C heap and never given back.
void ReleaseModuleRuntime() { __gnu_cxx::__freeres(); }
