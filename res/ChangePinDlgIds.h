// Resource numbers of the change-PIN dialog: the template and its controls.
#pragma once

#define IDD_CHANGE_PIN 135

#define IDC_CURRENT_PIN 1105
#define IDC_NEW_PIN 1106
#define IDC_CONFIRM_PIN 1107
