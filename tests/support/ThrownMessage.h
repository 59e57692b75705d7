#pragma once

// The message of the rovik::Exception an action throws, or "(no exception)" when
// it throws none: lets a test compare the user's text in one EXPECT_EQ.

#include "base/Errors.h"

#include <functional>
#include <string>

namespace rovik::test {

inline std::wstring ThrownMessage(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& e) {
        return e.Message();
    }
    return L"(no exception)";
}

} // namespace rovik::test
