/*
 * Builds the shared block's name from the calling process's id.
 */
#include "fake_control.h"

#include <windows.h>

#include <cstdio>

void FakeStateName(char* name, int size)
{
    snprintf(name, size, "FakeDeviceState_%lu", GetCurrentProcessId());
}
