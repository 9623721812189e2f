// The X11 backend's keyboard: key presses of the program's windows become
// key messages with the virtual key their layout's symbols stand for, and
// carry the text the layout typed (Shift, AltGr and Caps Lock levels, the
// active group), the input method's and the compose sequences' included, as
// the input method of the user's environment gives it. Without an input
// method the key's own symbol gives the text and dead keys type nothing.
// Xlib's headers stay in the source: their macros collide with names of the
// layer.
#pragma once

#include <memory>

struct _XDisplay;
union _XEvent;

class TX11Keyboard {
public:
    explicit TX11Keyboard(_XDisplay* Display);
    ~TX11Keyboard();
    TX11Keyboard(const TX11Keyboard&) = delete;
    TX11Keyboard& operator=(const TX11Keyboard&) = delete;

    // Whether an input method was opened (else keys go the plain way).
    bool HasInputMethod() const;
    // A window of the program came: its input context. Returns the events
    // the input method needs on the window besides the backend's own.
    long WindowCreated(unsigned long Window);
    void WindowDestroyed(unsigned long Window);
    // Every event of the display passes here first: true when the input
    // method took it (a dead key, a key of a compose sequence, the method's
    // own traffic), and the backend then leaves it alone.
    bool Filter(_XEvent& Event);
    // A key press or release of one of the program's windows.
    void Key(_XEvent& Event);
    // The display's keyboard mapping changed (another layout chosen).
    void MappingChanged(_XEvent& Event);
    // Lets go of the input method before the display connection closes.
    void Close();

private:
    struct TState;
    std::unique_ptr<TState> F;
};
