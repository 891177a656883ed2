// Calibration through the scanner interface object, as IO_CalibrateScanner
// reaches it: the engine's result, the sheet fed out, the store answering
// that no calibration is needed any more.
#include <gtest/gtest.h>

#include "device/control/scanner_api.h"
#include "engine_fixture.h"

namespace {

class EngineInterfaceTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Build(kColourSheetModel, true);
    }
};

}  // namespace

TEST_F(EngineInterfaceTest, CalibrationThroughTheInterfaceObject)
{
    EXPECT_EQ(1, pScannerApi->IsCalibrationNeeded());
    InsertCalibrationSheet();
    EXPECT_EQ(1, pScannerApi->CalibrateScanner(0));
    EXPECT_EQ(0, SimGetRegister(0x29));
    EXPECT_EQ(1, Sheet().ejected);
    EXPECT_EQ(0, pScannerApi->IsCalibrationNeeded());
}
