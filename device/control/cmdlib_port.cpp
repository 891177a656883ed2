#include "cmdlib_port.h"

#include "../chip/device_globals.h"

CCmdLibPort::CCmdLibPort() { g_hDevice = kNoCmdLibDevice; }

CCmdLibPort::~CCmdLibPort() {}
