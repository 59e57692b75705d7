// Resource numbers of the About box: the template and its controls.
#pragma once

#define IDD_ABOUT 100

#define IDC_ABOUT_VERSION 1162
#define IDC_ABOUT_LINK_PLACE 1163
#define IDC_ABOUT_LINK 666
