// The painted controls on real windows: the slider's input and notifications,
// the countdown, the text controls' text, and what the meters and bars paint.

#include "ui/controls/CountdownLabel.h"
#include "ui/controls/LayoutResizer.h"
#include "ui/controls/LevelMeter.h"
#include "ui/controls/TextLabel.h"
#include "ui/controls/TextProgressBar.h"
#include "ui/controls/ThresholdMeter.h"
#include "ui/controls/TrackSlider.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <vector>

namespace rovik {
namespace {

// Dialog resource with the controls whose IDs follow; the resizer test uses template 903.
constexpr int GalleryTemplate = 902;
constexpr int HorizontalSlider = 100;
constexpr int VerticalSlider = 101;
constexpr int Meter = 102;
constexpr int Bar = 103;
constexpr int Countdown = 104;
constexpr int Label = 105;
constexpr int Threshold = 106;

// One scroll notification as the dialog received it: the message, the low word of wParam and the
// sending control.
struct Notice {
    UINT message;
    WORD code;
    HWND from;
};
// Global because GalleryProc is a plain callback with nowhere else to store them; SetUp clears it
// for each test.
std::vector<Notice> notices;

INT_PTR CALLBACK GalleryProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_HSCROLL || message == WM_VSCROLL) {
        // Every slider notice is recorded, and TRUE marks it as handled.
        notices.push_back({message, LOWORD(wParam), reinterpret_cast<HWND>(lParam)});
        return TRUE;
    }
    // Returns TRUE only for WM_INITDIALOG and FALSE for everything else, leaving those messages to
    // default dialog processing.
    return message == WM_INITDIALOG;
}

// Paints a control into a bitmap the size of its client area and reads pixels back.
class Picture {
public:
    // WM_PRINTCLIENT makes the control paint its client area into dc_, so the pixels come from the
    // control's own painting.
    explicit Picture(HWND window) {
        RECT client;
        GetClientRect(window, &client);
        width = client.right;
        height = client.bottom;
        HDC screen = GetDC(nullptr);
        dc_ = CreateCompatibleDC(screen);
        bitmap_ = CreateCompatibleBitmap(screen, width, height);
        ReleaseDC(nullptr, screen);
        // The DC's original bitmap is kept so the destructor can select it back before deleting
        // bitmap_.
        old_ = SelectObject(dc_, bitmap_);
        SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc_), PRF_CLIENT);
    }
    ~Picture() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }

    int width = 0;
    int height = 0;

private:
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

class PaintedControls : public ::testing::Test {
protected:
    void SetUp() override {
        // Registers the common control classes before the dialog that may contain them is created.
        INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
        InitCommonControlsEx(&classes);
        // A modeless dialog lets each test drive its controls directly with SendMessageW, without
        // a modal loop.
        dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(GalleryTemplate),
                                    nullptr, GalleryProc, 0);
        ASSERT_NE(dialog, nullptr);
        // Cleared after creation so that any notices sent while the dialog was being built are
        // dropped.
        notices.clear();
    }
    void TearDown() override { DestroyWindow(dialog); }

    HWND dialog = nullptr;
};

TEST_F(PaintedControls, SliderKeysMoveByTheirStepsAndNotifyOnRelease) {
    TrackSlider slider;
    ASSERT_TRUE(slider.Attach(dialog, HorizontalSlider));
    slider.SetRange(0, 100);
    slider.SetSteps(1, 10);
    // SetPosition reports whether the value changed: 500 clamps to 100, a change, while 101 clamps
    // to the same 100 and is not one.
    EXPECT_TRUE(slider.SetPosition(50));
    EXPECT_FALSE(slider.SetPosition(50));
    EXPECT_TRUE(slider.SetPosition(500)); // clamped to 100
    EXPECT_EQ(slider.Position(), 100);
    EXPECT_FALSE(slider.SetPosition(101)); // clamps to the same value: no change
    EXPECT_TRUE(notices.empty()) << "programmatic changes do not notify";

    struct Key {
        WPARAM key;
        int expected;
    };
    // Up does nothing on a horizontal slider, Right at the end changes nothing.
    const Key keys[] = {{VK_HOME, 0},  {VK_NEXT, 10}, {VK_RIGHT, 11}, {VK_LEFT, 10},
                        {VK_PRIOR, 0}, {VK_UP, 0},    {VK_END, 100},  {VK_RIGHT, 100}};
    // From 100: Home 0, PageDown 10, Right 11, Left 10, PageUp 0, Up no change, End 100, Right no
    // change: six moves in all.
    for (const Key& k : keys) {
        SendMessageW(slider.Handle(), WM_KEYDOWN, k.key, 0);
        // Each key is pressed and then released; the test expects one release-coded notice for
        // each key that moved the thumb.
        SendMessageW(slider.Handle(), WM_KEYUP, k.key, 0);
        EXPECT_EQ(slider.Position(), k.expected) << k.key;
    }
    // A notice for each of the six keys that moved the thumb, each with code 4.
    ASSERT_EQ(notices.size(), 6u);
    for (const Notice& n : notices) {
        EXPECT_EQ(n.message, static_cast<UINT>(WM_HSCROLL));
        EXPECT_EQ(n.code, TrackSlider::CodeReleased);
        EXPECT_EQ(n.from, slider.Handle());
    }
    // Down on a horizontal slider is not the slider's: its position stays.
    SendMessageW(slider.Handle(), WM_KEYDOWN, VK_DOWN, 0);
    // Only a key-down is sent here, so no release notice is expected either.
    EXPECT_EQ(slider.Position(), 100);
}

