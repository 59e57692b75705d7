/*
 * Joins a folder and a name with one slash. An empty folder or an absolute name returns the name
 * unchanged.
 */
#include "base/Paths.h"

namespace rovik {

std::wstring CombinePath(const std::wstring& folder, const std::wstring& name) {
    if (folder.empty())
        return name;
    if (!name.empty() && name.front() == L'/')
        return name;
    if (folder.back() == L'/')
        return folder + name;
    return folder + L'/' + name;
}

} // namespace rovik
