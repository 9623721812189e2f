// Windows and messages: window classes and procedures, creation and
// destruction with their message order, the GUI thread's queue (posted and
// sent messages, input, WM_PAINT and WM_TIMER synthesised in that order of
// priority), thread hooks, timers on the replaceable tick clock, focus,
// capture and activation, invalid regions and painting, scrolling, carets
// and cursors. One GUI thread (the run-time layer's main thread) owns every
// window; PostMessage and PostThreadMessage may be called from any thread,
// SendMessage from another thread runs the call on the GUI thread and waits.
#pragma once

#include "platform/rtl/Types.h"
#include "platform/win/WindowDefs.h"

// ---------------------------------------------------------------- classes
ATOM RegisterClassA(const WNDCLASSA* Class);
// The unsuffixed names are inline functions rather than macros, so they follow scope and overload
// rules, and a class member spelled the same is not rewritten by the preprocessor. Being inline,
// they can be included in many source files without clashing at link time.
inline ATOM RegisterClass(const WNDCLASSA* Class) {
    return RegisterClassA(Class);
}
BOOL UnregisterClassA(LPCSTR ClassName, HINSTANCE Instance);
BOOL GetClassInfoA(HINSTANCE Instance, LPCSTR ClassName, WNDCLASSA* Class);
int GetClassNameA(HWND Wnd, LPSTR Buffer, int MaxCount);
LONG_PTR GetClassLongPtr(HWND Wnd, int Index);
LONG_PTR SetClassLongPtr(HWND Wnd, int Index, LONG_PTR Value);

// ----------------------------------------------------------------- windows
HWND CreateWindowExA(DWORD ExStyle, LPCSTR ClassName, LPCSTR WindowName, DWORD Style, int X, int Y, int Width,
                     int Height, HWND Parent, HMENU Menu, HINSTANCE Instance, LPVOID Param);
