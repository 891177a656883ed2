// The model the simulator starts as: the family's vendor id and a colour
// sheet scanner with a 600-dpi sensor and a 300-dpi mode.
#include "scansim.h"

#include "../device/model/family_identity.h"

void SimDefaultModel(SimModel* model)
{
    *model = SimModel();
    model->vendorId = kFamilyVendorId;
    model->productId = 0x0210;
    model->sets[0] = SimSensorSet{13, 600, 23, 5184};
    model->sets[1] = SimSensorSet{9, 300, 11, 2592};
    model->setCount = 2;
    model->mirror = 0;
    model->motorDpi = 738;
    model->lights = SIM_LIGHT_RED | SIM_LIGHT_GREEN | SIM_LIGHT_BLUE;
    model->sensor1Distance = 0.5;
    model->sensor2Distance = 0.25;
    model->seed = 0x5C4E;
}
