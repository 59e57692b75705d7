// Resource numbers of the clock dialog: the template and its controls.
#pragma once

#define IDD_CLOCK 137

#define IDC_CLOCK_DATE 1005
#define IDC_CLOCK_TIME 1008
#define IDC_SYNC_WITH_PC 1154
