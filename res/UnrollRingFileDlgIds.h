// Resource numbers of the ring unrolling progress window.
#pragma once

#define IDD_UNROLL_RING_FILE 155

#define IDC_UNROLL_SOURCE 1164
#define IDC_UNROLL_DESTINATION 1165
