// Resource numbers of the hashing progress window (its bar is IDC_PROGRESS).
#pragma once

#define IDD_HASH_PROGRESS 144
