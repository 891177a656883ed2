/*
 * Supplies the defaults that all models start from and the accessors that read them back. Derived
 * constructors overwrite the protected fields afterwards, and pScannerModel stays null until a
 * model is stored in it.
 */
#include "scanner_model.h"

#include <cwchar>

#include "family_identity.h"

CScannerModel* pScannerModel = nullptr;

const wchar_t kFamilyVendorName[] = L"Norvale Imaging";
const wchar_t kFamilyProductName[] = L"Norvale Sheet Scanner";

// Rows set the product id, motor dpi, data folder and resolution mode.
CScannerModel::CScannerModel()
    : m_ProductId(0),
      m_VendorId(kFamilyVendorId),
      m_PaperPolarity(0),
      m_MirrorFlag(0),
      m_MotorDpi(0),
      m_MaxLinePeriod(10000),
      m_LinePeriodCap(0),
      m_FastStepSize(350),
      m_szVendorName(),
      m_szProductName(),
      m_szDataFolder(),
      m_ResolutionMode(0)
{
    // The arrays hold 100 characters and were zeroed in the initialiser list, so copying at most
    // 99 always leaves a terminator.
    std::wcsncpy(m_szVendorName, kFamilyVendorName, 99);
    std::wcsncpy(m_szProductName, kFamilyProductName, 99);
}

CScannerModel::~CScannerModel() {}

unsigned short CScannerModel::GetProductId() { return m_ProductId; }
unsigned short CScannerModel::GetVendorId() { return m_VendorId; }
short CScannerModel::GetMirrorFlag() { return m_MirrorFlag; }
// The flag is narrowed to 16 bits: 0 and 1 are kept as they are, but 65536 would read back as 0.
void CScannerModel::SetMirrorFlag(int flag) { m_MirrorFlag = static_cast<short>(flag); }
short CScannerModel::GetPaperPolarity() { return m_PaperPolarity; }
int CScannerModel::GetMotorDpi() { return m_MotorDpi; }
int CScannerModel::GetMaxLinePeriod() { return m_MaxLinePeriod; }
int CScannerModel::GetLinePeriodCap() { return m_LinePeriodCap; }
int CScannerModel::GetFastStepSize() { return m_FastStepSize; }
// The pointer leads into the model object itself and is valid only while that object lives.
const char* CScannerModel::GetDataFolder() { return m_szDataFolder; }
const wchar_t* CScannerModel::GetVendorName() { return m_szVendorName; }
const wchar_t* CScannerModel::GetProductName() { return m_szProductName; }
int CScannerModel::GetResolutionMode() { return m_ResolutionMode; }
