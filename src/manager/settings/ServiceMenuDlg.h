#pragma once

// The service menu, "Сервисное меню": the maker's functions that a normal user
// does not get. A new serial number, formatting the recorder's memory, saving
// its firmware into a file, and its debug text.

#include <windows.h>

#include <functional>

namespace rovik {

class RecorderLink;

// serialNumberChanged runs as soon as a new serial number was written, while the
// menu stays open, so that the owner shows the new number at once.
void ShowServiceMenu(HWND owner, RecorderLink& link,
                     const std::function<void()>& serialNumberChanged);

} // namespace rovik
