// Resource numbers of the MP3 conversion's progress window (its bar is IDC_PROGRESS).
#pragma once

#define IDD_ENCODE_PROGRESS 153
