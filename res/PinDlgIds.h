// Resource numbers of the PIN entry dialog: the template and its controls.
#pragma once

#define IDD_PIN 132

#define IDC_PIN 1001
#define IDC_PIN_SERIAL_NUMBER 1002
