/*
 * Runs a window system in memory. Windows are records keyed by handle inside one process-wide
 * state, together with a message queue, keyboard state, focus, capture, cursor and timers. The
 * timers run on a clock that moves only when AdvanceTimerClock is called. Posted messages wait in
 * a deque until PeekMessage takes them, and DispatchMessage passes each one to SendMessage, which
 * calls the window procedure directly. Attach and Detach keep parent links and children lists in
 * step. UpdateShown pushes the "visible with all ancestors" state down the tree and reports it to
 * painting. Destroying a window runs the destroy hooks and drops its focus, capture, timers and
 * queued messages.
 */
#include <wcl/Messages.h>

#include <algorithm>
#include <array>
#include <deque>
#include <unordered_map>
#include <memory>

#include <wcl/Painting.h>

namespace wcl {

namespace {

struct WindowRecord {
    // Called synchronously by SendMessage. A record without one answers every message with 0.
    TWindowProcedure procedure;
    HWND parent = nullptr;
    // An opaque pointer, only stored and returned by FindWindowOwner.
    void* owner = nullptr;
    // The window's own flag only: IsWindowEnabled also requires every ancestor to be enabled.
    bool enabled = true;
    bool visible = false;
    // Visible, and so is every window it lies in (IsWindowVisible).
    bool shown = false;
    // The outer size. The client size is this minus insets, clamped at zero.
    TSize size;
    TRect insets;
    // The windows that lie in it, so that showing, hiding or ending a window
    // reaches them without a walk over every window.
    std::vector<HWND> children;
};

struct TimerRecord {
    HWND window;
    std::uintptr_t id;
    UINT interval;
    // The clock value, in the same units as AdvanceTimerClock, at which the timer next fires.
    std::uint64_t due;
};

struct MessageState {
    // Grows by a fixed step for each window and is never rewound, so handles are not reused.
    std::uintptr_t nextHandle = 0x10000;
    std::unordered_map<HWND, std::unique_ptr<WindowRecord>> windows;
    std::deque<TMsg> queue;
    // One byte per key: bit 0x80 means down and bit 1 is the toggle.
    std::array<std::uint8_t, 256> keys{};
    HWND focus = nullptr;
    HWND capture = nullptr;
    TPoint cursor;
    std::vector<TimerRecord> timers;
    std::uint64_t clock = 0;
    // Hook ids start at 1 and are never reused.
    int nextHook = 1;
    std::vector<std::pair<int, TWindowDestroyHook>> destroyHooks;
};

MessageState& State() {
    // Created on first use and shared by every function here.
    static MessageState state;
    return state;
}

WindowRecord* Find(HWND window) {
    auto& windows = State().windows;
    auto it = windows.find(window);
    return it == windows.end() ? nullptr : it->second.get();
}

TSize ClientSize(const WindowRecord& r) {
    // Example: width 10 with left and right insets of 8 each gives client width 0, not -6.
    return {std::max(0, r.size.cx - r.insets.Left - r.insets.Right),
            std::max(0, r.size.cy - r.insets.Top - r.insets.Bottom)};
}

void Attach(HWND window, HWND parent) {
    if (WindowRecord* p = Find(parent)) p->children.push_back(window);
}

void Detach(HWND window, HWND parent) {
    if (WindowRecord* p = Find(parent)) std::erase(p->children, window);
}

// Brings the shown state of window and the windows in it in step with their
// flags, and tells the painting.
void UpdateShown(HWND window) {
    WindowRecord* r = Find(window);
    if (!r) return;
    WindowRecord* parent = Find(r->parent);
    const bool shown = r->visible && (!parent || parent->shown);
    // When the state is unchanged the children cannot change either, so the recursion stops here.
    if (shown == r->shown) return;
    r->shown = shown;
    SetWindowShown(window, shown);
    // A child whose own flag is off is hidden either way.
    for (HWND child : std::vector<HWND>(r->children))
        if (WindowRecord* c = Find(child); c && c->visible) UpdateShown(child);
}

// Used so that a timer never has more than one WM_TIMER waiting in the queue.
bool TimerPending(HWND window, std::uintptr_t id) {
    for (const TMsg& m : State().queue)
        if (m.Wnd == window && m.Message == WM_TIMER && m.WParam == id) return true;
    return false;
}

}  // namespace

// ---- windows

HWND CreateWindowHandle(TWindowProcedure procedure, HWND parent, void* owner) {
    auto& state = State();
    // Handles are numbers that are never given out twice, so that a message
    // waiting for a window that has gone reaches no newer window.
    HWND handle = reinterpret_cast<HWND>(state.nextHandle);
    state.nextHandle += 0x10;
    auto record = std::make_unique<WindowRecord>();
    record->procedure = std::move(procedure);
    // The parent is not checked. An unknown parent is recorded but gets no children entry.
    record->parent = parent;
    record->owner = owner;
    state.windows.emplace(handle, std::move(record));
    Attach(handle, parent);
    // A new window is hidden: nothing of it is painted before it shows.
    SetWindowShown(handle, false);
    return handle;
}

void DestroyWindowHandle(HWND window) {
    auto& state = State();
    if (!Find(window)) return;
    // The hooks run from a copy, so a hook may add or remove hooks. Each hook runs while the
    // window still exists.
    auto hooks = state.destroyHooks;
    for (auto& [id, hook] : hooks) hook(window);
    if (state.focus == window) state.focus = nullptr;
    if (state.capture == window) state.capture = nullptr;
    std::erase_if(state.timers, [&](const TimerRecord& t) { return t.window == window; });
    std::erase_if(state.queue, [&](const TMsg& m) { return m.Wnd == window; });
    WindowRecord* r = Find(window);
    if (!r) return;  // a hook ended it
    Detach(window, r->parent);
    // The children are moved out before the record is erased, since erasing destroys r.
    const std::vector<HWND> children = std::move(r->children);
    state.windows.erase(window);
    ReleaseWindowGraphics(window);
    // Windows left inside stand alone now.
    for (HWND child : children)
        if (WindowRecord* c = Find(child)) {
            c->parent = nullptr;
            UpdateShown(child);
        }
}

HWND AllocateHWnd(TWindowProcedure procedure) { return CreateWindowHandle(std::move(procedure), nullptr, nullptr); }

void DeallocateHWnd(HWND window) { DestroyWindowHandle(window); }

bool IsWindow(HWND window) { return Find(window) != nullptr; }

HWND GetParent(HWND window) {
    WindowRecord* r = Find(window);
    return r ? r->parent : nullptr;
}

void SetWindowParent(HWND window, HWND parent) {
    WindowRecord* r = Find(window);
    if (!r || r->parent == parent) return;
    Detach(window, r->parent);
    r->parent = parent;
    Attach(window, parent);
    UpdateShown(window);
}

void* FindWindowOwner(HWND window) {
    WindowRecord* r = Find(window);
    return r ? r->owner : nullptr;
}

bool EnableWindow(HWND window, bool enable) {
    WindowRecord* r = Find(window);
    if (!r) return false;
    // Returns whether the window was disabled before the call. WM_ENABLE is sent only when the
    // flag actually changes.
    bool wasDisabled = !r->enabled;
    if (r->enabled != enable) {
        r->enabled = enable;
        if (!enable) {
            // A disabled window keeps neither the focus nor the mouse.
            if (State().focus && IsChild(window, State().focus)) SetFocus(nullptr);
            if (State().capture && IsChild(window, State().capture)) ReleaseCapture();
        }
        SendMessage(window, WM_ENABLE, enable ? 1 : 0, 0);
    }
    return wasDisabled;
}

bool IsWindowEnabled(HWND window) {
    // Returns false if the window or any ancestor is disabled, and also false for an unknown
    // handle.
    for (WindowRecord* r = Find(window); r; r = Find(r->parent))
        if (!r->enabled) return false;
    return Find(window) != nullptr;
}

void ShowWindowFlag(HWND window, bool visible) {
    WindowRecord* r = Find(window);
    if (!r || r->visible == visible) return;
    r->visible = visible;
    UpdateShown(window);
}

bool IsWindowVisible(HWND window) {
    WindowRecord* r = Find(window);
    return r && r->shown;
}

bool IsChild(HWND ancestor, HWND window) {
    // Walks up the parent links. A window counts as its own child.
    for (HWND w = window; w; w = GetParent(w))
        if (w == ancestor) return true;
    return false;
}

int AddWindowDestroyHook(TWindowDestroyHook hook) {
    auto& state = State();
    int id = state.nextHook++;
    state.destroyHooks.emplace_back(id, std::move(hook));
    return id;
}

void RemoveWindowDestroyHook(int id) {
    std::erase_if(State().destroyHooks, [id](const auto& entry) { return entry.first == id; });
}

void SetWindowSize(HWND window, TSize size) {
    WindowRecord* r = Find(window);
    if (!r) return;
    r->size = size;
    // The painting keeps the client size of the window's pixels in step.
    TSize client = ClientSize(*r);
    // Unlike SetNonClientInsets, a size change sends no WM_SIZE.
    SetWindowClientSize(window, client.cx, client.cy);
}

TSize GetWindowSize(HWND window) {
    WindowRecord* r = Find(window);
    return r ? r->size : TSize{};
}

TRect GetClientRect(HWND window) {
    WindowRecord* r = Find(window);
    if (!r) return {};
    TSize client = ClientSize(*r);
    return {0, 0, client.cx, client.cy};
}

void SetNonClientInsets(HWND window, const TRect& insets) {
    WindowRecord* r = Find(window);
    if (!r || r->insets == insets) return;
    TSize before = ClientSize(*r);
    r->insets = insets;
    TSize client = ClientSize(*r);
    SetWindowClientSize(window, client.cx, client.cy);
    // WM_SIZE goes out only when the client size really changes, with the width and height packed
    // into lParam.
    if (client != before) SendMessage(window, WM_SIZE, 0, MakeLParam(client.cx, client.cy));
}

TRect GetNonClientInsets(HWND window) {
    WindowRecord* r = Find(window);
    return r ? r->insets : TRect{};
}

// ---- messages

bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A null window is allowed. Such messages sit in the queue but DispatchMessage delivers them
    // nowhere.
    if (window && !Find(window)) return false;
    State().queue.push_back({window, message, wParam, lParam});
    return true;
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord* r = Find(window);
    // Unknown windows and windows without a procedure return 0 without running anything.
    if (!r || !r->procedure) return 0;
    TMessage m{message, wParam, lParam, 0};
    // The procedure may end the window; it runs from a copy.
    TWindowProcedure procedure = r->procedure;
    procedure(m);
    return m.Result;
}

