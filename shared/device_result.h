// Result values of the device library's IO_ functions that the data source
// tells apart, and the capability codes of IO_IsCapableOf.
#pragma once

enum DeviceResult : int {
    DEVRES_OK = 1,
    DEVRES_NOT_READY = 0,
    DEVRES_PORT_BUSY = -1,
    DEVRES_DEVICE_ERROR = -2,
    DEVRES_SENSOR_ERROR = 3,
    DEVRES_SHEET_END = -5,
    DEVRES_NO_MEMORY = -9,
};

enum DeviceCapability : int {
    DEVCAP_COLOR = 1000,
    DEVCAP_FEEDER = 1001,
};
