#include "scan_folder.h"

#include <windows.h>

#include <cstring>

void GetScanFolder(char* buffer)
{
    char windows[MAX_PATH] = "";
    GetWindowsDirectoryA(windows, sizeof(windows));
    // Only the drive letter and its colon are kept.
    buffer[0] = windows[0];
    buffer[1] = windows[0] ? windows[1] : '\0';
    buffer[2] = '\0';
    strcat(buffer, "\\dravik\\scanner\\");
}
