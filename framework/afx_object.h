// The root class and the run-time class records that let a class be named
// and created by that name.
#pragma once

#include <windows.h>

class CObject;

// One static record per class, linked to that of its base. Records are compared by address, so the
// name plays no part in type tests.
struct CRuntimeClass {
    const char* m_lpszClassName;
    const CRuntimeClass* m_pBaseClass;
    CObject* (*m_pfnCreateObject)();  // null unless the class is creatable

    // An object made through IMPLEMENT_DYNCREATE comes from new, and the caller must delete it.
    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
    // The walk starts at the class itself, so a class counts as derived from itself; it ends at
    // the null base of CObject.
    BOOL IsDerivedFrom(const CRuntimeClass* base) const
    {
        for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass) {
            if (c == base)
                return TRUE;
        }
        return FALSE;
    }
};

class CObject {
public:
    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const { return &classCObject; }
    // The virtual call yields the record of the object's real class, whatever the pointer's type.
    BOOL IsKindOf(const CRuntimeClass* c) const { return GetRuntimeClass()->IsDerivedFrom(c); }

    static const CRuntimeClass classCObject;

protected:
    CObject() = default;
};

// Pastes the name together: RUNTIME_CLASS(CDialog) is &CDialog::classCDialog.
#define RUNTIME_CLASS(theClass) (&theClass::class##theClass)

// Leaves the access at public for whatever follows it in the class.
#define DECLARE_DYNAMIC(theClass)                                \
public:                                                          \
    static const CRuntimeClass class##theClass;                  \
    const CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(theClass) \
    DECLARE_DYNAMIC(theClass)       \
    static CObject* CreateObject();

#define IMPLEMENT_RUNTIMECLASS(theClass, baseClass, pfnNew)                                                 \
    const CRuntimeClass theClass::class##theClass = {#theClass, RUNTIME_CLASS(baseClass), pfnNew};       \
    const CRuntimeClass* theClass::GetRuntimeClass() const { return RUNTIME_CLASS(theClass); }

#define IMPLEMENT_DYNAMIC(theClass, baseClass) IMPLEMENT_RUNTIMECLASS(theClass, baseClass, nullptr)

// The class needs a default constructor.
#define IMPLEMENT_DYNCREATE(theClass, baseClass)                 \
    CObject* theClass::CreateObject() { return new theClass; }   \
    IMPLEMENT_RUNTIMECLASS(theClass, baseClass, theClass::CreateObject)
