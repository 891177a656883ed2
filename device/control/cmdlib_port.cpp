#include "cmdlib_port.h"

#include "device_globals.h"

CCmdLibPort::CCmdLibPort() { g_hDevice = kNoCmdLibDevice; }

CCmdLibPort::~CCmdLibPort() {}