inline HWND CreateWindowEx(DWORD ExStyle, LPCSTR ClassName, LPCSTR WindowName, DWORD Style, int X, int Y,
                           int Width, int Height, HWND Parent, HMENU Menu, HINSTANCE Instance, LPVOID Param) {
    return CreateWindowExA(ExStyle, ClassName, WindowName, Style, X, Y, Width, Height, Parent, Menu, Instance,
                           Param);
}
// The default WM_CLOSE handler calls this, so a window that wants to refuse closing has to answer
// WM_CLOSE itself and not pass it on.
BOOL DestroyWindow(HWND Wnd);
// Worth asking again after any call that runs a window procedure, since the procedure may have
// destroyed the window. The move/size loop does so before it applies a dragged rectangle.
BOOL IsWindow(HWND Wnd);
// Returns 0 for a handle that is not found and for a message without a case of its own, so 0 alone
// does not tell whether anything was done.
LRESULT DefWindowProcA(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
inline LRESULT DefWindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    return DefWindowProcA(Wnd, Msg, WParam, LParam);
}
// Lets a procedure installed through GWL_WNDPROC pass on the messages it does not handle to the
// one it replaced.
LRESULT CallWindowProcA(WNDPROC Proc, HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
inline LRESULT CallWindowProc(WNDPROC Proc, HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    return CallWindowProcA(Proc, Wnd, Msg, WParam, LParam);
}
// Window longs are pointer-sized here, so that GWL_WNDPROC holds a procedure.
LONG_PTR GetWindowLongPtr(HWND Wnd, int Index);
LONG_PTR SetWindowLongPtr(HWND Wnd, int Index, LONG_PTR Value);
// Same width as the Ptr form: keep the result in a LONG_PTR, because a 32-bit variable would cut
// off a procedure's address in a 64-bit build.
inline LONG_PTR GetWindowLong(HWND Wnd, int Index) {
    return GetWindowLongPtr(Wnd, Index);
}
inline LONG_PTR SetWindowLong(HWND Wnd, int Index, LONG_PTR Value) {
    return SetWindowLongPtr(Wnd, Index, Value);
}
inline LONG_PTR GetWindowLongA(HWND Wnd, int Index) {
    return GetWindowLongPtr(Wnd, Index);
}
inline LONG_PTR SetWindowLongA(HWND Wnd, int Index, LONG_PTR Value) {
    return SetWindowLongPtr(Wnd, Index, Value);
}
int GetDlgCtrlID(HWND Wnd);

HWND SetParent(HWND Wnd, HWND NewParent);
HWND GetParent(HWND Wnd);
HWND GetAncestor(HWND Wnd, UINT Flags);
BOOL IsChild(HWND Parent, HWND Wnd);
HWND GetWindow(HWND Wnd, UINT Cmd);
HWND GetTopWindow(HWND Wnd);
HWND GetDesktopWindow();
BOOL EnumChildWindows(HWND Parent, WNDENUMPROC Proc, LPARAM Param);
BOOL EnumThreadWindows(DWORD ThreadId, WNDENUMPROC Proc, LPARAM Param);
BOOL EnumWindows(WNDENUMPROC Proc, LPARAM Param);

// A child's X and Y are relative to its parent's client area, a top-level window's to the screen.
// The default WM_WINDOWPOSCHANGED handler reads SWP_NOMOVE and SWP_NOSIZE from the flags to decide
// whether WM_MOVE and WM_SIZE follow.
BOOL SetWindowPos(HWND Wnd, HWND InsertAfter, int X, int Y, int Width, int Height, UINT Flags);
BOOL MoveWindow(HWND Wnd, int X, int Y, int Width, int Height, BOOL Repaint);
HDWP BeginDeferWindowPos(int Count);
// Continue with the returned handle, not with Info, in the next call and in EndDeferWindowPos.
HDWP DeferWindowPos(HDWP Info, HWND Wnd, HWND InsertAfter, int X, int Y, int Width, int Height, UINT Flags);
BOOL EndDeferWindowPos(HDWP Info);
BOOL BringWindowToTop(HWND Wnd);
BOOL ShowWindow(HWND Wnd, int Cmd);
BOOL IsWindowVisible(HWND Wnd);
BOOL IsWindowEnabled(HWND Wnd);
BOOL EnableWindow(HWND Wnd, BOOL Enable);
BOOL IsIconic(HWND Wnd);
BOOL IsZoomed(HWND Wnd);
// Gives screen coordinates for a child too, so they must go through ScreenToClient of the parent
// before they are handed back to SetWindowPos.
BOOL GetWindowRect(HWND Wnd, LPRECT R);
BOOL GetClientRect(HWND Wnd, LPRECT R);
BOOL AdjustWindowRectEx(LPRECT R, DWORD Style, BOOL Menu, DWORD ExStyle);
BOOL GetWindowPlacement(HWND Wnd, WINDOWPLACEMENT* Placement);
BOOL SetWindowPlacement(HWND Wnd, const WINDOWPLACEMENT* Placement);
BOOL ClientToScreen(HWND Wnd, LPPOINT P);
BOOL ScreenToClient(HWND Wnd, LPPOINT P);
int MapWindowPoints(HWND From, HWND To, LPPOINT Points, UINT Count);
HWND WindowFromPoint(TPoint P);
HWND ChildWindowFromPoint(HWND Parent, TPoint P);
int SetWindowRgn(HWND Wnd, HRGN Rgn, BOOL Redraw);
int GetWindowRgn(HWND Wnd, HRGN Rgn);
int GetWindowTextA(HWND Wnd, LPSTR Buffer, int MaxCount);
int GetWindowTextLengthA(HWND Wnd);
BOOL SetWindowTextA(HWND Wnd, LPCSTR Text);

HWND GetActiveWindow();
HWND SetActiveWindow(HWND Wnd);
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND Wnd);
HWND GetFocus();
HWND SetFocus(HWND Wnd);
// The move/size loop runs only while this returns its window, so taking the capture elsewhere ends
// a drag.
HWND GetCapture();
HWND SetCapture(HWND Wnd);
BOOL ReleaseCapture();

