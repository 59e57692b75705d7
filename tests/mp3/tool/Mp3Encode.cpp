// mp3encode SOURCE OUTPUT KBPS: converts a recording with the Windows build's
// encoder binding (lame_enc.dll next to this program), for comparing its bytes
// with rovik's.

#include "base/Errors.h"
#include "mp3/Mp3Conversion.h"

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) {
        std::fwprintf(stderr, L"usage: mp3encode SOURCE OUTPUT KBPS\n");
        return 2;
    }
    try {
        const rovik::WaveFileInfo source = rovik::WaveFileInfo::Read(argv[1]);
        rovik::Mp3Conversion conversion(
            source, static_cast<std::uint32_t>(std::wcstoul(argv[3], nullptr, 10)), argv[2]);
        return conversion.Run() ? 0 : 1;
    } catch (const rovik::Exception& e) {
        std::fwprintf(stderr, L"%ls\n", e.Message().c_str());
        return 1;
    }
}
