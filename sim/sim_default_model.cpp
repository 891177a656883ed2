// The model the simulator starts as: the data source's scanner as the
// catalogue describes it, a colour sheet scanner with a 600-dpi sensor and a
// 300-dpi mode.
#include "scansim.h"

#include "../device/models/model_catalogue.h"

namespace {

const ModelRow& kDataSourceRow = kModelRows[1];
// The document scanner whose sheet test wants the backing beside its sheet.
const int kGuidedSheetModel = 5;
const int kGuideEdgePixel = 80;

SimSensorSet SensorSet(const SensorParameterSet& set)
{
    return SimSensorSet{set.register11Value, set.dpi, set.startPixel, set.pixelsPerLine};
}

unsigned EngineLights(CalibratorKind calibrator)
{
    switch (calibrator) {
    case CALIBRATOR_GRAY_SHEET:
    case CALIBRATOR_GRAY:
        return SIM_LIGHT_GREEN;
    case CALIBRATOR_FOUR_CHANNEL:
        return SIM_LIGHT_RED | SIM_LIGHT_GREEN | SIM_LIGHT_BLUE | SIM_LIGHT_FOURTH;
    default:
        return SIM_LIGHT_RED | SIM_LIGHT_GREEN | SIM_LIGHT_BLUE;
    }
}

// The engines that move the zoned calibration sheet to its black and white areas.
bool SeeksSheetAreas(CalibratorKind calibrator)
{
    return calibrator == CALIBRATOR_COLOR_SHEET || calibrator == CALIBRATOR_COLOR_SHEET2 ||
           calibrator == CALIBRATOR_GRAY_SHEET;
}

}  // namespace

void SimDefaultModel(SimModel* model)
{
    *model = SimModel();
    model->vendorId = kDataSourceRow.vendorId;
    model->productId = kDataSourceRow.productId;
    model->sets[0] = SensorSet(kSetE600);
    model->sets[1] = SensorSet(kSetE300);
    model->setCount = 2;
    model->mirror = kDataSourceRow.mirror;
    model->motorDpi = kDataSourceRow.motorDpi;
    model->lights = SIM_LIGHT_RED | SIM_LIGHT_GREEN | SIM_LIGHT_BLUE;
    model->sensor1Distance = 0.5;
    model->sensor2Distance = 0.25;
    model->seed = 0x5C4E;
}

int SimCatalogueModel(int number, SimModel* model)
{
    if (number < 1 || number > kModelCount)
        return 0;
    const ModelRow& row = kModelRows[number - 1];
    SimDefaultModel(model);
    model->vendorId = row.vendorId;
    model->productId = row.productId;
    const SensorProfileData& sensor = kSensorProfiles[row.profile];
    model->sets[0] = SensorSet(*sensor.set600);
    model->sets[1] = SensorSet(*sensor.set300);
    model->setCount = sensor.set600 == sensor.set300 ? 1 : 2;
    model->mirror = row.mirror;
    model->motorDpi = row.motorDpi;
    model->lights = EngineLights(row.calibrator);
    if (number == kGuidedSheetModel)
        model->sheetLeft = static_cast<double>(kGuideEdgePixel) / sensor.set600->dpi;
    model->sheetAtLine = row.calibrator == CALIBRATOR_FOUR_CHANNEL;
    model->plainCalibrationSheet = !SeeksSheetAreas(row.calibrator);
    return 1;
}
