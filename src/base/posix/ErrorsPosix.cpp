#include "base/Errors.h"
#include "base/Unicode.h"

#include <cerrno>
#include <cstring>

namespace rovik {

SystemErrorCode LastSystemError() {
    return static_cast<SystemErrorCode>(errno);
}

void SetLastSystemError(SystemErrorCode code) {
    errno = static_cast<int>(code);
}

std::wstring SystemErrorText(SystemErrorCode code) {
    // glibc knows a description only for the codes it defines; for the rest
    // strerror would invent "Unknown error N", which the caller words itself.
    if (code > static_cast<SystemErrorCode>(INT32_MAX) ||
        strerrordesc_np(static_cast<int>(code)) == nullptr)
        return {};
    const int saved = errno;
    std::wstring text = FromUtf8(std::strerror(static_cast<int>(code)));
    errno = saved;
    return text;
}

} // namespace rovik
