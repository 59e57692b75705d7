// Resource numbers of the service menu: the template and its buttons.
#pragma once

#define IDD_SERVICE_MENU 150

#define IDC_CHANGE_SERIAL_NUMBER 4
#define IDC_SHOW_DEBUG_INFO 5
#define IDC_FORMAT_NAND 6
#define IDC_READ_FIRMWARE 8