// ---------------------------------------------------------------- messages
LRESULT SendMessageA(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
// The window procedure has run by the time this returns, and may have changed or destroyed
// windows. Look up again whatever was found by handle before the call.
inline LRESULT SendMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    return SendMessageA(Wnd, Msg, WParam, LParam);
}
BOOL SendNotifyMessageA(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
inline BOOL SendNotifyMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    return SendNotifyMessageA(Wnd, Msg, WParam, LParam);
}
BOOL PostMessageA(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
inline BOOL PostMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
    return PostMessageA(Wnd, Msg, WParam, LParam);
}
BOOL PostThreadMessageA(DWORD ThreadId, UINT Msg, WPARAM WParam, LPARAM LParam);
void PostQuitMessage(int ExitCode);
BOOL PeekMessageA(LPMSG Msg, HWND Wnd, UINT FilterMin, UINT FilterMax, UINT RemoveMsg);
inline BOOL PeekMessage(LPMSG Msg, HWND Wnd, UINT FilterMin, UINT FilterMax, UINT RemoveMsg) {
    return PeekMessageA(Msg, Wnd, FilterMin, FilterMax, RemoveMsg);
}
// TRUE for a message, FALSE for WM_QUIT, -1 for an invalid window filter.
BOOL GetMessageA(LPMSG Msg, HWND Wnd, UINT FilterMin, UINT FilterMax);
// A null window with both filters 0 takes any message of the thread. Since -1 counts as true in a
// loop condition, a caller that filters by window has to test for it separately.
inline BOOL GetMessage(LPMSG Msg, HWND Wnd, UINT FilterMin, UINT FilterMax) {
    return GetMessageA(Msg, Wnd, FilterMin, FilterMax);
}
BOOL WaitMessage();
// Call it before DispatchMessage, as the move/size loop does: character messages are made from the
// key messages passed through here.
BOOL TranslateMessage(const MSG* Msg);
LRESULT DispatchMessageA(const MSG* Msg);
inline LRESULT DispatchMessage(const MSG* Msg) {
    return DispatchMessageA(Msg);
}
UINT RegisterWindowMessageA(LPCSTR Name);
inline UINT RegisterWindowMessage(LPCSTR Name) {
    return RegisterWindowMessageA(Name);
}
DWORD GetMessageTime();
// The pointer position belonging to the last message taken from the queue, not the present one; x
// is in the low word and y in the high word. Unpack it with GET_X_LPARAM and GET_Y_LPARAM, which
// keep the sign: read as an unsigned word, -5 would become 65531.
DWORD GetMessagePos();
DWORD GetQueueStatus(UINT Flags);
BOOL InSendMessage();

// ------------------------------------------------------------------ hooks
HHOOK SetWindowsHookExA(int IdHook, HOOKPROC Proc, HINSTANCE Module, DWORD ThreadId);
inline HHOOK SetWindowsHookEx(int IdHook, HOOKPROC Proc, HINSTANCE Module, DWORD ThreadId) {
    return SetWindowsHookExA(IdHook, Proc, Module, ThreadId);
}
// A hook procedure passes the call on through this, otherwise the hooks installed before it do not
// see the event.
LRESULT CallNextHookEx(HHOOK Hook, int Code, WPARAM WParam, LPARAM LParam);
BOOL UnhookWindowsHookEx(HHOOK Hook);

// ----------------------------------------------------------------- timers
UINT_PTR SetTimer(HWND Wnd, UINT_PTR IdEvent, UINT Elapse, TIMERPROC Proc);
BOOL KillTimer(HWND Wnd, UINT_PTR IdEvent);

