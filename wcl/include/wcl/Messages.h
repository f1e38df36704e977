#pragma once

// Windows and messages, headless: a window handle is a unique number that the
// library hands out (never reused, never dereferenced); a posted message waits
// in one process-wide queue until the message loop dispatches it; sent
// messages go straight to the window's procedure. Focus, capture, the key
// state, the cursor position, timers and the invalid areas of windows are
// process-wide state as the window system keeps them. Everything runs on the
// user-interface thread.

#include <cstdint>
#include <functional>
#include <vector>

#include <wcl/Export.h>
#include <wcl/Geometry.h>

namespace wcl {

using HWND = void*;
using UINT = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};

// A message as the queue holds it.
struct TMsg {
    HWND Wnd = nullptr;
    UINT Message = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
};

// ---- message numbers

inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_ENABLE = 0x000A;
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_GETTEXT = 0x000D;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_CANCELMODE = 0x001F;
inline constexpr UINT WM_SETCURSOR = 0x0020;
inline constexpr UINT WM_GETDLGCODE = 0x0087;
inline constexpr UINT WM_KEYFIRST = 0x0100;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_SYSCHAR = 0x0106;
inline constexpr UINT WM_KEYLAST = 0x0108;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_HSCROLL = 0x0114;
inline constexpr UINT WM_VSCROLL = 0x0115;
inline constexpr UINT WM_MOUSEFIRST = 0x0200;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;
inline constexpr UINT WM_MOUSELAST = 0x020A;
inline constexpr UINT WM_CAPTURECHANGED = 0x0215;
inline constexpr UINT WM_USER = 0x0400;
inline constexpr UINT WM_APP = 0x8000;

// The class library's own messages. The range CM_BASE + 0x100 and up stays
// free for controls' private messages.
inline constexpr UINT CM_BASE = 0xB000;
inline constexpr UINT CM_ACTIVATE = CM_BASE + 0;
inline constexpr UINT CM_DEACTIVATE = CM_BASE + 1;
inline constexpr UINT CM_CANCELMODE = CM_BASE + 4;
inline constexpr UINT CM_DIALOGKEY = CM_BASE + 5;
inline constexpr UINT CM_DIALOGCHAR = CM_BASE + 6;
inline constexpr UINT CM_FOCUSCHANGED = CM_BASE + 7;
inline constexpr UINT CM_PARENTFONTCHANGED = CM_BASE + 8;
inline constexpr UINT CM_PARENTCOLORCHANGED = CM_BASE + 9;
inline constexpr UINT CM_VISIBLECHANGED = CM_BASE + 11;
inline constexpr UINT CM_ENABLEDCHANGED = CM_BASE + 12;
inline constexpr UINT CM_COLORCHANGED = CM_BASE + 13;
inline constexpr UINT CM_FONTCHANGED = CM_BASE + 14;
inline constexpr UINT CM_CURSORCHANGED = CM_BASE + 15;
inline constexpr UINT CM_CTL3DCHANGED = CM_BASE + 16;
inline constexpr UINT CM_PARENTCTL3DCHANGED = CM_BASE + 17;
inline constexpr UINT CM_TEXTCHANGED = CM_BASE + 18;
inline constexpr UINT CM_MOUSEENTER = CM_BASE + 19;
inline constexpr UINT CM_MOUSELEAVE = CM_BASE + 20;
inline constexpr UINT CM_SHOWINGCHANGED = CM_BASE + 25;
inline constexpr UINT CM_ENTER = CM_BASE + 26;
inline constexpr UINT CM_EXIT = CM_BASE + 27;
inline constexpr UINT CM_DESIGNHITTEST = CM_BASE + 28;
inline constexpr UINT CM_WANTSPECIALKEY = CM_BASE + 30;
inline constexpr UINT CM_RELEASE = CM_BASE + 33;
inline constexpr UINT CM_TABSTOPCHANGED = CM_BASE + 40;
inline constexpr UINT CM_CHILDKEY = CM_BASE + 46;
inline constexpr UINT CM_PARENTBIDIMODECHANGED = CM_BASE + 61;
// Input that arrives through windows the library does not model, headless:
// the user picks item wParam from a control's own list (a combo box's
// drop-down, a list box, a radio group's buttons, a tab, a list view's rows),
// or clicks column wParam of a list view's header.
inline constexpr UINT CM_PICKITEM = CM_BASE + 0x50;
inline constexpr UINT CM_HEADERCLICK = CM_BASE + 0x51;
// Notifications reflected back to the control they concern.
inline constexpr UINT CN_BASE = 0xBC00;
inline constexpr UINT CN_COMMAND = CN_BASE + WM_COMMAND;
inline constexpr UINT CN_KEYDOWN = CN_BASE + WM_KEYDOWN;
inline constexpr UINT CN_KEYUP = CN_BASE + WM_KEYUP;
inline constexpr UINT CN_CHAR = CN_BASE + WM_CHAR;
inline constexpr UINT CN_SYSKEYDOWN = CN_BASE + WM_SYSKEYDOWN;
inline constexpr UINT CN_SYSCHAR = CN_BASE + WM_SYSCHAR;

