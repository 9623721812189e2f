#include "platform/win/X11Keyboard.h"

#include "platform/rtl/Unicode.h"
#include "platform/win/Input.h"
#include "platform/win/KeyText.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <clocale>
#include <cstring>
#include <langinfo.h>
#include <map>
#include <string>

namespace {

WideString WideOf(char32_t C) {
    if (C < 0x10000) return WideString(1, static_cast<WideChar>(C));
    C -= 0x10000;
    return {static_cast<WideChar>(0xD800 + (C >> 10)), static_cast<WideChar>(0xDC00 + (C & 0x3FF))};
}

bool IsLatinLetter(KeySym K) {
    return (K >= XK_a && K <= XK_z) || (K >= XK_A && K <= XK_Z);
}

// The input method's styles include the one that needs no drawing by the
// program: no pre-edit, no status.
bool OffersPlainStyle(XIM Method) {
    XIMStyles* Styles = nullptr;
    if (XGetIMValues(Method, XNQueryInputStyle, &Styles, nullptr) != nullptr || !Styles) return false;
    bool Found = false;
    for (unsigned short I = 0; I < Styles->count_styles; ++I)
        if (Styles->supported_styles[I] == (XIMPreeditNothing | XIMStatusNothing)) Found = true;
    XFree(Styles);
    return Found;
}

} // namespace

struct TX11Keyboard::TState {
    Display* D = nullptr;
    XIM Method = nullptr;
    std::map<Window, XIC> Contexts;
    XIC Focused = nullptr;
    // Without an input method.
    XComposeStatus Compose{};
    // The virtual key each key held down went out as: its release goes out
    // as the same key, whatever the layout is by then.
    std::map<unsigned, WORD> Pressed;
    // The virtual key of the last press the input method took: the text it
    // makes of a sequence comes back as a press of key code 0 and goes out
    // as a stroke of this key.
    WORD FilteredVk = 0;
    // Each key code's place on the keyboard ("AC01"), as the server names
    // it.
    std::map<unsigned, std::string> Places;

    void ReadPlaces() {
        Places.clear();
        XkbDescPtr Keyboard = XkbGetMap(D, 0, XkbUseCoreKbd);
        if (!Keyboard) return;
        if (XkbGetNames(D, XkbKeyNamesMask, Keyboard) == Success && Keyboard->names && Keyboard->names->keys)
            for (unsigned Code = Keyboard->min_key_code; Code <= Keyboard->max_key_code; ++Code) {
                const char* Name = Keyboard->names->keys[Code].name;
                Places[Code] = std::string(Name, strnlen(Name, XkbKeyNameLength));
            }
        XkbFreeKeyboard(Keyboard, 0, True);
    }
    WORD PlaceVk(unsigned Code) const {
        auto It = Places.find(Code);
        return It == Places.end() ? 0 : KeyPositionVk(It->second.c_str());
    }

    XIC ContextOf(Window W) const {
        auto It = Contexts.find(W);
        return It == Contexts.end() ? nullptr : It->second;
    }
    void FocusOn(XIC Context) {
        if (Focused == Context) return;
        if (Focused) XUnsetICFocus(Focused);
        Focused = Context;
        if (Focused) XSetICFocus(Focused);
    }
    KeySym SymAt(unsigned Code, int Group, int Level) const {
        return XkbKeycodeToKeysym(D, static_cast<KeyCode>(Code), Group, Level);
    }
    // The virtual key of a key from its layout's symbols in the event's
    // group.
    WORD VkOf(XKeyEvent& K, bool Types) const {
        const int Group = static_cast<int>(XkbGroupForCoreState(K.state));
        KeySym Level0 = SymAt(K.keycode, Group, 0), Level1 = SymAt(K.keycode, Group, 1);
        if (Level0 == NoSymbol) {
            // A group the key lacks wraps to the first; a server without the
            // keyboard extension answers through the core mapping.
            Level0 = SymAt(K.keycode, 0, 0);
            Level1 = SymAt(K.keycode, 0, 1);
            if (Level0 == NoSymbol) {
                Level0 = XLookupKeysym(&K, 0);
                Level1 = XLookupKeysym(&K, 1);
            }
        }
        KeySym Latin = NoSymbol;
        for (int G = 0; G < XkbNumKbdGroups && Latin == NoSymbol; ++G)
            if (IsLatinLetter(SymAt(K.keycode, G, 0))) Latin = SymAt(K.keycode, G, 0);
        unsigned Consumed = 0;
        KeySym Resolved = NoSymbol;
        if (!XkbLookupKeySym(D, static_cast<KeyCode>(K.keycode), K.state, &Consumed, &Resolved))
            Resolved = NoSymbol;
        return KeyVirtualKey(Level0, Level1, Latin, Resolved, PlaceVk(K.keycode), Types);
    }
};

