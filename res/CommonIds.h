// Resource numbers shared by several templates.
#pragma once

// The program's icon.
#define IDI_MANAGER 128

// The progress bar of every progress window.
#define IDC_PROGRESS 1161
