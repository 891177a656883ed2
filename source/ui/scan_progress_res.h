// Resources of the scan progress dialog (read by windres and the compiler).
#pragma once

#define IDD_SCAN_PROGRESS 600
#define IDI_SCAN_FEED 168
#define IDC_PROGRESS_PREVIEW 1056
#define IDC_PROGRESS_PERCENT 731
#define IDC_PROGRESS_BAR 1006
