// The nine sensors of the catalogue. Each constructor loads the class's
// 600-dpi set (I: its only set) and the sensor's light windows.
#pragma once

#include "sensor_profile.h"
#include "sensor_profile_sets.h"

class CSensorProfileA : public CSensorProfile {
public:
    CSensorProfileA();
    void Select600Dpi() override;
    void Select300Dpi() override;
};

class CSensorProfileB : public CSensorProfile {
public:
    CSensorProfileB();
    void Select600Dpi() override;
    void Select300Dpi() override;
};

class CSensorProfileC : public CSensorProfile {
public:
    CSensorProfileC();
    void Select600Dpi() override;
    void Select300Dpi() override;
};

class CSensorProfileD : public CSensorProfile {
public:
    CSensorProfileD();
    void Select600Dpi() override;
    void Select300Dpi() override;
};

class CSensorProfileE : public CSensorProfile {
public:
    CSensorProfileE();
    void Select600Dpi() override;
    void Select300Dpi() override;
};

class CSensorProfileF : public CSensorProfile {
public:
    CSensorProfileF();
    void Select600Dpi() override;
    void Select300Dpi() override;
};

class CSensorProfileG : public CSensorProfile {
public:
    CSensorProfileG();
    void Select600Dpi() override;
    void Select300Dpi() override;
};

class CSensorProfileH : public CSensorProfile {
public:
    CSensorProfileH();
    void Select600Dpi() override;
    void Select300Dpi() override;
};

// 300 dpi only: both selections load the same set.
class CSensorProfileI : public CSensorProfile {
public:
    CSensorProfileI();
    void Select600Dpi() override;
    void Select300Dpi() override;
};

// A new profile of the kind, null when the allocation fails.
CSensorProfile* CreateSensorProfile(SensorProfileKind kind);