TEST_F(PaintedControls, VerticalSliderHasItsMaximumAtTheTop) {
    TrackSlider slider;
    ASSERT_TRUE(slider.Attach(dialog, VerticalSlider));
    slider.SetRange(-20, 20);
    slider.SetSteps(2, 5);
    slider.SetPosition(0);
    // On a vertical slider, Up adds the small step, 0 to 2; PageUp adds the page step, 2 to 7;
    // Home goes to the maximum, 20; Left changes nothing.
    SendMessageW(slider.Handle(), WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(slider.Position(), 2);
    SendMessageW(slider.Handle(), WM_KEYDOWN, VK_PRIOR, 0);
    EXPECT_EQ(slider.Position(), 7);
    SendMessageW(slider.Handle(), WM_KEYDOWN, VK_HOME, 0);
    EXPECT_EQ(slider.Position(), 20);
    SendMessageW(slider.Handle(), WM_KEYDOWN, VK_LEFT, 0);
    EXPECT_EQ(slider.Position(), 20);
    // Wheel forward raises a vertical slider; Ctrl takes the page step.
    SendMessageW(slider.Handle(), WM_MOUSEWHEEL,
                 MAKEWPARAM(MK_CONTROL, static_cast<WORD>(-WHEEL_DELTA)), 0);
    // A backward wheel notch with Ctrl lowers the position by the page step, 20 to 15; the next
    // forward notch without Ctrl adds the small step, giving 17.
    EXPECT_EQ(slider.Position(), 15);
    SendMessageW(slider.Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    EXPECT_EQ(slider.Position(), 17);
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back().message, static_cast<UINT>(WM_VSCROLL));

    // Clicking at the very top sets the maximum.
    RECT client;
    GetClientRect(slider.Handle(), &client);
    notices.clear();
    // The top pixel maps to the maximum, so the position moves from 17 to 20, which gives a
    // dragging notice; the button-up then gives the release notice.
    SendMessageW(slider.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.right / 2, 0));
    EXPECT_EQ(slider.Position(), 20);
    SendMessageW(slider.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(client.right / 2, 0));
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].code, TrackSlider::CodeDragging);
    EXPECT_EQ(notices[1].code, TrackSlider::CodeReleased);
}

TEST_F(PaintedControls, DraggingPastTheEndStopsNotifyingAndReleaseAlwaysNotifies) {
    TrackSlider slider;
    ASSERT_TRUE(slider.Attach(dialog, HorizontalSlider));
    slider.SetRange(0, 10);
    slider.SetPosition(5);
    RECT client;
    GetClientRect(slider.Handle(), &client);
    int y = client.bottom / 2;
    // The last pixel maps to the end of the 0..10 range, so the position moves from 5 to 10, and
    // the slider takes the mouse capture.
    SendMessageW(slider.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.right - 1, y));
    ASSERT_EQ(GetCapture(), slider.Handle());
    EXPECT_EQ(slider.Position(), 10);
    // Moves past the end clamp to 10, which is no change, so they add no notices.
    SendMessageW(slider.Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(client.right + 40, y));
    SendMessageW(slider.Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(client.right + 80, y));
    EXPECT_EQ(slider.Position(), 10);
    SendMessageW(slider.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(client.right + 80, y));
    EXPECT_EQ(GetCapture(), nullptr);
    ASSERT_EQ(notices.size(), 2u); // one change while dragging, then the release
    EXPECT_EQ(notices[0].code, TrackSlider::CodeDragging);
    EXPECT_EQ(notices[1].code, TrackSlider::CodeReleased);
    // A click on the thumb's own place changes nothing but still ends with a release notice.
    notices.clear();
    // The thumb is already at 10, so pressing there sends no dragging notice.
    SendMessageW(slider.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.right - 1, y));
    SendMessageW(slider.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(client.right - 1, y));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].code, TrackSlider::CodeReleased);
}

