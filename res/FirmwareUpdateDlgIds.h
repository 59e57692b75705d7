// Resource numbers of the firmware update's progress window (its bar is IDC_PROGRESS).
#pragma once

#define IDD_FIRMWARE_UPDATE 154
