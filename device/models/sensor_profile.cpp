/*
 * Keeps the current values of one image sensor: fixed register and clock values, one loaded
 * parameter set, and the light windows. A derived constructor calls Construct, which calls back
 * into the derived Select600Dpi, which in turn hands its set to LoadSet. Later selections go
 * through LoadSet again and replace only the set's values.
 */
#include "sensor_profile.h"

#include <cstring>

#include "sensor_profile_sets.h"

CSensorProfile* pSensorProfile = nullptr;

// Only zeroes the fields. A virtual call from here would reach the base's empty Select600Dpi,
// which is why loading waits for Construct.
CSensorProfile::CSensorProfile()
    : m_Dpi(0),
      m_Register8Value(0),
      m_StartPixel(0),
      m_LinePeriod(0),
      m_PixelsPerLine(0),
      m_ColorStartR(0),
      m_ColorEndR(0),
      m_ColorStartG(0),
      m_ColorEndG(0),
      m_ColorStartB(0),
      m_ColorEndB(0),
      m_GrayStartR(0),
      m_GrayEndR(0),
      m_GrayStartG(0),
      m_GrayEndG(0),
      m_GrayStartB(0),
      m_GrayEndB(0),
      m_ColorStartF(0),
      m_ColorEndF(0),
      m_GrayStartF(0),
      m_GrayEndF(0),
      m_Register11Value(0),
      m_szSectionName(),
      m_FileDigit(0),
      m_ClockBase(0)
{
}

CSensorProfile::~CSensorProfile() {}

// Must be called from the body of the derived constructor: by then virtual calls reach that
// class's own overrides.
void CSensorProfile::Construct(const SensorLightWindows& windows)
{
    // These two values belong to no parameter set, so a change of resolution leaves them alone.
    m_Register8Value = kSensorRegister8Value;
    m_ClockBase = kSensorClockBase;
    Select600Dpi();
    // The windows are copied into the object, so the setters never alter the constant tables.
    // Profile D, for example, starts with one-line windows 10 to 100, 110 to 200 and 210 to 300,
    // one after another, while its three colour windows all run from 10 to 300.
    m_ColorStartR = windows.colorR.on;
    m_ColorEndR = windows.colorR.off;
    m_ColorStartG = windows.colorG.on;
    m_ColorEndG = windows.colorG.off;
    m_ColorStartB = windows.colorB.on;
    m_ColorEndB = windows.colorB.off;
    m_GrayStartR = windows.grayR.on;
    m_GrayEndR = windows.grayR.off;
    m_GrayStartG = windows.grayG.on;
    m_GrayEndG = windows.grayG.off;
    m_GrayStartB = windows.grayB.on;
    m_GrayEndB = windows.grayB.off;
    m_ColorStartF = windows.colorF.on;
    m_ColorEndF = windows.colorF.off;
    m_GrayStartF = windows.grayF.on;
    m_GrayEndF = windows.grayF.off;
}

void CSensorProfile::LoadSet(const SensorParameterSet& set)
{
    m_Dpi = set.dpi;
    m_StartPixel = set.startPixel;
    // Discards a period given to SetLinePeriod earlier, so choose the resolution first and adjust
    // the period afterwards. On profile D, going from 600 to 300 dpi sets it from 6000 to 5200.
    m_LinePeriod = set.linePeriod;
    m_PixelsPerLine = set.pixelsPerLine;
    m_Register11Value = set.register11Value;
    m_FileDigit = set.fileDigit;
    // The 12 characters of the name and its terminator, never more.
    const size_t kNameCopy = 13;
    std::strncpy(m_szSectionName, set.sectionName, kNameCopy);
    // strncpy adds no terminator when the source fills the count, so a longer name is cut to 12
    // characters here.
    m_szSectionName[kNameCopy - 1] = '\0';
}

int CSensorProfile::GetDpi() { return m_Dpi; }
int CSensorProfile::GetRegister8Value() { return m_Register8Value; }
int CSensorProfile::GetStartPixel() { return m_StartPixel; }
int CSensorProfile::GetLinePeriod() { return m_LinePeriod; }
void CSensorProfile::SetLinePeriod(int value) { m_LinePeriod = value; }
int CSensorProfile::GetPixelsPerLine() { return m_PixelsPerLine; }

int CSensorProfile::GetGrayStartR() { return m_GrayStartR; }
int CSensorProfile::GetGrayEndR() { return m_GrayEndR; }
int CSensorProfile::GetGrayStartG() { return m_GrayStartG; }
int CSensorProfile::GetGrayEndG() { return m_GrayEndG; }
int CSensorProfile::GetGrayStartB() { return m_GrayStartB; }
int CSensorProfile::GetGrayEndB() { return m_GrayEndB; }
int CSensorProfile::GetGrayStartF() { return m_GrayStartF; }
int CSensorProfile::GetGrayEndF() { return m_GrayEndF; }
// The window setters store the value as given, without comparing start and end.
void CSensorProfile::SetGrayStartR(int value) { m_GrayStartR = value; }
void CSensorProfile::SetGrayEndR(int value) { m_GrayEndR = value; }
void CSensorProfile::SetGrayStartG(int value) { m_GrayStartG = value; }
void CSensorProfile::SetGrayEndG(int value) { m_GrayEndG = value; }
void CSensorProfile::SetGrayStartB(int value) { m_GrayStartB = value; }
void CSensorProfile::SetGrayEndB(int value) { m_GrayEndB = value; }
void CSensorProfile::SetGrayStartF(int value) { m_GrayStartF = value; }
void CSensorProfile::SetGrayEndF(int value) { m_GrayEndF = value; }

int CSensorProfile::GetColorStartR() { return m_ColorStartR; }
int CSensorProfile::GetColorEndR() { return m_ColorEndR; }
int CSensorProfile::GetColorStartG() { return m_ColorStartG; }
int CSensorProfile::GetColorEndG() { return m_ColorEndG; }
int CSensorProfile::GetColorStartB() { return m_ColorStartB; }
int CSensorProfile::GetColorEndB() { return m_ColorEndB; }
int CSensorProfile::GetColorStartF() { return m_ColorStartF; }
int CSensorProfile::GetColorEndF() { return m_ColorEndF; }
void CSensorProfile::SetColorStartR(int value) { m_ColorStartR = value; }
void CSensorProfile::SetColorEndR(int value) { m_ColorEndR = value; }
void CSensorProfile::SetColorStartG(int value) { m_ColorStartG = value; }
void CSensorProfile::SetColorEndG(int value) { m_ColorEndG = value; }
void CSensorProfile::SetColorStartB(int value) { m_ColorStartB = value; }
void CSensorProfile::SetColorEndB(int value) { m_ColorEndB = value; }
void CSensorProfile::SetColorStartF(int value) { m_ColorStartF = value; }
void CSensorProfile::SetColorEndF(int value) { m_ColorEndF = value; }

int CSensorProfile::GetRegister11Value() { return m_Register11Value; }
int CSensorProfile::GetFileDigit() { return m_FileDigit; }
int CSensorProfile::GetClockBase() { return m_ClockBase; }
// Points at the object's own buffer, which the next selection rewrites in place; copy the name if
// it must outlast that.
const char* CSensorProfile::GetSectionName() { return m_szSectionName; }

// Without an override the set's values stay at zero, and the scan frame code then falls back to
// its widest frame because the dpi is 0.
void CSensorProfile::Select600Dpi() {}
void CSensorProfile::Select300Dpi() {}