TEST_F(PaintedControls, CountdownResetsWhenDisabledAndStaysAtZeroWhenEnabled) {
    CountdownLabel countdown;
    ASSERT_TRUE(countdown.Attach(dialog, Countdown));
    countdown.Start(30);
    EXPECT_EQ(countdown.Count(), 30u);
    // Sending WM_TIMER directly runs one tick without waiting for a real timer.
    SendMessageW(countdown.Handle(), WM_TIMER, 1, 0);
    EXPECT_EQ(countdown.Count(), 29u);
    // Disabling resets the count to 0, and enabling again does not bring the old value back.
    EnableWindow(countdown.Handle(), FALSE);
    EXPECT_EQ(countdown.Count(), 0u);
    EnableWindow(countdown.Handle(), TRUE);
    EXPECT_EQ(countdown.Count(), 0u);
    countdown.Start(1);
    SendMessageW(countdown.Handle(), WM_TIMER, 1, 0);
    // Two ticks from 1: the first reaches 0, and the second leaves it there.
    SendMessageW(countdown.Handle(), WM_TIMER, 1, 0);
    EXPECT_EQ(countdown.Count(), 0u) << "never below zero";
}

TEST_F(PaintedControls, TextControlsKeepTheirTextAndAnswerWithIt) {
    TextLabel label;
    ASSERT_TRUE(label.Attach(dialog, Label));
    SetWindowTextW(label.Handle(), L"Серийный");
    EXPECT_EQ(label.Text(), L"Серийный");
    // SetText takes a printf-style format with its arguments.
    label.SetText(L"%u.%u.%u", 1u, 4u, 2u);
    wchar_t buffer[32] = L"";
    GetWindowTextW(label.Handle(), buffer, 32);
    EXPECT_STREQ(buffer, L"1.4.2");
    EXPECT_EQ(GetWindowTextLengthW(label.Handle()), 5);
}

TEST_F(PaintedControls, BarPaintsItsFillUpToThePositionAndTheRestWhite) {
    TextProgressBar bar;
    ASSERT_TRUE(bar.Attach(dialog, Bar));
    bar.SetRange(0, 100);
    bar.SetPosition(50);
    bar.SetFillColour(RGB(255, 96, 96));
    EXPECT_EQ(SendMessageW(bar.Handle(), PBM_GETPOS, 0, 0), 50);
    Picture picture(bar.Handle());
    int brightest = picture.height / 2 - picture.height / 4; // d = 0 there
    // Position 50 of 0..100 fills the left half, so a quarter of the width is inside the fill and
    // three quarters is outside it.
    EXPECT_EQ(picture.At(picture.width / 4, brightest), RGB(255, 96, 96));
    EXPECT_EQ(picture.At(picture.width * 3 / 4, brightest), RGB(255, 255, 255));
    // A position below the range is clamped to its minimum.
    bar.SetPosition(-5);
    EXPECT_EQ(bar.Position(), 0);
    EnableWindow(bar.Handle(), FALSE);
    Picture disabled(bar.Handle());
    // A disabled bar paints its fill in the 3D face colour instead of the fill colour.
    EXPECT_EQ(disabled.At(disabled.width / 4, brightest), GetSysColor(COLOR_3DFACE));
}

