/*
 * Defines the root class record, where base-class walks end.
 */
#include "afx_object.h"

const CRuntimeClass CObject::classCObject = {"CObject", nullptr, nullptr};
