// The scanner chip as the device library uses it: its registers, the values
// of the command register and the banks of its RAM. 16-bit register pairs
// are high byte first, in the lower-numbered register.
#pragma once

enum ChipRegister : unsigned char {
    CHIP_IMAGE_DATA = 0x00,       // read with a fixed register number
    CHIP_STATUS = 0x01,           // read
    CHIP_SENSOR = 0x02,           // read: ChipSensorBit
    CHIP_RAM_ADDRESS = 0x03,      // 0x03..0x05, 24 bits; the bank in 0x03
    CHIP_RAM_DATA = 0x06,         // written with a fixed register number
    CHIP_COMMAND = 0x07,          // ChipCommand
    CHIP_SENSOR_SETUP = 0x08,
    CHIP_SAMPLE_FORMAT = 0x09,    // ChipSampleFormat | reduction code
    CHIP_SENSOR_MODE = 0x0B,
    CHIP_RESET_SETUP_A = 0x17,
    CHIP_RESET_SETUP_B = 0x18,
    CHIP_RESET_SETUP_C = 0x19,
    CHIP_LINE_START = 0x1E,       // 16 bits: first sensor pixel clock
    CHIP_LINE_PERIOD = 0x20,      // 16 bits, pixel clocks
    CHIP_WINDOW_FIRST = 0x22,     // 16 bits
    CHIP_WINDOW_LAST = 0x24,      // 16 bits
    CHIP_LINE_MODE = 0x26,        // ChipLineMode
    CHIP_LIGHT = 0x29,            // ChipLight
    CHIP_RED_ON = 0x2C,           // 16-bit light windows, pixel clocks
    CHIP_RED_OFF = 0x2E,
    CHIP_GREEN_ON = 0x30,
    CHIP_GREEN_OFF = 0x32,
    CHIP_BLUE_ON = 0x34,
    CHIP_BLUE_OFF = 0x36,
    CHIP_OFFSET_RED = 0x38,       // AFE offsets, 6-bit sign and magnitude
    CHIP_OFFSET_GREEN = 0x39,
    CHIP_OFFSET_BLUE = 0x3A,
    CHIP_GAIN_RED = 0x3B,         // AFE gain codes
    CHIP_GAIN_GREEN = 0x3C,
    CHIP_GAIN_BLUE = 0x3D,
    CHIP_AFE_SETUP = 0x3E,        // 0x3E..0x41
    CHIP_SHADING = 0x42,          // ChipShading
    CHIP_LINE_REDUCTION = 0x43,   // ChipLineReduction, divider in 0x44
    CHIP_LINE_DIVIDER = 0x44,
    CHIP_MOTOR = 0x45,            // ChipMotor
    CHIP_MOTOR_PERIOD = 0x46,     // 16 bits
    CHIP_MOVE_SPEED = 0x48,       // 16 bits
    CHIP_STEP_COUNT = 0x4A,       // 16 bits; the top skip of a page
    CHIP_STEP_COUNT2 = 0x4C,      // 16 bits
    CHIP_FIRST_LINE_SEARCH = 0x4E,
    CHIP_OUTPUT_A = 0x5A,
    CHIP_OUTPUT_B = 0x5B,
    CHIP_CLEARED_FIRST = 0x5C,    // 0x5C..0x7F stay 0
    CHIP_LAST_REGISTER = 0x7F,
};

const unsigned kChipRegisterCount = 128;

enum ChipCommand : unsigned char {
    CHIP_CMD_IDLE = 0x00,           // stops a motor run or read
    CHIP_CMD_FORWARD = 0x01,        // runs until the next command
    CHIP_CMD_BACKWARD = 0x02,       // runs until the next command
    CHIP_CMD_READ = 0x03,           // start reading lines
    CHIP_CMD_STEP_FORWARD = 0x05,   // by the step count
    CHIP_CMD_STEP_BACKWARD = 0x06,  // by the step count, or a timed run ended by idle
    CHIP_CMD_POWER_DOWN = 0x10,
    CHIP_CMD_RESET = 0x20,
    CHIP_CMD_FINAL = 0x40,          // last, when the scan control is destroyed
};

enum ChipSensorBit : unsigned char {
    CHIP_PAPER_SENSOR1 = 0x01,
    CHIP_PAPER_SENSOR2 = 0x02,
    CHIP_BUTTON1 = 0x04,
    CHIP_BUTTON2 = 0x08,
    CHIP_BUTTON3 = 0x10,
};

enum ChipSampleFormat : unsigned char {
    CHIP_FORMAT_1BIT = 0x00,
    CHIP_FORMAT_8BIT = 0x18,
    CHIP_FORMAT_MASK = 0x18,
    CHIP_REDUCTION_MASK = 0x07,
};

enum ChipLineMode : unsigned char {
    CHIP_LINE_ONE_LIGHT = 0x14,     // one light period per line
    CHIP_LINE_THREE_LIGHTS = 0x15,  // red, green, blue sub-lines
};

enum ChipLight : unsigned char {
    CHIP_LIGHT_OFF = 0,
    CHIP_LIGHT_THREE = 2,
    CHIP_LIGHT_ONE = 3,
};

enum ChipShading : unsigned char {
    CHIP_SHADING_NONE = 0x20,
    CHIP_SHADING_DARK = 0x24,
    CHIP_SHADING_BOTH = 0x26,
    CHIP_SHADING_DARK_BIT = 0x04,
    CHIP_SHADING_GAIN_BIT = 0x02,
};

enum ChipLineReduction : unsigned char {
    CHIP_LINES_ALL = 0x00,
    CHIP_LINES_TWO_OF_THREE = 0xFE,  // divider 3
    CHIP_LINES_EVERY_MTH = 0xFF,     // divider m
};

enum ChipMotor : unsigned char {
    CHIP_MOTOR_OFF = 0x00,
    CHIP_MOTOR_FORWARD = 0x13,
    CHIP_MOTOR_REVERSED = 0x33,
};

// The chip's RAM banks: bank b starts at b x 0x10000 (register 0x03 = b).
// Shading entries are 16-bit big-endian; a gamma table is 4096 bytes.
// Engines that calibrate one channel use the blue banks.
enum ChipRamMap : unsigned char {
    CHIP_RAM_DARK_RED = 0,
    CHIP_RAM_WHITE_RED = 1,
    CHIP_RAM_GAMMA_RED = 2,
    CHIP_RAM_DARK_GREEN = 4,
    CHIP_RAM_WHITE_GREEN = 5,
    CHIP_RAM_GAMMA_GREEN = 6,
    CHIP_RAM_DARK_BLUE = 8,
    CHIP_RAM_WHITE_BLUE = 9,
    CHIP_RAM_GAMMA_BLUE = 10,
};

const unsigned long kChipRamBankSize = 0x10000;
const unsigned kChipGammaTableSize = 4096;

inline unsigned long ChipRamBankAddress(unsigned bank) { return bank * kChipRamBankSize; }