void PostQuitMessage(int exitCode) {
    State().queue.push_back({nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0});
}

bool PeekMessage(TMsg& message, bool remove) {
    auto& queue = State().queue;
    if (queue.empty()) return false;
    message = queue.front();
    // With remove false the message stays at the front, and the next peek sees it again.
    if (remove) queue.pop_front();
    return true;
}

std::size_t PendingMessageCount() { return State().queue.size(); }

char VirtualKeyToChar(int key) {
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool control = GetKeyState(VK_CONTROL) < 0;
    bool caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
    if (key >= 'A' && key <= 'Z') {
        // Control with a letter gives a control code: Ctrl+C gives 3.
        if (control) return static_cast<char>(key - 'A' + 1);
        // Upper case when exactly one of Shift and Caps Lock is on.
        return static_cast<char>((shift != caps) ? key : key - 'A' + 'a');
    }
    // With Control held, any key other than a letter yields no character.
    if (control) return 0;
    if (key >= '0' && key <= '9') return shift ? ")!@#$%^&*("[key - '0'] : static_cast<char>(key);
    // Numpad digits ignore Shift.
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) return static_cast<char>('0' + key - VK_NUMPAD0);
    switch (key) {
        case VK_SPACE: return ' ';
        case VK_RETURN: return '\r';
        case VK_BACK: return '\b';
        case VK_TAB: return '\t';
        case VK_ESCAPE: return '\x1B';
        case VK_MULTIPLY: return '*';
        case VK_ADD: return '+';
        case VK_SUBTRACT: return '-';
        case VK_DECIMAL: return '.';
        case VK_DIVIDE: return '/';
        case 0xBA: return shift ? ':' : ';';
        case 0xBB: return shift ? '+' : '=';
        case 0xBC: return shift ? '<' : ',';
        case 0xBD: return shift ? '_' : '-';
        case 0xBE: return shift ? '>' : '.';
        case 0xBF: return shift ? '?' : '/';
        case 0xC0: return shift ? '~' : '`';
        case 0xDB: return shift ? '{' : '[';
        case 0xDC: return shift ? '|' : '\\';
        case 0xDD: return shift ? '}' : ']';
        case 0xDE: return shift ? '"' : '\'';
        // A return of 0 means the key produces no character.
        default: return 0;
    }
}

