// Library entry glue: the application object is a static object, built by
// the runtime before this runs; here the framework starts it and ends it.
#include "afxwin.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/)
{
    CWinApp* app = AfxGetApp();
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
        if (app) {
            app->SetInstanceHandle(instance);
            return app->InitInstance();
        }
    } else if (reason == DLL_PROCESS_DETACH) {
        if (app)
            app->ExitInstance();
    }
    return TRUE;
}
