/*
 * Runs the MP3 conversion dialog over a recording read by WaveFileInfo, which the dialog keeps as
 * its current source. The bit rate slider holds a position, and its range and the bit rate it
 * stands for both depend on the source's sample rate, so a new source refits the slider before the
 * texts are shown again. Convert builds and checks the output path, asks before overwriting, and
 * runs one EncodeProgressDlg; the dialog stays open for further conversions. The slider position,
 * the folder choice and the folder are stored only when the dialog is cancelled.
 */
#include "manager/files/EncodeAudioDlg.h"

#include "EncodeAudioDlgIds.h"
#include "base/Errors.h"
#include "base/TextFormat.h"
#include "manager/files/EncodeProgressDlg.h"
#include "manager/files/SignatureTexts.h"
#include "mp3/Mp3Bitrates.h"
#include "mp3/Mp3OutputPath.h"
#include "recordings/FileEntry.h"
#include "recordings/WaveFileInfo.h"
#include "ui/Dialog.h"
#include "ui/FileDialogs.h"
#include "ui/Messages.h"
#include "ui/Profile.h"

#include <commctrl.h>
#include <commdlg.h>

#include <memory>
#include <vector>

namespace rovik {

namespace {

constexpr const wchar_t* Section = L"EncodeAudio";
constexpr const wchar_t* BitrateValue = L"Bitrate";
constexpr const wchar_t* UseSourceFolderValue = L"UseSRC";
constexpr const wchar_t* FolderValue = L"DSTLocation";

constexpr const wchar_t* KbitPerSecondText = L"кбит/сек";
constexpr const wchar_t* ChooseSourceTitle = L"Выберите звуковой файл";
constexpr const wchar_t* OverwriteQuestion = L"%ls\nФайл уже существует. Перезаписать?";
constexpr const wchar_t* ConvertedText = L"Файл %ls\nперекодирован в %ls";

constexpr int TextCapacity = 64;
constexpr std::uint32_t MillisecondsPerSecond = 1000;
constexpr std::uint32_t MillisecondsPerTenth = 100;
constexpr std::uint32_t TenthsPerSecond = 10;
constexpr double BitsPerByte = 8.0;

// The first call gives the size needed including the terminator, the second the length without it;
// one spare element is added. A directory that no longer fits by the second call gives an empty
// result.
std::wstring CurrentFolder() {
    const DWORD length = GetCurrentDirectoryW(0, nullptr);
    std::vector<wchar_t> buffer(length + 1);
    const DWORD got = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
    return got > 0 && got < buffer.size() ? std::wstring(buffer.data(), got) : std::wstring();
}

// Any attributes count, so a folder with the output's name also counts as existing.
bool FileExists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

class EncodeAudioDlg : public Dialog {
public:
    // Reads the recording; throws when the conversion cannot take it.
    explicit EncodeAudioDlg(const std::wstring& path)
        : Dialog(IDD_ENCODE_AUDIO), source_(WaveFileInfo::Read(path)) {}

protected:
    bool OnInitDialog() override;
    bool OnButtonClicked(int id) override;
    bool OnCommand(int id, int code, HWND control) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
    void OnOK() override { Convert(); }
    void OnCancel() override;

private:
    // A slider index, not a rate in kbit/s.
    int Position() const {
        return static_cast<int>(SendItemMessage(IDC_ENCODE_BITRATE, TBM_GETPOS));
    }
    std::uint32_t Bitrate() const {
        return BitrateAtPosition(source_.format.samplesPerSec, Position());
    }
    void FitSlider();
    void ShowSource();
    void ShowBitrate();
    void ProposeName();
    void EnableFolderChoice();
    void ChooseSource();
    void ChooseFolder();
    void Convert();
    // The output path, or empty after telling the user what is missing.
    std::wstring OutputPathOrWarn();