// WM_ACTIVATE states.
inline constexpr WPARAM WA_INACTIVE = 0;
inline constexpr WPARAM WA_ACTIVE = 1;
inline constexpr WPARAM WA_CLICKACTIVE = 2;

// Answers of WM_GETDLGCODE.
inline constexpr LRESULT DLGC_WANTARROWS = 0x0001;
inline constexpr LRESULT DLGC_WANTTAB = 0x0002;
inline constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
inline constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
inline constexpr LRESULT DLGC_HASSETSEL = 0x0008;
inline constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
inline constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
inline constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
inline constexpr LRESULT DLGC_WANTCHARS = 0x0080;
inline constexpr LRESULT DLGC_STATIC = 0x0100;
inline constexpr LRESULT DLGC_BUTTON = 0x2000;

// Mouse message key flags (wParam).
inline constexpr WPARAM MK_LBUTTON = 0x0001;
inline constexpr WPARAM MK_RBUTTON = 0x0002;
inline constexpr WPARAM MK_SHIFT = 0x0004;
inline constexpr WPARAM MK_CONTROL = 0x0008;
inline constexpr WPARAM MK_MBUTTON = 0x0010;

// Virtual key codes. Letters and digits are their upper-case characters.
inline constexpr int VK_LBUTTON = 0x01;
inline constexpr int VK_RBUTTON = 0x02;
inline constexpr int VK_CANCEL = 0x03;
inline constexpr int VK_MBUTTON = 0x04;
inline constexpr int VK_BACK = 0x08;
inline constexpr int VK_TAB = 0x09;
inline constexpr int VK_CLEAR = 0x0C;
inline constexpr int VK_RETURN = 0x0D;
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_MENU = 0x12;
inline constexpr int VK_PAUSE = 0x13;
inline constexpr int VK_CAPITAL = 0x14;
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_SPACE = 0x20;
inline constexpr int VK_PRIOR = 0x21;
inline constexpr int VK_NEXT = 0x22;
inline constexpr int VK_END = 0x23;
inline constexpr int VK_HOME = 0x24;
inline constexpr int VK_LEFT = 0x25;
inline constexpr int VK_UP = 0x26;
inline constexpr int VK_RIGHT = 0x27;
inline constexpr int VK_DOWN = 0x28;
inline constexpr int VK_SELECT = 0x29;
inline constexpr int VK_PRINT = 0x2A;
inline constexpr int VK_EXECUTE = 0x2B;
inline constexpr int VK_SNAPSHOT = 0x2C;
inline constexpr int VK_INSERT = 0x2D;
inline constexpr int VK_DELETE = 0x2E;
inline constexpr int VK_HELP = 0x2F;
inline constexpr int VK_NUMPAD0 = 0x60;
inline constexpr int VK_NUMPAD9 = 0x69;
inline constexpr int VK_MULTIPLY = 0x6A;
inline constexpr int VK_ADD = 0x6B;
inline constexpr int VK_SEPARATOR = 0x6C;
inline constexpr int VK_SUBTRACT = 0x6D;
inline constexpr int VK_DECIMAL = 0x6E;
inline constexpr int VK_DIVIDE = 0x6F;
inline constexpr int VK_F1 = 0x70;
inline constexpr int VK_F4 = 0x73;
inline constexpr int VK_F12 = 0x7B;
inline constexpr int VK_NUMLOCK = 0x90;
inline constexpr int VK_SCROLL = 0x91;
inline constexpr int VK_APPS = 0x5D;

// Packing of points and pairs into message parameters: 16 bits each, the
// coordinates signed.
constexpr LPARAM MakeLParam(int low, int high) {
    return static_cast<LPARAM>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(low)) |
                               (static_cast<std::uint32_t>(static_cast<std::uint16_t>(high)) << 16));
}
constexpr int LoWord(std::uintptr_t value) { return static_cast<int>(value & 0xFFFF); }
constexpr int HiWord(std::uintptr_t value) { return static_cast<int>((value >> 16) & 0xFFFF); }
constexpr int GetXLParam(LPARAM lParam) { return static_cast<std::int16_t>(lParam & 0xFFFF); }
constexpr int GetYLParam(LPARAM lParam) { return static_cast<std::int16_t>((lParam >> 16) & 0xFFFF); }

// ---- windows

using TWindowProcedure = std::function<void(TMessage& message)>;

