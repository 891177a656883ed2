// IO_HasScanner forgets what the page starts loaded: the new model's chip
// and engine get their gamma tables and calibration data at the next page.
#define IO_DECLARE_EXPORTS
#include "shared/io_functions.h"

#include <gtest/gtest.h>

#include "device/chip/scan_control.h"
#include "device/control/scanner_api.h"
#include "device/models/calibration_reload.h"
#include "device/models/model_catalogue.h"
#include "device/models/scanner_model.h"
#include "tests/device/sim_fixture.h"

namespace {

class ReloadFactoryTest : public SimTest {
protected:
    void TearDown() override
    {
        delete pScannerApi;
        pScannerApi = nullptr;
        delete pScannerModel;
        pScannerModel = nullptr;
        SimTest::TearDown();
    }

    // Which of a gamma bank and a dark bank a page start wrote over garbage.
    std::pair<bool, bool> Page()
    {
        SimFillRamGarbage(++m_Seed);
        Bytes gamma(64);
        Bytes dark(64);
        SimGetRam(10 * 0x10000, gamma.data(), 64);
        SimGetRam(8 * 0x10000, dark.data(), 64);
        pScanControl->InitColorRegisters();
        Calibration::LoadPageGammaTables();
        Calibration::LoadPageCalibrationData();
        Bytes gammaAfter(64);
        Bytes darkAfter(64);
        SimGetRam(10 * 0x10000, gammaAfter.data(), 64);
        SimGetRam(8 * 0x10000, darkAfter.data(), 64);
        return {gamma != gammaAfter, dark != darkAfter};
    }

    unsigned m_Seed = 500;
};

}  // namespace

TEST_F(ReloadFactoryTest, ARebuiltModelLoadsEverythingAgain)
{
    ASSERT_EQ(1, IO_HasScanner(kDataSourceModelId));
    EXPECT_EQ(std::make_pair(true, true), Page()) << "the first page";
    EXPECT_EQ(std::make_pair(false, false), Page()) << "the same page";
    ASSERT_EQ(1, IO_HasScanner(kDataSourceModelId));
    EXPECT_EQ(std::make_pair(true, true), Page()) << "the first page of the rebuilt model";
    EXPECT_EQ(std::make_pair(false, false), Page());
}