    WaveFileInfo source_;
};

bool EncodeAudioDlg::OnInitDialog() {
    // A page size of 1 makes Page Up and Page Down move one bit rate at a time.
    SendItemMessage(IDC_ENCODE_BITRATE, TBM_SETPAGESIZE, 0, 1);
    SendItemMessage(IDC_ENCODE_BITRATE, TBM_SETRANGE, TRUE,
                    MAKELPARAM(0, HighRateBitrates.size() - 1));
    const auto stored = static_cast<int>(GetProfileNumber(
        Section, BitrateValue, static_cast<std::uint32_t>(DefaultBitratePosition)));
    SendItemMessage(IDC_ENCODE_BITRATE, TBM_SETPOS, TRUE, stored);
    CheckItem(IDC_ENCODE_USE_SOURCE_FOLDER, GetProfileBool(Section, UseSourceFolderValue, true));
    // With no stored folder the process's current directory is offered.
    SetItemText(IDC_ENCODE_FOLDER, GetProfileText(Section, FolderValue, CurrentFolder()));
    FitSlider();
    EnableFolderChoice();
    ShowSource();
    ShowBitrate();
    FocusItem(IDOK);
    // False because the focus was set above.
    return false;
}

// The slider's range follows the source's sample rate; the position kept
// through the change is clamped into it by the control.
void EncodeAudioDlg::FitSlider() {
    const std::uint32_t sampleRate = source_.format.samplesPerSec;
    // Read before the range change, which could move it.
    const int position = Position();
    SendItemMessage(IDC_ENCODE_BITRATE, TBM_SETRANGE, TRUE,
                    MAKELPARAM(0, OfferedMaxBitratePosition(sampleRate)));
    SendItemMessage(IDC_ENCODE_BITRATE, TBM_SETPOS, TRUE,
                    OfferedBitratePosition(sampleRate, position));
}

// The duration is in milliseconds: 83456 ms shows the text for 83 s followed by the tenth digit 4
// (834 % 10).
void EncodeAudioDlg::ShowSource() {
    SetItemText(IDC_ENCODE_SOURCE, source_.path);
    ProposeName();
    wchar_t text[TextCapacity];
    FormatKilobytes(source_.fileSize, text, TextCapacity);
    SetItemText(IDC_ENCODE_SIZE, text);
    FormatClockDuration(source_.duration / MillisecondsPerSecond, text, TextCapacity);
    SetItemTextFormat(IDC_ENCODE_DURATION, L"%ls.%1u", text,
                      (source_.duration / MillisecondsPerTenth) % TenthsPerSecond);
    const unsigned storedRate =
        source_.duration == 0
            ? 0
            : static_cast<unsigned>(source_.dataLength * BitsPerByte / source_.duration);
    SetItemTextFormat(IDC_ENCODE_CODING, L"%ls, %u %ls", FormatColumnText(source_.format).c_str(),
                      storedRate, KbitPerSecondText);
}

void EncodeAudioDlg::ShowBitrate() {
    const std::uint32_t bitrate = Bitrate();
    SetItemTextFormat(IDC_ENCODE_BITRATE_TEXT, L"%u %ls", bitrate, KbitPerSecondText);
    wchar_t text[TextCapacity];
    // The estimate follows the chosen bit rate and the source's duration, and is redrawn on each
    // slider move.
    FormatKilobytes(EstimatedMp3Size(bitrate, source_.duration), text, TextCapacity);
    SetItemText(IDC_ENCODE_ESTIMATE, text);
}

void EncodeAudioDlg::ProposeName() {
    // Built from the source box's current text, which EN_CHANGE also routes here, so an edited
    // path proposes a new name.
    SetItemText(IDC_ENCODE_NAME, ProposedMp3Name(GetItemText(IDC_ENCODE_SOURCE)));
}

void EncodeAudioDlg::EnableFolderChoice() {
    const bool useSource = IsItemChecked(IDC_ENCODE_USE_SOURCE_FOLDER);
    // With the source folder in use, the folder box and its browse button are disabled together.
    DisableItemIf(IDC_ENCODE_FOLDER, useSource);
    DisableItemIf(IDC_ENCODE_CHOOSE_FOLDER, useSource);
}

void EncodeAudioDlg::ChooseSource() {
    FileDialog dialog;
    dialog.owner = Handle();
    dialog.filter = RecordingFileFilter;
    dialog.flags = OFN_FILEMUSTEXIST | OFN_READONLY;
    // The dialog starts in the current source's folder, the path cut to MaxPathText first.
    const std::wstring folder = FolderPart(source_.path.substr(0, MaxPathText));
    if (!RunFileDialog(dialog, folder, ChooseSourceTitle)) {
        return;
    }
    // A refused file leaves the former source (the dialog layer shows the warning).
    source_ = WaveFileInfo::Read(dialog.fileName);
    // A new source may have another sample rate, so the slider is refitted before the texts are
    // drawn.
    FitSlider();
    ShowSource();
    ShowBitrate();
}

void EncodeAudioDlg::ChooseFolder() {
    std::wstring folder;
    // The start folder is the box's text without blanks, cut to MaxPathText; a cancelled browse
    // leaves the box as it was.
    const std::wstring start = RemoveBlanks(GetItemText(IDC_ENCODE_FOLDER).substr(0, MaxPathText));
    if (BrowseForFolder(Handle(), ChooseFolderTitle, start, folder)) {
        SetItemText(IDC_ENCODE_FOLDER, folder);
    }
}

std::wstring EncodeAudioDlg::OutputPathOrWarn() {
    const OutputPath output =
        BuildOutputPath(GetItemText(IDC_ENCODE_NAME), IsItemChecked(IDC_ENCODE_USE_SOURCE_FOLDER),
                        GetItemText(IDC_ENCODE_SOURCE), GetItemText(IDC_ENCODE_FOLDER));
    // Each problem moves the focus to the box the user must fill.
    switch (output.problem) {
    case OutputPathProblem::None:
        return output.path;
    case OutputPathProblem::NoFolder:
        AppMessageBox(NoOutputFolderText, MB_OK | MB_ICONEXCLAMATION);
        FocusItem(IDC_ENCODE_FOLDER);
        return {};
    case OutputPathProblem::NoName:
        AppMessageBox(NoOutputNameText, MB_OK | MB_ICONEXCLAMATION);
        FocusItem(IDC_ENCODE_NAME);
        return {};
    }
    // Reached only for a problem value outside those listed.
    return {};
}

void EncodeAudioDlg::Convert() {
    const std::wstring output = OutputPathOrWarn();
    if (output.empty()) {
        return;
    }
    // No and Cancel both abandon this conversion; the dialog stays open.
    if (FileExists(output) && MessageBoxFormat(MB_YESNOCANCEL | MB_ICONQUESTION, OverwriteQuestion,
                                               output.c_str()) != IDYES) {
        return;
    }
    try {
        // The constructor prepares the encoder and both files and throws on failure; the error is
        // shown and the dialog stays open.
        auto run = std::make_unique<EncodeProgressDlg>(source_, Bitrate(), output);
        // The success message appears only when Run reports the whole recording encoded.
        if (run->Run(Handle())) {
            MessageBoxFormat(MB_OK | MB_ICONINFORMATION, ConvertedText, source_.path.c_str(),
                             output.c_str());
        }
    } catch (const Exception& e) {
        Show(e);
    }
}

void EncodeAudioDlg::OnCancel() {
    // The settings are stored only here, so closing the dialog keeps them whatever was converted.
    WriteProfileNumber(Section, BitrateValue, static_cast<std::uint32_t>(Position()));
    WriteProfileBool(Section, UseSourceFolderValue, IsItemChecked(IDC_ENCODE_USE_SOURCE_FOLDER));
    WriteProfileText(Section, FolderValue, GetItemText(IDC_ENCODE_FOLDER));
    EndDialog(IDCANCEL);
}

bool EncodeAudioDlg::OnButtonClicked(int id) {
    switch (id) {
    case IDC_ENCODE_CHOOSE_SOURCE:
        ChooseSource();
        return true;
    case IDC_ENCODE_CHOOSE_FOLDER:
        ChooseFolder();
        return true;
    case IDC_ENCODE_USE_SOURCE_FOLDER:
        EnableFolderChoice();
        return true;
    default:
        return false;
    }
}

bool EncodeAudioDlg::OnCommand(int id, int code, HWND control) {
    // Any edit of the source box proposes a new MP3 name.
    if (id == IDC_ENCODE_SOURCE && code == EN_CHANGE) {
        ProposeName();
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}

bool EncodeAudioDlg::OnMessage(UINT message, WPARAM, LPARAM lParam, LRESULT& result) {
    // Every slider move arrives as WM_HSCROLL from the slider, and the bit rate texts follow it.
    if (message == WM_HSCROLL && reinterpret_cast<HWND>(lParam) == Item(IDC_ENCODE_BITRATE)) {
        ShowBitrate();
        result = 0;
        return true;
    }
    return false;
}

} // namespace

void ShowEncodeAudioDialog(HWND owner, const std::wstring& path) {
    std::unique_ptr<EncodeAudioDlg> dialog;
    try {
        // The recording is read before any window exists, so a refused file shows its error and no
        // dialog opens.
        dialog = std::make_unique<EncodeAudioDlg>(path);
    } catch (const Exception& e) {
        Show(e);
        return;
    }
    // The result is not used: each conversion reports itself inside the dialog.
    dialog->DoModal(owner);
}

} // namespace rovik
