// Resource numbers of the batch signing window.
#pragma once

#define IDD_SIGN_FILES 151

#define IDC_SIGN_FILE_BAR 1079
#define IDC_SIGN_TOTAL_BAR 1080
#define IDC_SIGN_FILE_PATH 1081
#define IDC_SIGN_TOTAL_PERCENT 1082
#define IDC_SIGN_FILE_PERCENT 1083
