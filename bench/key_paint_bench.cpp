// Typing on a real display (run it under xvfb-run; it skips without
// DISPLAY), the framework's edit on a form of the main window's size beside
// a minimal X client with the same input path (an input context of the
// display's input method, Xutf8LookupString) that draws its line with cairo
// and sends it with XPutImage. Each runs in a child of its own; a second
// thread there types through XTest on a connection of its own and watches
// what the window sends to the display. Per key typed alone: the time from
// the key to the first and to the last pixels sent, and the pixels sent;
// then 80 keys typed at once, and the time to the last pixels sent, per key.
// Beside the time to the pixels, the time to the key's character handled
// (key_us; ahead_typed_us_per_key for the 80).
// The program's main window carries the same edit in two more rows: one
// that takes the keys, and one that is full and refuses them (its rows tell
// only the times to the characters handled: nothing is painted).
// Figures are medians; the clock is the monotonic one of both threads.
#include "core/MainForm.h"
#include "core/Program.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Backend.h"
#include "platform/win/Windows.h"

#include "ChildFigures.h"

#include <benchmark/benchmark.h>

#include <cairo.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// Xlib's screen record would clash with the framework's Screen object.
#define Screen XlibScreen
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef Screen

namespace {

long long NowNs() {
    timespec T{};
    clock_gettime(CLOCK_MONOTONIC, &T);
    return static_cast<long long>(T.tv_sec) * 1000000000LL + T.tv_nsec;
}

// What the window under test reports, from its own thread.
struct TWatch {
    std::atomic<long long> FirstPaint{0}, LastPaint{0}, Pixels{0}, LastChar{0};
    std::atomic<int> Chars{0};
    std::atomic<unsigned long> Window{0};
    std::atomic<bool> Stop{false};
    void Painted(long long Area) {
        const long long Now = NowNs();
        long long Unset = 0;
        FirstPaint.compare_exchange_strong(Unset, Now);
        LastPaint.store(Now);
        Pixels.fetch_add(Area);
    }
    void Typed(int N) {
        LastChar.store(NowNs());
        Chars.fetch_add(N);
    }
    void Mark() {
        LastChar.store(0);
        FirstPaint.store(0);
        LastPaint.store(0);
        Pixels.store(0);
    }
};

struct TFigures {
    double FirstPaintUs = 0, LastPaintUs = 0, PixelsPerKey = 0, AheadUsPerKey = 0, LineArea = 0;
    double KeyUs = 0, AheadTypedUsPerKey = 0;
    bool Paints = true;
    int Keys = 0;
    bool Ok = false;
};

double Median(std::vector<double> V) {
    if (V.empty()) return 0;
    std::nth_element(V.begin(), V.begin() + static_cast<std::ptrdiff_t>(V.size() / 2), V.end());
    return V[V.size() / 2];
}

// Waits until Done or the budget is spent.
bool WaitFor(const std::function<bool()>& Done, int BudgetMs = 5000) {
    for (int Waited = 0; !Done(); Waited += 1) {
        if (Waited >= BudgetMs) return false;
        usleep(1000);
    }
    return true;
}

// No pixels sent for Quiet ms.
void Settle(TWatch& W, int QuietMs) {
    for (;;) {
        const long long Last = W.LastPaint.load();
        usleep(static_cast<useconds_t>(QuietMs) * 1000);
        if (W.LastPaint.load() == Last) return;
    }
}

// The typist: a connection of its own, keys through XTest into the window.
TFigures Type(TWatch& W) {
    TFigures R;
    Display* D = XOpenDisplay(nullptr);
    if (!D) return R;
    int Event, Error, Major, Minor;
    if (!XTestQueryExtension(D, &Event, &Error, &Major, &Minor) ||
        !WaitFor([&] { return W.Window.load() != 0; })) {
        XCloseDisplay(D);
        return R;
    }
    const Window Target = W.Window.load();
    WaitFor([&] {
        XWindowAttributes A;
        return XGetWindowAttributes(D, Target, &A) && A.map_state == IsViewable;
    });
    XSetInputFocus(D, Target, RevertToParent, CurrentTime);
    XSync(D, False);
    Settle(W, 200);
    auto Stroke = [&](int I) {
        const KeyCode K = XKeysymToKeycode(D, static_cast<KeySym>(XK_a + I % 26));
        XTestFakeKeyEvent(D, K, True, CurrentTime);
        XTestFakeKeyEvent(D, K, False, CurrentTime);
    };
    std::vector<double> First, Last, Pixels, Handled;
    constexpr int Alone = 40, Ahead = 80;
    for (int I = 0; I < Alone; ++I) {
        Settle(W, 30);
        W.Mark();
        const int Before = W.Chars.load();
        const long long T0 = NowNs();
        Stroke(I);
        XSync(D, False);
        if (!WaitFor([&] { return W.Chars.load() > Before; })) break;
        Settle(W, 30);
        Handled.push_back(double(W.LastChar.load() - T0) / 1000.0);
        First.push_back(double(W.FirstPaint.load() - T0) / 1000.0);
        Last.push_back(double(W.LastPaint.load() - T0) / 1000.0);
        Pixels.push_back(double(W.Pixels.load()));
    }
    Settle(W, 50);
    W.Mark();
    const int Before = W.Chars.load();
    const long long T0 = NowNs();
    for (int I = 0; I < Ahead; ++I)
        Stroke(I);
    XSync(D, False);
    const bool AllCame = WaitFor([&] { return W.Chars.load() >= Before + Ahead; }, 20000);
    Settle(W, 100);
    R.AheadUsPerKey = double(W.LastPaint.load() - T0) / 1000.0 / Ahead;
    R.AheadTypedUsPerKey = double(W.LastChar.load() - T0) / 1000.0 / Ahead;
    R.KeyUs = Median(Handled);
    R.FirstPaintUs = Median(First);
    R.LastPaintUs = Median(Last);
    R.PixelsPerKey = Median(Pixels);
    R.Keys = static_cast<int>(First.size());
    R.Ok = AllCame && R.Keys == Alone;
    XCloseDisplay(D);
    return R;
}

constexpr int FormWidth = 800, FormHeight = 600;
constexpr int LineLeft = 100, LineTop = 100, LineWidth = 300, LineHeight = 21;

// The minimal client: one window, its input context, one line of text.
TFigures RunMinimalClient() {
    TWatch W;
    TFigures R;
    std::setlocale(LC_ALL, "");
    XSetLocaleModifiers("");
    Display* D = XOpenDisplay(nullptr);
    if (!D) return R;
    const int S = DefaultScreen(D);
    XSetWindowAttributes A{};
    A.background_pixel = WhitePixel(D, S);
    A.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask;
    const Window X = XCreateWindow(D, RootWindow(D, S), 0, 0, FormWidth, FormHeight, 0, DefaultDepth(D, S),
                                   InputOutput, DefaultVisual(D, S), CWBackPixel | CWEventMask, &A);
    XIM Method = XOpenIM(D, nullptr, nullptr, nullptr);
    XIC Context = Method ? XCreateIC(Method, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, X,
                                     XNFocusWindow, X, nullptr)
                         : nullptr;
    if (Context) {
        long Extra = 0;
        XGetICValues(Context, XNFilterEvents, &Extra, nullptr);
        XSelectInput(D, X, A.event_mask | Extra);
        XSetICFocus(Context);
    }
    const GC Gc = XCreateGC(D, X, 0, nullptr);
    XMapRaised(D, X);
    XFlush(D);
    cairo_surface_t* Line = cairo_image_surface_create(CAIRO_FORMAT_RGB24, LineWidth, LineHeight);
    std::string Text;
    auto Draw = [&] {
        cairo_t* C = cairo_create(Line);
        cairo_set_source_rgb(C, 1, 1, 1);
        cairo_paint(C);
        cairo_set_source_rgb(C, 0, 0, 0);
        cairo_select_font_face(C, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(C, 13);
        // The line keeps its last characters in view, as an edit scrolls.
        const std::string Shown = Text.size() > 40 ? Text.substr(Text.size() - 40) : Text;
        cairo_move_to(C, 2, 15);
        cairo_show_text(C, Shown.c_str());
        double X0 = 0, Y0 = 0;
        cairo_get_current_point(C, &X0, &Y0);
        cairo_rectangle(C, X0, 3, 1, 16);
        cairo_fill(C);
        cairo_destroy(C);
        cairo_surface_flush(Line);
        XImage* Image = XCreateImage(D, DefaultVisual(D, S), static_cast<unsigned>(DefaultDepth(D, S)), ZPixmap, 0,
                                     reinterpret_cast<char*>(cairo_image_surface_get_data(Line)), LineWidth,
                                     LineHeight, 32, cairo_image_surface_get_stride(Line));
        XPutImage(D, X, Gc, Image, 0, 0, LineLeft, LineTop, LineWidth, LineHeight);
        Image->data = nullptr;
        XDestroyImage(Image);
        XFlush(D);
        W.Painted(static_cast<long long>(LineWidth) * LineHeight);
    };
    W.Window.store(X);
    std::thread Typist([&] {
        R = Type(W);
        W.Stop.store(true);
    });
    while (!W.Stop.load()) {
        if (!XPending(D)) {
            pollfd P{ConnectionNumber(D), POLLIN, 0};
            poll(&P, 1, 20);
            continue;
        }
        XEvent E;
        XNextEvent(D, &E);
        if (XFilterEvent(&E, None)) continue;
        if (E.type == Expose && E.xexpose.count == 0) Draw();
        if (E.type != KeyPress) continue;
        char Buffer[64];
        KeySym Sym = 0;
        int Got = 0;
        const int N = Context ? Xutf8LookupString(Context, &E.xkey, Buffer, sizeof Buffer, &Sym, &Got)
                              : XLookupString(&E.xkey, Buffer, sizeof Buffer, &Sym, nullptr);
        if (N <= 0) continue;
        Text.append(Buffer, static_cast<std::size_t>(N));
        Draw();
        W.Typed(N);
    }
    Typist.join();
    cairo_surface_destroy(Line);
    if (Context) XDestroyIC(Context);
    if (Method) XCloseIM(Method);
    XFreeGC(D, Gc);
    XCloseDisplay(D);
    R.LineArea = LineWidth * LineHeight;
    return R;
}

// The framework's edit on a form of the main window's size, run by the
// application's loop as the program runs it.
TFigures RunProgram() {
    TWatch W;
    TFigures R;
    if (!UseX11Backend(nullptr)) return R;
    InitApplication();
    auto* Form = new TForm(Application);
    Form->SetBorderStyle(bsNone);
    Form->SetBounds(0, 0, FormWidth, FormHeight);
    auto* Edit = new TEdit(Form);
    Edit->SetParent(Form);
    Edit->SetBounds(LineLeft, LineTop, LineWidth, LineHeight);
    // A few more controls, as a page of the program has them.
    for (int I = 0; I < 12; ++I) {
        auto* L = new TLabel(Form);
        L->SetParent(Form);
        L->SetBounds(20 + (I % 4) * 190, 200 + (I / 4) * 40, 150, 20);
        L->SetCaption("Label " + std::to_string(I));
    }
    Edit->OnChange = [&W](TObject*) { W.Typed(1); };
    Form->Show();
    Edit->SetFocus();
    SetPresentHook([&W](HWND, const TRect& Box) { W.Painted(static_cast<long long>(Box.Width()) * Box.Height()); });
    W.Window.store(GetNativeWindowHandle(Form->GetHandle()));
    std::thread Typist([&] {
        R = Type(W);
        W.Stop.store(true);
    });
    // The main window's 300 ms timer ticks meanwhile, as in the program; the
    // loop sees the typist done at the next tick.
    const UINT_PTR Tick = SetTimer(nullptr, 0, 300, nullptr);
    while (!W.Stop.load())
        Application->HandleMessage();
    Typist.join();
    KillTimer(nullptr, Tick);
    R.LineArea = static_cast<double>(Edit->GetClientWidth()) * Edit->GetClientHeight();
    SetPresentHook(nullptr);
    return R;
}

// The program's main window, started as the program starts it on the
// display, with the edit placed over its pages. Full: the edit holds as
// many characters as it may, so each key is refused (the key still comes
// through the form's shortcuts and the edit's own handling).
TFigures RunMainWindow(bool Full) {
    TWatch W;
    TFigures R;
    RunKeldro([&](TfrmMain* Form) {
        if (!IsX11Backend()) return;
        Form->Show();
        auto* Edit = new TEdit(Form);
        Edit->SetParent(Form);
        Edit->SetBounds(LineLeft, LineTop, LineWidth, LineHeight);
        Edit->BringToFront();
        if (Full) {
            Edit->SetMaxLength(1);
            Edit->SetText("x");
            Edit->OnKeyPress = [&W](TObject*, char&) { W.Typed(1); };
        } else {
            Edit->OnChange = [&W](TObject*) { W.Typed(1); };
        }
        Application->ProcessMessages();
        Edit->SetFocus();
        if (Full) Edit->SetSelStart(1);
        SetPresentHook(
            [&W](HWND, const TRect& Box) { W.Painted(static_cast<long long>(Box.Width()) * Box.Height()); });
        W.Window.store(GetNativeWindowHandle(Form->GetHandle()));
        std::thread Typist([&] {
            R = Type(W);
            W.Stop.store(true);
        });
        // The window's own timers tick meanwhile; the loop sees the typist
        // done at the next one.
        while (!W.Stop.load())
            Application->HandleMessage();
        Typist.join();
        R.Paints = !Full;
        R.LineArea = static_cast<double>(Edit->GetClientWidth()) * Edit->GetClientHeight();
        SetPresentHook(nullptr);
        // The window closes as its close box closes it, which ends the run.
        PostMessageA(Form->GetHandle(), WM_CLOSE, 0, 0);
    });
    return R;
}

TFigures RunMainWindowEdit() {
    return RunMainWindow(false);
}
TFigures RunMainWindowFullEdit() {
    return RunMainWindow(true);
}

void RunInChild(benchmark::State& State, TFigures (*Run)()) {
    if (!std::getenv("DISPLAY")) {
        State.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    for (auto _ : State) {
        TFigures R;
        const bool Got = FiguresFromChild(R, [Run](const auto& Send) { Send(Run()); });
        if (!Got || !R.Ok) {
            State.SkipWithError("the child did not type every key or report");
            return;
        }
        State.SetIterationTime((R.Paints ? R.LastPaintUs : R.KeyUs) * 1e-6);
        State.counters["first_paint_us"] = R.FirstPaintUs;
        State.counters["last_paint_us"] = R.LastPaintUs;
        State.counters["pixels_per_key"] = R.PixelsPerKey;
        State.counters["line_area"] = R.LineArea;
        State.counters["pixels_over_line"] = R.PixelsPerKey / R.LineArea;
        State.counters["ahead_us_per_key"] = R.AheadUsPerKey;
        State.counters["key_us"] = R.KeyUs;
        State.counters["ahead_typed_us_per_key"] = R.AheadTypedUsPerKey;
        if (!R.Paints) {
            // Nothing painted: only the times to the characters handled.
            for (const char* Name : {"first_paint_us", "last_paint_us", "pixels_per_key", "pixels_over_line",
                                     "ahead_us_per_key"})
                State.counters.erase(Name);
        }
    }
}

void KeyPaintMinimalClient(benchmark::State& State) {
    RunInChild(State, &RunMinimalClient);
}
BENCHMARK(KeyPaintMinimalClient)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

void KeyPaintProgramEdit(benchmark::State& State) {
    RunInChild(State, &RunProgram);
}
BENCHMARK(KeyPaintProgramEdit)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The main window's settings and tables go to a folder of the run's own.
void KeyPaintMainWindow(benchmark::State& State, TFigures (*Run)()) {
    std::string Template = "/tmp/keldro-keys-XXXXXX";
    if (!mkdtemp(Template.data())) {
        State.SkipWithError("no folder for the run");
        return;
    }
    unsetenv("KELDRO_HEADLESS");
    setenv("HOME", Template.c_str(), 1);
    setenv("XDG_CONFIG_HOME", Template.c_str(), 1);
    RunInChild(State, Run);
    std::error_code Ignored;
    std::filesystem::remove_all(Template, Ignored);
}

void KeyPaintMainWindowEdit(benchmark::State& State) {
    KeyPaintMainWindow(State, &RunMainWindowEdit);
}
BENCHMARK(KeyPaintMainWindowEdit)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

void KeyRefusedMainWindowFullEdit(benchmark::State& State) {
    KeyPaintMainWindow(State, &RunMainWindowFullEdit);
}
BENCHMARK(KeyRefusedMainWindowFullEdit)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
