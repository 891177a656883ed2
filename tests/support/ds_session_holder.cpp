// A second process for the session tests: opens the data source (with the
// profile the test prepared), reports the outcome, and with "hold" keeps the
// session open until the named event is set.
//   ds_session_holder open
//   ds_session_holder hold <ready-event> <release-event>
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "tools/host/twain_host.h"
#include "tools/host/ui_automation.h"

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    CDialogScript script;
    script.Always(nullptr, IDOK);
    CTwainHost host;
    if (!host.Load())
        return 3;
    TW_UINT16 rc = host.OpenDS();
    TW_UINT16 cc = rc == TWRC_SUCCESS ? 0 : host.ConditionCode();
    printf("open rc %u cc %u\n", rc, cc);
    fflush(stdout);
    if (strcmp(argv[1], "hold") == 0 && argc >= 4) {
        HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[2]);
        HANDLE release = OpenEventA(SYNCHRONIZE, FALSE, argv[3]);
        if (ready)
            SetEvent(ready);
        if (release)
            WaitForSingleObject(release, 60000);
    }
    host.CloseDS();
    host.Unload();
    return rc == TWRC_SUCCESS ? 0 : 1;
}