TX11Keyboard::TX11Keyboard(Display* D) : F(std::make_unique<TState>()) {
    F->D = D;
    // Key releases only when a key is let go, not between the repeats of a
    // key held down: the repeats arrive as presses of a key already down.
    XkbSetDetectableAutoRepeat(D, True, nullptr);
    F->ReadPlaces();
    // Input methods and compose sequences follow the character type of the
    // locale the method is opened in: the user's where it is a UTF-8 one
    // Xlib supports (their compose sequences), else C.UTF-8, whose
    // sequences reach every character. The program's own locale stays as it
    // was; the method keeps the one it was opened in.
    const char* Now = std::setlocale(LC_CTYPE, nullptr);
    const std::string Saved = Now ? Now : "C";
    const char* User = std::setlocale(LC_CTYPE, "");
    if (!User || !XSupportsLocale() || std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
        if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, User ? "" : "C");
    if (XSupportsLocale()) {
        // The method the environment names (XMODIFIERS); failing that,
        // Xlib's own, which does the compose sequences.
        if (XSetLocaleModifiers("")) F->Method = XOpenIM(D, nullptr, nullptr, nullptr);
        if (!F->Method && XSetLocaleModifiers("@im=none")) F->Method = XOpenIM(D, nullptr, nullptr, nullptr);
        if (F->Method && !OffersPlainStyle(F->Method)) {
            XCloseIM(F->Method);
            F->Method = nullptr;
        }
    }
    std::setlocale(LC_CTYPE, Saved.c_str());
}

TX11Keyboard::~TX11Keyboard() {
    Close();
}

void TX11Keyboard::Close() {
    for (auto& [W, Context] : F->Contexts)
        XDestroyIC(Context);
    F->Contexts.clear();
    F->Focused = nullptr;
    if (F->Method) XCloseIM(F->Method);
    F->Method = nullptr;
}

bool TX11Keyboard::HasInputMethod() const {
    return F->Method != nullptr;
}

long TX11Keyboard::WindowCreated(unsigned long W) {
    if (!F->Method) return 0;
    XIC Context = XCreateIC(F->Method, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, W,
                            XNFocusWindow, W, nullptr);
    if (!Context) return 0;
    F->Contexts[W] = Context;
    long Mask = 0;
    if (XGetICValues(Context, XNFilterEvents, &Mask, nullptr) != nullptr) Mask = 0;
    return Mask;
}

void TX11Keyboard::WindowDestroyed(unsigned long W) {
    auto It = F->Contexts.find(W);
    if (It == F->Contexts.end()) return;
    if (F->Focused == It->second) F->Focused = nullptr;
    XDestroyIC(It->second);
    F->Contexts.erase(It);
}

bool TX11Keyboard::Filter(XEvent& E) {
    if (!F->Method) return false;
    switch (E.type) {
    case KeyPress:
    case KeyRelease:
        // Keys reach the context of the window they were typed into, even
        // when its focus change has not been seen yet.
        if (XIC Context = F->ContextOf(E.xkey.window)) F->FocusOn(Context);
        break;
    case FocusIn:
        if (XIC Context = F->ContextOf(E.xfocus.window)) F->FocusOn(Context);
        break;
    case FocusOut:
        if (E.xfocus.mode == NotifyNormal && F->Focused && F->ContextOf(E.xfocus.window) == F->Focused)
            F->FocusOn(nullptr);
        break;
    default:
        break;
    }
    // Taken before the method sees it: the method may rewrite the event it
    // takes.
    const WORD Vk = E.type == KeyPress && E.xkey.keycode != 0 ? F->VkOf(E.xkey, true) : 0;
    if (!XFilterEvent(&E, None)) return false;
    if (Vk) F->FilteredVk = Vk;
    return true;
}

void TX11Keyboard::Key(XEvent& E) {
    XKeyEvent& K = E.xkey;
    if (E.type == KeyRelease) {
        auto It = F->Pressed.find(K.keycode);
        if (It == F->Pressed.end()) return;
        const WORD Vk = It->second;
        F->Pressed.erase(It);
        InjectKey(Vk, false);
        return;
    }
    WideString Text;
    KeySym Sym = NoSymbol;
    if (XIC Context = F->ContextOf(K.window)) {
        char Buffer[64];
        Status Got = 0;
        int Length = Xutf8LookupString(Context, &K, Buffer, sizeof Buffer, &Sym, &Got);
        if (Got == XBufferOverflow) {
            std::string Long(static_cast<std::size_t>(Length), '\0');
            Length = Xutf8LookupString(Context, &K, Long.data(), Length, &Sym, &Got);
            if (Got == XLookupChars || Got == XLookupBoth) Text = Utf8ToWide(Long.data(), Long.size());
        } else if (Got == XLookupChars || Got == XLookupBoth) {
            Text = Utf8ToWide(Buffer, static_cast<std::size_t>(Length));
        }
    } else {
        char Buffer[32];
        XLookupString(&K, Buffer, sizeof Buffer, &Sym, &F->Compose);
        if (char32_t C = KeySymToChar(Sym)) Text = WideOf(C);
    }
    if (K.keycode == 0) {
        // What the input method made of a sequence (or committed of its
        // own): a stroke of the key that ended it.
        const WORD Vk =
            F->FilteredVk ? F->FilteredVk : KeyVirtualKey(NoSymbol, NoSymbol, NoSymbol, Sym, 0, true);
        F->FilteredVk = 0;
        if (Text.empty()) return;
        InjectKeyWithText(Vk, Text);
        InjectKey(Vk, false);
        return;
    }
    const WORD Vk = F->VkOf(K, !Text.empty());
    if (!Vk) return;
    F->Pressed[K.keycode] = Vk;
    InjectKeyWithText(Vk, Text);
}

void TX11Keyboard::MappingChanged(XEvent& E) {
    if (E.type != MappingNotify) return;
    XRefreshKeyboardMapping(&E.xmapping);
    if (E.xmapping.request == MappingKeyboard) F->ReadPlaces();
}