// A new window whose messages go to procedure; parent may be null. owner is
// kept for FindWindowOwner (the class library keeps its control there).
WCL_API HWND CreateWindowHandle(TWindowProcedure procedure, HWND parent, void* owner);
// Ends a window: its timers stop, focus and capture leave it, its waiting
// messages are dropped; the destroy hooks run first.
WCL_API void DestroyWindowHandle(HWND window);
// A window of one's own with a message procedure (a utility window).
WCL_API HWND AllocateHWnd(TWindowProcedure procedure);
WCL_API void DeallocateHWnd(HWND window);
WCL_API bool IsWindow(HWND window);
WCL_API HWND GetParent(HWND window);
WCL_API void SetWindowParent(HWND window, HWND parent);
WCL_API void* FindWindowOwner(HWND window);
WCL_API bool EnableWindow(HWND window, bool enable);
// A window is enabled when it and each window it lies in are.
WCL_API bool IsWindowEnabled(HWND window);
WCL_API void ShowWindowFlag(HWND window, bool visible);
WCL_API bool IsWindowVisible(HWND window);
// True when ancestor is window or one of the windows it lies in.
WCL_API bool IsChild(HWND ancestor, HWND window);

// Called with each window before it ends (for state kept by others per
// window, such as scroll bars or carets).
using TWindowDestroyHook = std::function<void(HWND window)>;
WCL_API int AddWindowDestroyHook(TWindowDestroyHook hook);
WCL_API void RemoveWindowDestroyHook(int id);

// The size of the window's bounds, kept by its control. The client size
// (bounds less the non-client frame) is the size of the window's pixels.
WCL_API void SetWindowSize(HWND window, TSize size);
WCL_API TSize GetWindowSize(HWND window);
// The client area: the bounds without the non-client frame, at (0, 0).
WCL_API TRect GetClientRect(HWND window);

// The frame between a window's bounds and its client area (borders, scroll
// bars). Setting it sends WM_SIZE when the client size changes.
WCL_API void SetNonClientInsets(HWND window, const TRect& insets);
WCL_API TRect GetNonClientInsets(HWND window);

// ---- messages

// Queues a message for window; false when window is not a window. A null
// window queues a message for the thread (the loop sees it, no window does).
WCL_API bool PostMessage(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// Delivers a message to window's procedure now and answers its result; 0 for
// a handle that is no window.
WCL_API LRESULT SendMessage(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
WCL_API void PostQuitMessage(int exitCode);
// Takes the oldest waiting message (without remove, only looks at it).
WCL_API bool PeekMessage(TMsg& message, bool remove);
WCL_API std::size_t PendingMessageCount();
// Generates WM_CHAR from WM_KEYDOWN for keys that type a character; answers
// whether it did. The character comes right after the key-down message.
WCL_API bool TranslateMessage(const TMsg& message);
// Hands a message to its window's procedure.
WCL_API LRESULT DispatchMessage(const TMsg& message);
// Drops every waiting message (for a fresh start between tests).
WCL_API void ClearMessageQueue();

// ---- focus, capture, keyboard and mouse

WCL_API HWND GetFocus();
// Moves the keyboard focus: WM_KILLFOCUS to the window that had it, then
// WM_SETFOCUS to the new one. Answers the window that had it.
WCL_API HWND SetFocus(HWND window);
WCL_API HWND GetCapture();
// Sends WM_CAPTURECHANGED to the window that had the capture.
WCL_API HWND SetCapture(HWND window);
WCL_API bool ReleaseCapture();

// The key state as the window system reports it: the high bit (a negative
// value) while the key is down, the low bit when a toggle key is on.
WCL_API std::int16_t GetKeyState(int virtualKey);
// Sets the state of a key or mouse button (what input would do).
WCL_API void SetKeyState(int virtualKey, bool down);
WCL_API void ResetKeyboardState();
// The character that a key types with the current shift and control state; 0 for none.
WCL_API char VirtualKeyToChar(int virtualKey);

WCL_API TPoint GetCursorPos();
WCL_API void SetCursorPos(TPoint screenPoint);

// ---- timers

// Starts (or restarts) timer id of window with an interval in milliseconds of
// the timer clock; answers id, or 0 when window is not a window.
WCL_API std::uintptr_t SetTimer(HWND window, std::uintptr_t id, UINT interval);
WCL_API bool KillTimer(HWND window, std::uintptr_t id);
WCL_API bool IsTimerSet(HWND window, std::uintptr_t id);
// The timer clock does not run by itself: AdvanceTimerClock moves it on and
// queues WM_TIMER (wParam the id) for every timer that came due, at most one
// waiting WM_TIMER per timer, as the window system coalesces them.
WCL_API void AdvanceTimerClock(UINT milliseconds);
WCL_API std::uint64_t TimerClock();

// ---- painting

// The window system's names for the painting's bookkeeping of a window
// (Painting.h: InvalidateWindowArea, ValidateWindowArea, GetUpdateBounds):
// rect null means the whole client area. Handles that name no window are
// ignored.
WCL_API void InvalidateRect(HWND window, const TRect* rect, bool erase);
WCL_API void ValidateRect(HWND window, const TRect* rect);
// The bounds of the area waiting to be painted; false when nothing waits.
WCL_API bool GetUpdateRect(HWND window, TRect& bounds);
// Sends WM_PAINT when the window is visible and has an area waiting; its
// handler paints with PaintWindowNow.
WCL_API void UpdateWindow(HWND window);

}  // namespace wcl
