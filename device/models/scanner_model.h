// The base of every scanner model: what the device library must know about
// one product, read only through the virtual accessors on pScannerModel.
#pragma once

class CScannerModel {
public:
    CScannerModel();
    virtual ~CScannerModel();

    virtual unsigned short GetProductId();
    virtual unsigned short GetVendorId();
    virtual short GetMirrorFlag();
    virtual void SetMirrorFlag(int flag);
    virtual short GetPaperPolarity();
    virtual int GetMotorDpi();
    virtual int GetMaxLinePeriod();
    virtual int GetLinePeriodCap();
    virtual int GetFastStepSize();
    virtual const char* GetDataFolder();
    virtual const wchar_t* GetVendorName();
    virtual const wchar_t* GetProductName();
    virtual int GetResolutionMode();

protected:
    unsigned short m_ProductId;
    unsigned short m_VendorId;
    short m_PaperPolarity;
    short m_MirrorFlag;
    int m_MotorDpi;
    int m_MaxLinePeriod;
    int m_LinePeriodCap;
    int m_FastStepSize;
    wchar_t m_szVendorName[100];
    wchar_t m_szProductName[100];
    char m_szDataFolder[260];
    int m_ResolutionMode;
};

extern CScannerModel* pScannerModel;