TEST_F(PaintedControls, MeterLightsSegmentsUpToTheValue) {
    LevelMeter meter;
    ASSERT_TRUE(meter.Attach(dialog, Meter));
    meter.SetRange(0, 100);
    meter.SetMarker(50);
    meter.SetValue(100);
    Picture full(meter.Handle());
    // With marker 50, lit segments below the marker are green and those above it are red; the last
    // pixel lies past the final segment and shows the dark background.
    EXPECT_EQ(full.At(1, full.height / 2), RGB(0x3F, 0xFF, 0x3F));               // normal
    EXPECT_EQ(full.At(full.width - 12, full.height / 2), RGB(0xFF, 0x3F, 0x3F)); // over
    EXPECT_EQ(full.At(full.width - 1, full.height / 2), RGB(0x3F, 0x3F, 0x3F));  // far end
    meter.SetValue(0);
    Picture empty(meter.Handle());
    // Value 0 lights no segment, so the first pixel shows the background.
    EXPECT_EQ(empty.At(1, empty.height / 2), RGB(0x3F, 0x3F, 0x3F));
}

TEST_F(PaintedControls, ThresholdStripShowsWhereTheMarkerLies) {
    ThresholdMeter meter;
    ASSERT_TRUE(meter.Attach(dialog, Threshold));
    meter.SetRange(0, 100);
    meter.SetMarker(50);
    Picture picture(meter.Handle());
    int y = picture.height / 2;
    // Left of the marker the strip is green; right of it the strip is red.
    EXPECT_EQ(picture.At(picture.width / 4, y), RGB(0x3F, 0xFF, 0x3F));
    EXPECT_EQ(picture.At(picture.width * 3 / 4, y), RGB(0xFF, 0x3F, 0x3F));
}

// Converts a child's screen rectangle into its parent's client coordinates; the count of 2 maps
// both corners of the RECT.
RECT ClientRectOf(HWND parent, int id) {
    RECT r;
    GetWindowRect(GetDlgItem(parent, id), &r);
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

TEST(LayoutResizer, ControlsFollowTheDialogsSize) {
    HWND dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(903), nullptr,
                                     GalleryProc, 0);
    ASSERT_NE(dialog, nullptr);
    RECT window;
    GetWindowRect(dialog, &window);
    RECT first = ClientRectOf(dialog, 200);
    RECT second = ClientRectOf(dialog, 201);
    RECT big = ClientRectOf(dialog, 202);

    LayoutResizer resizer;
    resizer.Init(dialog);
    // The first control moves down by all of the height growth and widens by half of the width
    // growth; the second moves right by half and widens by half; the third grows fully in both
    // directions.
    resizer.Add(200, 0, 100, 50, 0);
    resizer.Add(201, 50, 100, 50, 0);
    resizer.Add(202, 0, 0, 100, 100);
    resizer.AddSizeGrip();

    MINMAXINFO limits{};
    // The minimum tracking size is the dialog's size at Init, so the user cannot make it smaller
    // than it started.
    resizer.Limit(limits);
    EXPECT_EQ(limits.ptMinTrackSize.x, window.right - window.left);
    EXPECT_EQ(limits.ptMinTrackSize.y, window.bottom - window.top);

    // Growing the dialog by 3 by 10: half of 3 rounds to 2 for the first control's width and the
    // second control's shift, but the second widens by only 1, so its right edge moves by exactly
    // 3.
    SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left + 3,
                 window.bottom - window.top + 10, SWP_NOMOVE | SWP_NOZORDER);
    resizer.Apply();
    RECT movedFirst = ClientRectOf(dialog, 200);
    RECT movedSecond = ClientRectOf(dialog, 201);
    RECT grown = ClientRectOf(dialog, 202);
    EXPECT_EQ(movedFirst.left, first.left);
    EXPECT_EQ(movedFirst.top, first.top + 10);
    EXPECT_EQ(movedFirst.right - movedFirst.left, first.right - first.left + 2);
    EXPECT_EQ(movedSecond.left, second.left + 2);
    EXPECT_EQ(movedSecond.right, second.right + 3);
    EXPECT_EQ(grown.right - grown.left, big.right - big.left + 3);
    EXPECT_EQ(grown.bottom - grown.top, big.bottom - big.top + 10);

    // The size grip sits in the bottom-right corner and moves with it.
    HWND grip = GetDlgItem(dialog, -1);
    // AddSizeGrip creates the grip as a child with ID -1.
    ASSERT_NE(grip, nullptr);
    RECT client;
    GetClientRect(dialog, &client);
    RECT gripRect = ClientRectOf(dialog, -1);
    EXPECT_EQ(gripRect.right, client.right);
    EXPECT_EQ(gripRect.bottom, client.bottom);
    // The resizer is cleared before the dialog it refers to is destroyed.
    resizer.Clear();
    DestroyWindow(dialog);
}

} // namespace
} // namespace rovik
