// Resource numbers of the manager: dialogs, controls, icons. The numbers are
// part of the program's interface (the GUI tests address controls by them).
#pragma once

// Icons
#define IDI_MANAGER 128

// Dialogs
#define IDD_ABOUT 100
#define IDD_MANAGER 130
#define IDD_PIN 132
#define IDD_CHANGE_PIN 135
#define IDD_CLOCK 137

// Main window (130)
#define IDC_SERIAL_NUMBER 1002
#define IDC_FIRMWARE_VERSION 1003
#define IDC_BATTERY 1004
#define IDC_RECORDER_DATE 1005
#define IDC_RECORDING_SETTINGS 1006
#define IDC_CHANGE_PIN 1007
#define IDC_RECORDER_TIME 1008
#define IDC_SET_CLOCK 1009
#define IDC_TIMERS 1010
#define IDC_FILE_MANAGER 1011
#define IDC_EXPORT_PUBLIC_KEY 1012
#define IDC_VERIFY_SIGNATURE 1013
#define IDC_SIGN_FILE 1014
#define IDC_EXPORT_PRIVATE_KEY 1015
#define IDC_IMPORT_PRIVATE_KEY 1016
#define IDC_CHECK_INTEGRITY 1017
#define IDC_CONVERT_MP3 1020
#define IDC_SERVICE_MENU 1078
#define IDC_UPDATE_FIRMWARE 7
#define IDC_ABOUT 3

// About box (100)
#define IDC_ABOUT_VERSION 1162
#define IDC_ABOUT_LINK_PLACE 1163
#define IDC_ABOUT_LINK 666

// PIN dialog (132)
#define IDC_PIN 1001
#define IDC_PIN_SERIAL_NUMBER 1002

// Change-PIN dialog (135)
#define IDC_CURRENT_PIN 1105
#define IDC_NEW_PIN 1106
#define IDC_CONFIRM_PIN 1107

// Clock dialog (137)
#define IDC_CLOCK_DATE 1005
#define IDC_CLOCK_TIME 1008
#define IDC_SYNC_WITH_PC 1154

// Progress windows
#define IDC_PROGRESS 1161
