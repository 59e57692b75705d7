#include "watermark/WatermarkDetector.h"

namespace rovik {

// The run-time library's date and time ("%c") under its current locale, which
// the program sets to Russian at start: short date, then the time with seconds.
std::wstring FormatWatermarkTime(RecorderTime time) {
    return FormatWithRuntimeLocale(WatermarkCalendarTime(time), L"%c");
}

} // namespace rovik
