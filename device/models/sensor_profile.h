// An image sensor and its light timing. One parameter set (600 or 300 dpi)
// is loaded at a time; the light windows belong to the sensor and stay when
// another set is loaded, so calibration and page set-up can rewrite them.
#pragma once

struct SensorParameterSet;
struct SensorLightWindows;

class CSensorProfile {
public:
    CSensorProfile(const CSensorProfile&) = delete;
    CSensorProfile& operator=(const CSensorProfile&) = delete;

    virtual ~CSensorProfile();
    virtual int GetDpi();
    virtual int GetRegister8Value();
    virtual int GetStartPixel();
    virtual int GetLinePeriod();
    virtual void SetLinePeriod(int value);
    virtual int GetPixelsPerLine();

    // One-line window: all three lights expose one line.
    virtual int GetGrayStartR();
    virtual int GetGrayEndR();
    virtual int GetGrayStartG();
    virtual int GetGrayEndG();
    virtual int GetGrayStartB();
    virtual int GetGrayEndB();
    virtual int GetGrayStartF();
    virtual int GetGrayEndF();
    virtual void SetGrayStartR(int value);
    virtual void SetGrayEndR(int value);
    virtual void SetGrayStartG(int value);
    virtual void SetGrayEndG(int value);
    virtual void SetGrayStartB(int value);
    virtual void SetGrayEndB(int value);
    virtual void SetGrayStartF(int value);
    virtual void SetGrayEndF(int value);

    // Colour window: every light has a line of its own.
    virtual int GetColorStartR();
    virtual int GetColorEndR();
    virtual int GetColorStartG();
    virtual int GetColorEndG();
    virtual int GetColorStartB();
    virtual int GetColorEndB();
    virtual int GetColorStartF();
    virtual int GetColorEndF();
    virtual void SetColorStartR(int value);
    virtual void SetColorEndR(int value);
    virtual void SetColorStartG(int value);
    virtual void SetColorEndG(int value);
    virtual void SetColorStartB(int value);
    virtual void SetColorEndB(int value);
    virtual void SetColorStartF(int value);
    virtual void SetColorEndF(int value);

    virtual int GetRegister11Value();
    virtual int GetFileDigit();
    virtual int GetClockBase();
    // The INI section of this resolution's calibration results.
    virtual const char* GetSectionName();

    // Load a parameter set; the base has none.
    virtual void Select600Dpi();
    virtual void Select300Dpi();

protected:
    CSensorProfile();

    // The constructor steps every sensor shares: fixed values, the
    // 600-dpi set through the class's own Select600Dpi, the windows.
    void Construct(const SensorLightWindows& windows);
    // Replaces the set's values (the line period with them), not the windows.
    void LoadSet(const SensorParameterSet& set);

private:
    int m_Dpi;
    int m_Register8Value;
    int m_StartPixel;
    int m_LinePeriod;
    int m_PixelsPerLine;
    int m_ColorStartR;
    int m_ColorEndR;
    int m_ColorStartG;
    int m_ColorEndG;
    int m_ColorStartB;
    int m_ColorEndB;
    int m_GrayStartR;
    int m_GrayEndR;
    int m_GrayStartG;
    int m_GrayEndG;
    int m_GrayStartB;
    int m_GrayEndB;
    int m_ColorStartF;
    int m_ColorEndF;
    int m_GrayStartF;
    int m_GrayEndF;
    int m_Register11Value;
    char m_szSectionName[256];
    int m_FileDigit;
    int m_ClockBase;
};

extern CSensorProfile* pSensorProfile;
