// The test programs' main.
//
// GoogleTest keeps per-thread state (the SCOPED_TRACE stack, the result
// reporter) and on Windows starts a watcher thread for it the first time a
// thread uses it. When a short test program ends while that thread is still
// starting up, Wine's process teardown races the thread's start and the
// process now and then dies with a segmentation fault after every test has
// passed. So the watcher is started before the first test, and the tests run
// only once it has come up: a thread that has run its attach callbacks is
// past Wine's start-up, and ends with the process like any other.
#include <windows.h>

#include <gtest/gtest.h>

namespace {

HANDLE g_threadAttached = nullptr;

void NTAPI OnThreadAttach(PVOID, DWORD reason, PVOID)
{
    if (reason == DLL_THREAD_ATTACH && g_threadAttached)
        SetEvent(g_threadAttached);
}

}  // namespace

// The loader calls this program's TLS callbacks in every new thread.
extern "C" __attribute__((section(".CRT$XLF"), used)) const PIMAGE_TLS_CALLBACK g_testMainThreadAttach =
    OnThreadAttach;

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    g_threadAttached = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    {
        SCOPED_TRACE("starting GoogleTest's thread watcher");
    }
    if (g_threadAttached) {
        // Bounded: a machine that never starts the thread still runs its tests.
        WaitForSingleObject(g_threadAttached, 30000);
        CloseHandle(g_threadAttached);
        g_threadAttached = nullptr;
    }
    return RUN_ALL_TESTS();
}
