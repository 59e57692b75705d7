#include "watermark/WatermarkDetector.h"

namespace rovik {

// The locale's short date and its time with seconds, under the C library's
// current LC_TIME.
std::wstring FormatWatermarkTime(RecorderTime time) {
    return FormatWithRuntimeLocale(WatermarkCalendarTime(time), L"%x %X");
}

} // namespace rovik
