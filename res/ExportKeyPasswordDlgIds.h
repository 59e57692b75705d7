// Resource numbers of the password dialog of a private key export.
#pragma once

#define IDD_EXPORT_KEY_PASSWORD 146

#define IDC_EXPORT_PASSWORD 1074
#define IDC_EXPORT_PASSWORD_CONFIRM 1075