bool TranslateMessage(const TMsg& message) {
    bool system = message.Message == WM_SYSKEYDOWN;
    if (message.Message != WM_KEYDOWN && !system) return false;
    char c = VirtualKeyToChar(static_cast<int>(message.WParam));
    if (!c) return false;
    // The character goes to the front of the queue, so it is the next message read, ahead of
    // anything already queued, and it keeps the key's lParam.
    State().queue.push_front({message.Wnd, system ? WM_SYSCHAR : WM_CHAR, static_cast<unsigned char>(c), message.LParam});
    return true;
}

LRESULT DispatchMessage(const TMsg& message) {
    // Messages posted without a window, such as WM_QUIT, are not delivered.
    if (!message.Wnd) return 0;
    return SendMessage(message.Wnd, message.Message, message.WParam, message.LParam);
}

void ClearMessageQueue() { State().queue.clear(); }

// ---- focus, capture, keyboard and mouse

HWND GetFocus() { return State().focus; }

HWND SetFocus(HWND window) {
    auto& state = State();
    // An unknown window leaves the focus alone and returns null.
    if (window && !Find(window)) return nullptr;
    HWND previous = state.focus;
    if (previous == window) return previous;
    // The focus changes before WM_KILLFOCUS is sent, so the losing window already sees the new
    // focus.
    state.focus = window;
    if (previous) SendMessage(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    // The window that lost the focus may have moved it on already.
    if (window && state.focus == window) SendMessage(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return previous;
}

HWND GetCapture() { return State().capture; }

HWND SetCapture(HWND window) {
    auto& state = State();
    // An unknown window leaves the capture alone and returns the current capture.
    if (window && !Find(window)) return state.capture;
    HWND previous = state.capture;
    state.capture = window;
    if (previous && previous != window)
        SendMessage(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
    return previous;
}

bool ReleaseCapture() {
    SetCapture(nullptr);
    return true;
}

std::int16_t GetKeyState(int key) {
    if (key < 0 || key > 255) return 0;
    std::uint8_t k = State().keys[static_cast<std::size_t>(key)];
    // When a key is down the high bit is set, so the 16-bit result is negative. Bit 0 carries the
    // toggle: down and toggled gives 0x8001.
    return static_cast<std::int16_t>(((k & 0x80) ? 0x8000 : 0) | (k & 1));
}

void SetKeyState(int key, bool down) {
    if (key < 0 || key > 255) return;
    auto& k = State().keys[static_cast<std::size_t>(key)];
    bool wasDown = (k & 0x80) != 0;
    // Only a transition from up to down flips the toggle, so repeated downs do not.
    if (down && !wasDown) k ^= 1;  // each press flips the toggle
    k = static_cast<std::uint8_t>((k & 1) | (down ? 0x80 : 0));
}

void ResetKeyboardState() { State().keys.fill(0); }

TPoint GetCursorPos() { return State().cursor; }

void SetCursorPos(TPoint screenPoint) { State().cursor = screenPoint; }

// ---- timers

std::uintptr_t SetTimer(HWND window, std::uintptr_t id, UINT interval) {
    auto& state = State();
    // Returns 0 for an unknown window. Otherwise it returns id, and resetting an existing timer
    // restarts its count from the current clock.
    if (!Find(window)) return 0;
    for (TimerRecord& t : state.timers)
        if (t.window == window && t.id == id) {
            t.interval = interval;
            t.due = state.clock + interval;
            return id;
        }
    state.timers.push_back({window, id, interval, state.clock + interval});
    return id;
}

bool KillTimer(HWND window, std::uintptr_t id) {
    auto& state = State();
    auto before = state.timers.size();
    std::erase_if(state.timers, [&](const TimerRecord& t) { return t.window == window && t.id == id; });
    // WM_TIMER messages already queued for this timer are dropped too. The result says whether a
    // timer was set.
    std::erase_if(state.queue, [&](const TMsg& m) { return m.Wnd == window && m.Message == WM_TIMER && m.WParam == id; });
    return state.timers.size() != before;
}

bool IsTimerSet(HWND window, std::uintptr_t id) {
    for (const TimerRecord& t : State().timers)
        if (t.window == window && t.id == id) return true;
    return false;
}

void AdvanceTimerClock(UINT milliseconds) {
    auto& state = State();
    state.clock += milliseconds;
    for (TimerRecord& t : state.timers) {
        if (t.due > state.clock) continue;
        // Missed firings collapse into a single queued WM_TIMER.
        if (!TimerPending(t.window, t.id)) state.queue.push_back({t.window, WM_TIMER, t.id, 0});
        std::uint64_t interval = std::max<std::uint64_t>(t.interval, 1);
        // Moves due past the clock in whole intervals; an interval of 0 counts as 1. Example:
        // interval 100, due 100, clock advanced to 350: one WM_TIMER is queued and due becomes 100
        // + (250 / 100 + 1) * 100 = 400.
        t.due += ((state.clock - t.due) / interval + 1) * interval;
    }
}

std::uint64_t TimerClock() { return State().clock; }

// ---- painting: the window system's names for the painting's bookkeeping

void InvalidateRect(HWND window, const TRect* rect, bool erase) {
    if (Find(window)) InvalidateWindowArea(window, rect, erase);
}

void ValidateRect(HWND window, const TRect* rect) {
    if (Find(window)) ValidateWindowArea(window, rect);
}

bool GetUpdateRect(HWND window, TRect& bounds) {
    bounds = {};
    return Find(window) && GetUpdateBounds(window, bounds);
}

void UpdateWindow(HWND window) {
    TRect bounds;
    // WM_PAINT is sent only when the window is shown and has an area waiting to be painted.
    if (IsWindowVisible(window) && GetUpdateRect(window, bounds)) SendMessage(window, WM_PAINT, 0, 0);
}

}  // namespace wcl
