/*
 * Builds the file manager's toolbar from one table of buttons, which pairs each image and command
 * ID with the FileCommand it stands for, and lets a rule supplied by the caller switch the
 * selection buttons on and off. Create must run first: until it has made the window, Enable does
 * nothing.
 */
#include "manager/files/FileToolbar.h"

#include "FileManagerDlgIds.h"
#include "ui/Dialog.h"

namespace rovik {

namespace {

constexpr int ImageSize = 16;
constexpr int ImageCount = 8;

struct ToolbarButton {
    int image; // -1: a separator
    int id;
    FileCommand command;
};

// The table's order is the on-screen order, and the image indexes run 0 to 7 over the buttons to
// match the eight images in the strip. The separator's command is never read, because Enable
// starts past it.
constexpr ToolbarButton Buttons[] = {
    {0, ID_FILES_UP, FileCommand::GoUp},
    {1, ID_FILES_REFRESH, FileCommand::Refresh},
    {2, ID_FILES_CHOOSE_FOLDER, FileCommand::ChooseFolder},
    {-1, 0, FileCommand::GoUp},
    {3, ID_FILES_MOVE, FileCommand::Move},
    {4, ID_FILES_COPY, FileCommand::Copy},
    {5, ID_FILES_SIGN, FileCommand::Sign},
    {6, ID_FILES_CHECK_INTEGRITY, FileCommand::CheckIntegrity},
    {7, ID_FILES_DELETE, FileCommand::Delete},
};
constexpr int ButtonCount = static_cast<int>(sizeof(Buttons) / sizeof(Buttons[0]));
// The buttons before this position act without a selection.
constexpr int FirstSelectionButton = 4;

} // namespace

SIZE FileToolbar::Create(HWND parent, int x, int y) {
    window_ = CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr,
                              WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS |
                                  CCS_NODIVIDER | CCS_NOPARENTALIGN | CCS_NORESIZE,
                              x, y, 0, 0, parent, nullptr, Dialog::ResourceModule(), nullptr);
    if (!window_) {
        return SIZE{0, 0};
    }
    // A toolbar made with CreateWindowExW must learn the TBBUTTON size before any buttons are
    // added.
    SendMessageW(window_, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    // The strip is drawn at 16 pixels an image; the system stretches it to the window's DPI.
    const UINT dpi = WindowDpi(parent);
    const int imageSize = ScaleForDpi(ImageSize, static_cast<int>(dpi));
    images_ = CreateImageListForDpi(dpi, ImageSize);
    // The strip is loaded ImageCount images wide and one image high, for example 128 by 16 pixels
    // when imageSize is 16. ImageList_Add copies it, so the bitmap is deleted whether or not the
    // list took it.
    auto bitmap = static_cast<HBITMAP>(
        LoadImageW(Dialog::ResourceModule(), MAKEINTRESOURCEW(IDB_FILE_TOOLBAR), IMAGE_BITMAP,
                   imageSize * ImageCount, imageSize, LR_CREATEDIBSECTION));
    if (bitmap) {
        if (images_.Get()) {
            ImageList_Add(images_.Get(), bitmap, nullptr);
        }
        DeleteObject(bitmap);
    }
    SendMessageW(window_, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images_.Get()));

    TBBUTTON buttons[ButtonCount]{};
    for (int i = 0; i < ButtonCount; ++i) {
        const ToolbarButton& b = Buttons[i];
        // For a separator, iBitmap is its width, and 0 gives the default width.
        buttons[i].iBitmap = b.image < 0 ? 0 : b.image;
        buttons[i].idCommand = b.id;
        buttons[i].fsState = TBSTATE_ENABLED;
        buttons[i].fsStyle = b.image < 0 ? BTNS_SEP : BTNS_BUTTON;
    }
    SendMessageW(window_, TB_ADDBUTTONSW, ButtonCount, reinterpret_cast<LPARAM>(buttons));
    RECT last{};
    // The last button's rectangle is in toolbar coordinates, so its right and bottom edges are the
    // width and height the toolbar needs. The window was created 0 by 0 and gets that size here.
    SendMessageW(window_, TB_GETITEMRECT, ButtonCount - 1, reinterpret_cast<LPARAM>(&last));
    SIZE size{last.right, last.bottom};
    SetWindowPos(window_, nullptr, x, y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    return size;
}

void FileToolbar::Enable(const std::function<bool(FileCommand)>& allowed) {
    if (!window_) {
        return;
    }
    // Everything is disabled first, so that a command the rule now refuses does not stay enabled
    // from an earlier selection.
    for (int i = FirstSelectionButton; i < ButtonCount; ++i) {
        SendMessageW(window_, TB_ENABLEBUTTON, static_cast<WPARAM>(Buttons[i].id), FALSE);
    }
    for (int i = FirstSelectionButton; i < ButtonCount; ++i) {
        if (allowed(Buttons[i].command)) {
            SendMessageW(window_, TB_ENABLEBUTTON, static_cast<WPARAM>(Buttons[i].id), TRUE);
        }
    }
}

} // namespace rovik
