// Resource numbers of the serial number dialog: the template and its edit.
#pragma once

#define IDD_SERIAL_NUMBER 148

#define IDC_SERIAL_NUMBER_EDIT 1002
