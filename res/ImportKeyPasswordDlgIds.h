// Resource numbers of the password dialog of a private key import.
#pragma once

#define IDD_IMPORT_KEY_PASSWORD 147

#define IDC_IMPORT_PASSWORD 1075
