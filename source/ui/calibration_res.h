// Resources of the calibration and cleaning dialog (read by windres and the
// compiler).
#pragma once

#define IDD_CALIBRATION 200
#define IDI_CALIBRATION_SHEET 178
#define IDC_CALIBRATION_ICON 720
#define IDC_CALIBRATION_INTRO 721
#define IDC_CALIBRATE_TEXT 722
#define IDC_CLEAN_TEXT 723
#define IDC_CALIBRATE 1142
#define IDC_CLEAN 883
