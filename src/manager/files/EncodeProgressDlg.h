#pragma once

// One MP3 conversion on a worker thread, with a progress window that appears
// only when the conversion takes a while; Cancel stops it before its next chunk.

#include "mp3/Mp3Conversion.h"
#include "ui/ProgressWindow.h"

#include <cstdint>
#include <string>

namespace rovik {

class EncodeProgressDlg : public ProgressWindow {
public:
    // Prepares the encoder and both files (Mp3Conversion); throws when that fails.
    EncodeProgressDlg(const WaveFileInfo& source, std::uint32_t bitrate,
                      const std::wstring& outputPath);
    ~EncodeProgressDlg() override;

    // Run (ProgressWindow) returns true when the whole recording was encoded.

protected:
    // The window's bar shows the conversion's own percentage; Cancel reaches it
    // through the shared Progress.
    bool Work() override { return conversion_.Run(JobProgress()); }

private:
    Mp3Conversion conversion_;
};

} // namespace rovik
