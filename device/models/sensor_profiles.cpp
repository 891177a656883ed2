/*
 * Binds each sensor class to its entry in kSensorProfiles and creates the class for a given kind.
 * Every constructor passes its windows to Construct, which loads the 600-dpi selection through the
 * class's own override, so a new profile is ready to read at once. The three index names within a
 * class must agree, or windows and sets of different sensors would mix.
 */
#include "sensor_profiles.h"

#include <new>

CSensorProfileA::CSensorProfileA() { Construct(kSensorProfiles[SENSOR_PROFILE_A].windows); }
void CSensorProfileA::Select600Dpi() { LoadSet(*kSensorProfiles[SENSOR_PROFILE_A].set600); }
// Changes the usable width slightly: 1376 pixels at 600 dpi give 229 hundredths of an inch, 672 at
// 300 dpi give 224.
void CSensorProfileA::Select300Dpi() { LoadSet(*kSensorProfiles[SENSOR_PROFILE_A].set300); }

CSensorProfileB::CSensorProfileB() { Construct(kSensorProfiles[SENSOR_PROFILE_B].windows); }
void CSensorProfileB::Select600Dpi() { LoadSet(*kSensorProfiles[SENSOR_PROFILE_B].set600); }
void CSensorProfileB::Select300Dpi() { LoadSet(*kSensorProfiles[SENSOR_PROFILE_B].set300); }

CSensorProfileC::CSensorProfileC() { Construct(kSensorProfiles[SENSOR_PROFILE_C].windows); }
void CSensorProfileC::Select600Dpi() { LoadSet(*kSensorProfiles[SENSOR_PROFILE_C].set600); }
void CSensorProfileC::Select300Dpi() { LoadSet(*kSensorProfiles[SENSOR_PROFILE_C].set300); }

CSensorProfileD::CSensorProfileD() { Construct(kSensorProfiles[SENSOR_PROFILE_D].windows); }
void CSensorProfileD::Select600Dpi() { LoadSet(*kSensorProfiles[SENSOR_PROFILE_D].set600); }
// At 600 dpi the 5157 pixels give 859, which the frame limit cuts to 850; at 300 dpi the 2426
// pixels give 808, so the frame must be limited again after the switch.
void CSensorProfileD::Select300Dpi() { LoadSet(*kSensorProfiles[SENSOR_PROFILE_D].set300); }

CSensorProfileE::CSensorProfileE() { Construct(kSensorProfiles[SENSOR_PROFILE_E].windows); }
void CSensorProfileE::Select600Dpi() { LoadSet(*kSensorProfiles[SENSOR_PROFILE_E].set600); }
void CSensorProfileE::Select300Dpi() { LoadSet(*kSensorProfiles[SENSOR_PROFILE_E].set300); }

CSensorProfileF::CSensorProfileF() { Construct(kSensorProfiles[SENSOR_PROFILE_F].windows); }
void CSensorProfileF::Select600Dpi() { LoadSet(*kSensorProfiles[SENSOR_PROFILE_F].set600); }
void CSensorProfileF::Select300Dpi() { LoadSet(*kSensorProfiles[SENSOR_PROFILE_F].set300); }

CSensorProfileG::CSensorProfileG() { Construct(kSensorProfiles[SENSOR_PROFILE_G].windows); }
void CSensorProfileG::Select600Dpi() { LoadSet(*kSensorProfiles[SENSOR_PROFILE_G].set600); }
void CSensorProfileG::Select300Dpi() { LoadSet(*kSensorProfiles[SENSOR_PROFILE_G].set300); }

// The only profile whose windows for the fourth light are not 0 to 0; both start as 10 to 500.
CSensorProfileH::CSensorProfileH() { Construct(kSensorProfiles[SENSOR_PROFILE_H].windows); }
void CSensorProfileH::Select600Dpi() { LoadSet(*kSensorProfiles[SENSOR_PROFILE_H].set600); }
void CSensorProfileH::Select300Dpi() { LoadSet(*kSensorProfiles[SENSOR_PROFILE_H].set300); }

CSensorProfileI::CSensorProfileI() { Construct(kSensorProfiles[SENSOR_PROFILE_I].windows); }
// Loads a 300-dpi set as well, so GetDpi returns 300 after either call; read the resolution back
// instead of assuming it.
void CSensorProfileI::Select600Dpi() { LoadSet(*kSensorProfiles[SENSOR_PROFILE_I].set600); }
void CSensorProfileI::Select300Dpi() { LoadSet(*kSensorProfiles[SENSOR_PROFILE_I].set300); }

namespace {

template <class T>
CSensorProfile* NewProfile()
{
    return new (std::nothrow) T;
}

// Entries follow SensorProfileKind. A kind added to the enum without a function here would leave a
// null entry at the end.
CSensorProfile* (*const kProfileFactories[SENSOR_PROFILE_COUNT])() = {
    NewProfile<CSensorProfileA>, NewProfile<CSensorProfileB>, NewProfile<CSensorProfileC>,
    NewProfile<CSensorProfileD>, NewProfile<CSensorProfileE>, NewProfile<CSensorProfileF>,
    NewProfile<CSensorProfileG>, NewProfile<CSensorProfileH>, NewProfile<CSensorProfileI>,
};

}  // namespace

CSensorProfile* CreateSensorProfile(SensorProfileKind kind)
{
    // SENSOR_PROFILE_COUNT is 9 and not a sensor, so it is refused too; the last valid index is 8.
    if (kind < 0 || kind >= SENSOR_PROFILE_COUNT)
        return nullptr;
    return kProfileFactories[kind]();
}
