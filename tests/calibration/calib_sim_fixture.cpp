/*
 * Puts the simulated scanner into the state of a page start and reads back what then lies in its
 * RAM. SetUp goes through Build, which points the store at the test's folder, clears the load
 * state and sets a full-width colour page. A test can then change settings, keys or shading rows
 * before StartPage runs the loaders and sends the address and page blocks, and compare Bank or
 * GammaBank with the rows it wrote. This state sits in globals that the device code also uses, so
 * Build has to come first.
 */
#include "calib_sim_fixture.h"

#include <windows.h>

#include <cstdio>

#include "device/chip/chip_register.h"
#include "device/chip/device_globals.h"
#include "device/chip/register_image.h"
#include "device/chip/scan_control.h"
#include "device/models/calibration_reload.h"
#include "device/models/scan_ui.h"
#include "device/models/sensor_profile.h"

void CalibSimTest::SetUp()
{
    ApiTest::SetUp();
    Build(kColourSheetModel);
}

void CalibSimTest::Build(const ApiModelSpec& spec, bool withApi)
{
    ApiTest::Build(spec, withApi);
    std::snprintf(g_IniPath, kIniPathSize, "%svevazuz.ini", m_Folder.c_str());
    // A new model: the page start of the last one is forgotten, as at IO_HasScanner.
    Calibration::DropCalibrationLoadRecord();
    g_bGammaLoaded = 0;
    g_bCalibDataLoaded = 0;
    ScanSettings& s = Settings();
    for (ChannelTone& tone : s.tone)
        tone = ChannelTone{0, 0, 10, 255, 0};
    const int dpi = pSensorProfile->GetDpi();
    // The right edge is the sensor's pixel count turned into hundredths of an inch: 5184 pixels at
    // 600 dpi would give 864.
    SetPage(SCANMODE_COLOR, dpi, 0, pSensorProfile->GetPixelsPerLine() * 100 / dpi);
}

void CalibSimTest::SetPage(int mode, int dpi, int left, int right)
{
    ScanSettings& s = Settings();
    s.scanMode = static_cast<int16_t>(mode);
    s.res = static_cast<int16_t>(dpi);
    s.left = static_cast<int16_t>(left);
    s.right = static_cast<int16_t>(right);
    g_ScanDpi = static_cast<unsigned short>(dpi);
}

unsigned CalibSimTest::Pixels() const { return static_cast<unsigned>(pSensorProfile->GetPixelsPerLine()); }

// The callback runs after the template and the loaders, so its register values are not overwritten
// by them, and before the two blocks are sent. A failed assertion leaves only this function, not
// the calling test.
void CalibSimTest::StartPage(const std::function<void()>& registers)
{
    pScanControl->InitColorRegisters();
    Calibration::LoadPageGammaTables();
    Calibration::LoadPageCalibrationData();
    if (registers)
        registers();
    ASSERT_EQ(1, SendRamAddressBlock(0));
    ASSERT_EQ(1, SendPageBlock());
}

void CalibSimTest::WriteKey(const StoreSetting& setting, int value) const
{
    const CCalibrationStore store;
    // A setting with a section of its own is written there directly; one without goes through the
    // store, which puts it in the selected set's section.
    if (setting.section) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", value);
        ASSERT_TRUE(WritePrivateProfileStringA(setting.section, setting.key, text, store.GetIniPath()));
    } else {
        ASSERT_EQ(1, store.WriteInt(setting, value));
    }
}

void CalibSimTest::WriteRows(ShadingFile file, const std::vector<Entries>& rows) const
{
    Bytes bytes;
    for (const Entries& row : rows)
        for (unsigned entry : row) {
            // High byte first, so 0x1234 is stored as 12 34. The count passed on below is in
            // entries, hence half the number of bytes.
            bytes.push_back(static_cast<unsigned char>(entry >> 8));
            bytes.push_back(static_cast<unsigned char>(entry));
        }
    ASSERT_EQ(1, Store().WriteShadingRows(file, bytes.data(), static_cast<unsigned>(bytes.size() / 2)));
}

Entries CalibSimTest::Bank(int bank, unsigned entries) const
{
    Bytes bytes(2 * entries);
    SimGetRam(bank * kChipRamBankSize, bytes.data(), static_cast<int>(bytes.size()));
    Entries result(entries);
    for (unsigned i = 0; i < entries; ++i)
        result[i] = bytes[2 * i] << 8 | bytes[2 * i + 1];
    return result;
}

Bytes CalibSimTest::GammaBank(int bank) const
{
    Bytes bytes(kChipGammaTableSize);
    SimGetRam(bank * kChipRamBankSize, bytes.data(), static_cast<int>(bytes.size()));
    return bytes;
}

Entries PatternRow(unsigned pixels, unsigned seed)
{
    Entries row(pixels);
    // The sum is cut to 16 bits. Entry 16 of row 1 is 208 + 7919 + 1 = 8128.
    for (unsigned x = 0; x < pixels; ++x)
        row[x] = (x * 13 + seed * 7919 + (x >> 4) * seed) & 0xFFFF;
    return row;
}

Entries ConstantRow(unsigned pixels, unsigned value) { return Entries(pixels, value); }
