#pragma once

// What every fuzz target needs besides the code it drives: a broken promise
// stops the run where libFuzzer sees it. The readers get their input as a
// MemoryFile, never through the disk, so that a target runs at full speed.

namespace rovik::fuzz {

inline void Check(bool condition) {
    if (!condition)
        __builtin_trap();
}

} // namespace rovik::fuzz