// --------------------------------------------------------------- painting
HDC BeginPaint(HWND Wnd, PAINTSTRUCT* Paint);
BOOL EndPaint(HWND Wnd, const PAINTSTRUCT* Paint);
HDC GetDC(HWND Wnd);
// The origin is the corner of the whole window, frame included, which is why the frame painter can
// start its rectangle at 0,0.
HDC GetWindowDC(HWND Wnd);
int ReleaseDC(HWND Wnd, HDC DC);
BOOL InvalidateRect(HWND Wnd, LPCRECT R, BOOL Erase);
BOOL InvalidateRgn(HWND Wnd, HRGN Rgn, BOOL Erase);
BOOL ValidateRect(HWND Wnd, LPCRECT R);
BOOL ValidateRgn(HWND Wnd, HRGN Rgn);
BOOL GetUpdateRect(HWND Wnd, LPRECT R, BOOL Erase);
int GetUpdateRgn(HWND Wnd, HRGN Rgn, BOOL Erase);
BOOL UpdateWindow(HWND Wnd);
BOOL RedrawWindow(HWND Wnd, LPCRECT R, HRGN Rgn, UINT Flags);
BOOL ScrollWindow(HWND Wnd, int DX, int DY, LPCRECT Scroll, LPCRECT Clip);
int ScrollWindowEx(HWND Wnd, int DX, int DY, LPCRECT Scroll, LPCRECT Clip, HRGN Update, LPRECT UpdateRect,
                   UINT Flags);
BOOL LockWindowUpdate(HWND Wnd);

// --------------------------------------------------------- scroll state
int SetScrollInfo(HWND Wnd, int Bar, const SCROLLINFO* Info, BOOL Redraw);
BOOL GetScrollInfo(HWND Wnd, int Bar, SCROLLINFO* Info);
int SetScrollPos(HWND Wnd, int Bar, int Pos, BOOL Redraw);
int GetScrollPos(HWND Wnd, int Bar);
BOOL SetScrollRange(HWND Wnd, int Bar, int Min, int Max, BOOL Redraw);
BOOL ShowScrollBar(HWND Wnd, int Bar, BOOL Show);
BOOL GetScrollBarInfo(HWND Wnd, LONG IdObject, SCROLLBARINFO* Info);

// ------------------------------------------------------------------ input
SHORT GetKeyState(int VirtKey);
SHORT GetAsyncKeyState(int VirtKey);
BOOL GetKeyboardState(BYTE* State);
BOOL SetKeyboardState(const BYTE* State);
BOOL TrackMouseEvent(TRACKMOUSEEVENT* Track);
BOOL GetCursorPos(LPPOINT P);
BOOL SetCursorPos(int X, int Y);
HCURSOR SetCursor(HCURSOR Cursor);
HCURSOR GetCursor();
// Name is already a cursor handle, not a string: the default procedure hands IDC_ARROW straight to
// SetCursor.
HCURSOR LoadCursorA(HINSTANCE Instance, HCURSOR Name);
inline HCURSOR LoadCursor(HINSTANCE Instance, HCURSOR Name) {
    return LoadCursorA(Instance, Name);
}
int ShowCursor(BOOL Show);
// The bitmap is ignored. A width of 0 becomes 1 and a height of 0 becomes 16. The new caret
// replaces the old one, which is first taken off the surface, and starts at 0,0 with a hide count
// of 1, so it needs one ShowCaret to appear.
BOOL CreateCaret(HWND Wnd, HBITMAP Bitmap, int Width, int Height);
// Returns TRUE even when there is no caret.
BOOL DestroyCaret();
// A null Wnd stands for the caret's own window; another window, or no caret at all, gives FALSE.
// Each call undoes one HideCaret and the count stops at 0, so extra calls are not saved up against
// later hides.
BOOL ShowCaret(HWND Wnd);
// Calls nest: after CreateCaret (count 1) and one HideCaret (count 2), two ShowCaret calls are
// needed before the caret is drawn.
BOOL HideCaret(HWND Wnd);
// The caret is drawn by inverting pixels, so it is inverted back at the old place before the new
// position is stored; in the other order the old mark would stay on the surface.
BOOL SetCaretPos(int X, int Y);
// Fails only for a null P; without a caret it still returns TRUE and copies the stored position.
BOOL GetCaretPos(LPPOINT P);
// The caret is drawn steady (it does not blink); the blink time is reported.
UINT GetCaretBlinkTime();

// Hidden windows with a procedure of the caller's (the notification window
// of a component): top-level, never shown, so that broadcasts reach them.
HWND AllocateHWnd(WNDPROC Proc);
void DeallocateHWnd(HWND Wnd);
