// CScannerApi::HardwareCheck: the identity strings of the calibration
// store's section "GENERAL" for the data source's information page, and the
// store's test mode, which keeps the chip reading until the user clicks.
#include <windows.h>

#include <memory>
#include <new>

#include "../chip/chip_access.h"
#include "../chip/chip_register.h"
#include "../models/calibration_store.h"
#include "../transport/scanner_port.h"
#include "scanner_api.h"

namespace {

// The callers' buffers: three characters and the terminator, the model
// name eleven.
const unsigned kShortField = 4;
const unsigned kModelNameField = 12;

const unsigned long kTestReadBytes = 60000;

// Reads and discards image data until a click into a window of the thread
// (or WM_QUIT, which is posted again for the thread's own loop), or until
// the chip stops answering.
void RunContinuousRead()
{
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[kTestReadBytes]);
    if (!buffer)
        return;
    WriteChipRegister(CHIP_LIGHT, CHIP_LIGHT_ONE);
    WriteChipRegister(CHIP_COMMAND, CHIP_CMD_READ);
    for (;;) {
        MSG msg;
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_LBUTTONDOWN)
                break;
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
        }
        if (!pScannerPort || !pScannerPort->ReadBlock(CHIP_IMAGE_DATA, buffer.get(), kTestReadBytes, 0))
            break;
    }
    WriteChipRegister(CHIP_COMMAND, CHIP_CMD_IDLE);
    WriteChipRegister(CHIP_LIGHT, CHIP_LIGHT_OFF);
}

}  // namespace

int CScannerApi::HardwareCheck(char* modelName, char* interfaceType, char* attach, char* versionMajor,
                               char* versionMinor, short* a, short* b, short* c)
{
    const CCalibrationStore store;
    struct Field {
        char* out;
        const char* key;
        const char* fallback;
        unsigned size;
    };
    const Field fields[] = {
        {interfaceType, "Interface Type", "USB", kShortField},
        {attach, "Attach", "---", kShortField},
        {versionMajor, "Version Major", "1", kShortField},
        {versionMinor, "Version Minor", "0", kShortField},
        {modelName, "ModelName", "Pre Release", kModelNameField},
    };
    for (const Field& field : fields) {
        if (field.out)
            store.GetString(kStoreGeneralSection, field.key, field.fallback, field.out, field.size);
    }
    short* const shorts[] = {a, b, c};
    for (short* value : shorts) {
        if (value)
            *value = 0;
    }
    ReadChipRegister(CHIP_STATUS);
    if (store.GetInt(kTestQV) == 1)
        RunContinuousRead();
    return 1;
}
