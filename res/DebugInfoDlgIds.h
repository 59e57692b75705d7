// Resource numbers of the debug text dialog: the template and its edit.
#pragma once

#define IDD_DEBUG_INFO 149

#define IDC_DEBUG_TEXT 1077
