// The application's message boxes: caption, text formatting, the button
// pressed, and Exception::Show's warning box.

#include "ui/Messages.h"
#include "base/Errors.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace rovik {
namespace {

using namespace std::chrono_literals;
// The ID the helper looks up to find the message box's text control.
constexpr int MessageBoxTextId = 0xFFFF;

// Waits for the program's message box on a helper thread, reads it and presses a button.
class BoxAnswer {
public:
    // The thread starts at construction and polls every 10 ms, for up to 10 s, for a dialog-class
    // window titled with ProgramTitle.
    explicit BoxAnswer(int button)
        : thread_([this, button] {
              auto deadline = std::chrono::steady_clock::now() + 10s;
              while (std::chrono::steady_clock::now() < deadline) {
                  HWND box = FindWindowW(L"#32770", ProgramTitle().c_str());
                  // Waiting for the text control as well means the box is not read before its text
                  // exists.
                  if (box && GetDlgItem(box, MessageBoxTextId)) {
                      wchar_t buffer[512] = L"";
                      GetWindowTextW(GetDlgItem(box, MessageBoxTextId), buffer, 512);
                      text = buffer;
                      hasCancel = GetDlgItem(box, IDCANCEL) != nullptr;
                      // Posting the button's ID as WM_COMMAND presses it without blocking this
                      // thread on the UI thread, which sits inside the message box call.
                      PostMessageW(box, WM_COMMAND, button, 0);
                      return;
                  }
                  std::this_thread::sleep_for(10ms);
              }
          }) {}
    // Joining before the thread object is destroyed, because destroying a joinable std::thread
    // terminates the program.
    ~BoxAnswer() { Join(); }
    void Join() {
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    // Written by the helper thread; the tests read it only after Join.
    std::wstring text;
    bool hasCancel = false;

private:
    std::thread thread_;
};

TEST(Messages, TitleIsTheExeNameWithoutExtension) {
    // The test executable's name without its extension.
    EXPECT_EQ(ProgramTitle(), L"test_ui");
}

TEST(Messages, FormatShowsTheTextAndReturnsTheButton) {
    // Created before the call because MessageBoxFormat blocks until a button is pressed.
    BoxAnswer answer(IDNO);
    int pressed = MessageBoxFormat(MB_YESNOCANCEL, L"%ls: %u файлов", L"Подписать", 3u);
    answer.Join();
    EXPECT_EQ(pressed, IDNO);
    EXPECT_EQ(answer.text, L"Подписать: 3 файлов");
    EXPECT_TRUE(answer.hasCancel);
}

TEST(Messages, DoneWithPathJoinsTextAndPathWithASpace) {
    BoxAnswer answer(IDOK);
    ShowDoneWithPath(L"Ключ записан в файл", L"C:\\ключи\\мой.key");
    answer.Join();
    EXPECT_EQ(answer.text, L"Ключ записан в файл C:\\ключи\\мой.key");
}

TEST(Messages, ShowPutsTheWholeDescriptionInTheBox) {
    BoxAnswer answer(IDOK);
    // With 0 as the third argument, the expected text is the description alone.
    Show(FileException(FileOperation::Open, L"C:\\нет.wav", 0));
    answer.Join();
    EXPECT_EQ(answer.text, L"Ошибка открытия файла \"C:\\нет.wav\"");
}

} // namespace
} // namespace rovik
