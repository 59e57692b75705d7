// Resource numbers of the file manager: the window, its toolbar strip, its
// context menu and the commands of both.
#pragma once

#define IDD_FILE_MANAGER 141
#define IDB_FILE_TOOLBAR 142
#define IDR_FILE_MENU 143

#define IDC_FILE_LIST 1061
#define IDC_FOLDER_PATH 1065
#define IDC_ALL_FILES 1076
#define IDC_SELECTED_FILES 1077

#define ID_FILES_UP 32772
#define ID_FILES_CHOOSE_FOLDER 32775
#define ID_FILES_MOVE 32781
#define ID_FILES_COPY 32782
#define ID_FILES_SIGN 32783
#define ID_FILES_DELETE 32784
#define ID_FILES_REFRESH 32786
#define ID_FILES_REPAIR 32788
#define ID_FILES_UNROLL 32789
#define ID_FILES_UNROLL_AND_SIGN 32790
#define ID_FILES_CHECK_INTEGRITY 32791
