// Resource numbers of the timers list: the template, its controls and the balls' bitmap.
#pragma once

#define IDD_TIMERS 139

#define IDC_TIMER_LIST 1053
#define IDC_TIMER_SETUP 1056

// Three 16 x 16 balls side by side, 32 bits with alpha: grey, green, red.
#define IDB_TIMER_BALLS 147
