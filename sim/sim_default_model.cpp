// The model the simulator starts as: the data source's scanner as the
// catalogue describes it, a colour sheet scanner with a 600-dpi sensor and a
// 300-dpi mode.
#include "scansim.h"

#include "../device/models/model_catalogue.h"

namespace {

const ModelRow& kDataSourceRow = kModelRows[1];

SimSensorSet SensorSet(const SensorParameterSet& set)
{
    return SimSensorSet{set.register11Value, set.dpi, set.startPixel, set.pixelsPerLine};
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
