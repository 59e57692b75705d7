// The dialog layer's command dispatch: a button click reaches OnButtonClicked,
// other notifications and the clicks it leaves reach OnCommand, and OK still
// ends the dialog through OnOK when no button handler takes it.

#include "ui/Dialog.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace rovik {
namespace {

constexpr int TakenButton = 300;
constexpr int Edit = 301;
constexpr int LeftButton = 302;
// A private message that OnInitDialog posts to itself, so the WM_COMMANDs below are sent only once
// DoModal's message loop is running.
constexpr UINT SendCommands = WM_APP + 1;

class CommandLog : public Dialog {
public:
    CommandLog() : Dialog(904) {}

    std::vector<int> clicks;
    std::vector<std::pair<int, int>> commands;
    bool okSeen = false;

protected:
    bool OnInitDialog() override {
        PostMessageW(Handle(), SendCommands, 0, 0);
        return true;
    }
    bool OnButtonClicked(int id) override {
        clicks.push_back(id);
        // Returning true only for TakenButton: the test expects that click to stop here, while the
        // clicks returned false for also reach OnCommand.
        return id == TakenButton;
    }
    bool OnCommand(int id, int code, HWND control) override {
        commands.emplace_back(id, code);
        // Forwarding to the base lets the IDOK click end the dialog through OnOK when no button
        // handler takes it.
        return Dialog::OnCommand(id, code, control);
    }
    void OnOK() override {
        okSeen = true;
        Dialog::OnOK();
    }
    bool OnMessage(UINT message, WPARAM, LPARAM, LRESULT& result) override {
        if (message != SendCommands) {
            return false;
        }
        // IDOK comes last because it ends the dialog; the earlier commands must all arrive first.
        const std::pair<int, int> sent[] = {
            {TakenButton, BN_CLICKED}, {Edit, EN_CHANGE},  {LeftButton, BN_CLICKED},
            {Edit, EN_KILLFOCUS},      {IDOK, BN_CLICKED},
        };
        for (auto [id, code] : sent) {
            // SendMessageW is synchronous, so each command is handled in the listed order before
            // the next is sent.
            SendMessageW(Handle(), WM_COMMAND, MAKEWPARAM(id, code),
                         reinterpret_cast<LPARAM>(Item(id)));
        }
        result = 0;
        return true;
    }
};

TEST(Dialog, ClicksGoToTheButtonHandlerTheRestToOnCommand) {
    CommandLog dialog;
    // DoModal returns IDOK because OnOK ends it.
    EXPECT_EQ(dialog.DoModal(nullptr), IDOK);

    EXPECT_EQ(dialog.clicks, (std::vector<int>{TakenButton, LeftButton, IDOK}));
    const std::vector<std::pair<int, int>> expectedCommands = {
        {Edit, EN_CHANGE}, {LeftButton, BN_CLICKED}, {Edit, EN_KILLFOCUS}, {IDOK, BN_CLICKED}};
    EXPECT_EQ(dialog.commands, expectedCommands);
    EXPECT_TRUE(dialog.okSeen);
}

} // namespace
} // namespace rovik
