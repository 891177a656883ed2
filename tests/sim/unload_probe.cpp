// A module linked as the simulator build of the device library is: device
// code with the simulator's seam. Like the library, it powers the scanner
// down while it is being unloaded.
#include "device/transport/usb_scan_port.h"

namespace {

struct CPowerDownAtUnload {
    ~CPowerDownAtUnload()
    {
        if (!pScannerPort)
            return;
        pScannerPort->WriteRegister(0x07, 0x20);
        pScannerPort->WriteRegister(0x07, 0x00);
        pScannerPort->WriteRegister(0x07, 0x10);
        delete pScannerPort;
        pScannerPort = nullptr;
    }
} g_PowerDownAtUnload;

}  // namespace

extern "C" __declspec(dllexport) int ProbeOpen(unsigned short vendorId, unsigned short productId)
{
    pScannerPort = new CUsbScanPort(vendorId, productId);
    return pScannerPort->IsOpen();
}
