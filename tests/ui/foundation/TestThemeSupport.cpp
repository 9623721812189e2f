/*
 * Plays the part of the visual-styles library: plain functions are registered as its exports, so
 * the theme binding finds them under the usual names. They answer from CurrentScript and, apart
 * from IsThemeActive, add each call to Recorded for the tests to inspect. That state is shared by
 * the whole file, so only one TTestThemeLibrary can be in use at a time. Creating one fills the
 * state, registers the exports and restarts binding and manager; destroying it marks the library
 * absent and restarts them again.
 */
#include "TestThemeSupport.h"

#include "platform/os/Library.h"
#include "platform/win/Gdi.h"
#include "platform/win/Windows.h"
#include "ui/foundation/dxThemeManager.h"

#include <cctype>

namespace {

// Read by the presence callback given to RegisterLibrary, so the library can disappear without its
// exports being removed.
bool LibraryPresent = false;
TThemeScript CurrentScript;
std::vector<TThemeCall> Recorded;
// Closing a theme removes nothing here, so a closed handle still leads to its class name until the
// next TTestThemeLibrary clears the list.
std::vector<std::string> Handles; // handle n+1 -> class

std::string Narrow(LPCWSTR W) {
    std::string S;
    // Keeps the low seven bits of each character and upper-cases them, so "Button" matches the
    // script's "BUTTON". A null pointer gives an empty string.
    for (; W && *W; ++W) S.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(*W & 0x7F))));
    return S;
}

std::string ClassName(HTHEME Theme) {
    auto N = reinterpret_cast<std::uintptr_t>(Theme);
    // Handles count from 1 because 0 means a failed open. With two entries, handle 2 gives
    // Handles[1], while 0 and 3 give an empty name.
    return N >= 1 && N <= Handles.size() ? Handles[N - 1] : std::string();
}

void Record(const char* Name, HTHEME Theme, int Part, int State, const TRect* R = nullptr) {
    TThemeCall C;
    C.Name = Name;
    C.Class = ClassName(Theme);
    C.Part = Part;
    C.State = State;
    if (R) C.R = *R;
    // Callers put extra values such as Flags or Prop into Recorded.back() afterwards, so nothing
    // may be recorded in between.
    Recorded.push_back(C);
}

HTHEME OpenThemeData(HWND, LPCWSTR ClassList) {
    std::string List = Narrow(ClassList);
    TThemeCall C;
    C.Name = "OpenThemeData";
    C.Class = List;
    // Recorded before the lookup and with the whole list as its class, so failed opens show up
    // too.
    Recorded.push_back(C);
    // A list of names separated by ";": the first that opens.
    size_t Start = 0;
    // For "FOO;BUTTON" the first separator is at 3; FOO is not scripted, so Start becomes 4 and
    // BUTTON opens. After a trailing separator Start equals the size, and substr then gives an
    // empty name.
    while (Start <= List.size()) {
        size_t End = List.find(';', Start);
        std::string Name = List.substr(Start, End == std::string::npos ? std::string::npos : End - Start);
        if (CurrentScript.Classes.count(Name)) {
            Handles.push_back(Name);
            // The handle is the new size of the list, so it is never 0, and opening the same class
            // twice gives two handles.
            return reinterpret_cast<HTHEME>(static_cast<std::uintptr_t>(Handles.size()));
        }
        if (End == std::string::npos) break;
        Start = End + 1;
    }
    return nullptr;
}

HRESULT CloseThemeData(HTHEME Theme) {
    Record("CloseThemeData", Theme, 0, 0);
    return S_OK;
}

HRESULT DrawThemeBackground(HTHEME Theme, HDC DC, int Part, int State, const TRect* R, const TRect* Clip) {
    Record("DrawThemeBackground", Theme, Part, State, R);
    // Only the fact that a clip was passed is kept, not its rectangle.
    if (Clip) Recorded.back().Flags = 1;
    // Paint something so that pixel checks see the themed part.
    if (DC && R) {
        // Part and state go into the colour so that pixels tell them apart: part 1 in state 2
        // paints RGB(0x41, 0x80, 0xC2).
        HBRUSH B = CreateSolidBrush(RGB(0x40 + Part, 0x80, 0xC0 + State));
        TRect Area = *R;
        if (Clip) IntersectRect(&Area, R, Clip);
        FillRect(DC, &Area, B);
        DeleteObject(B);
    }
    return S_OK;
}

HRESULT DrawThemeText(HTHEME Theme, HDC, int Part, int State, LPCWSTR Text, int Count, DWORD Flags, DWORD,
                      const TRect* R) {
    Record("DrawThemeText", Theme, Part, State, R);
    std::string S;
    // A negative Count reads up to the terminating null, otherwise exactly Count characters are
    // taken. A null Text is recorded as empty.
    for (int I = 0; Text && (Count < 0 ? Text[I] != 0 : I < Count); ++I) S.push_back(static_cast<char>(Text[I]));
    Recorded.back().Text = S;
    Recorded.back().Flags = Flags;
    return S_OK;
}

HRESULT GetThemeBackgroundContentRect(HTHEME Theme, HDC, int Part, int State, const TRect* Bounding,
                                      TRect* Content) {
    Record("GetThemeBackgroundContentRect", Theme, Part, State, Bounding);
    // Bounds 0,0,100,20 with margins 3,2,3,2 give 3,2,97,18. Without an entry the call fails and
    // Content stays as it was.
    auto It = CurrentScript.Margins.find({ClassName(Theme), Part, State});
    if (It == CurrentScript.Margins.end()) return E_FAIL;
    *Content = {Bounding->Left + It->second.Left, Bounding->Top + It->second.Top, Bounding->Right - It->second.Right,
                Bounding->Bottom - It->second.Bottom};
    return S_OK;
}

HRESULT GetThemePartSize(HTHEME Theme, HDC, int Part, int State, TRect*, int SizeKind, TSize* Size) {
    Record("GetThemePartSize", Theme, Part, State);
    // The size kind is only noted; the scripted size depends on class, part and state alone.
    Recorded.back().Flags = static_cast<DWORD>(SizeKind);
    auto It = CurrentScript.PartSizes.find({ClassName(Theme), Part, State});
    if (It == CurrentScript.PartSizes.end()) return E_FAIL;
    *Size = It->second;
    return S_OK;
}

// The region is created anew on each call and belongs to the caller, who has to delete it.
HRESULT GetThemeBackgroundRegion(HTHEME Theme, HDC, int Part, int State, const TRect* R, HRGN* Region) {
    Record("GetThemeBackgroundRegion", Theme, Part, State, R);
    // An ellipse: the corners are outside.
    *Region = CreateEllipticRgn(R->Left, R->Top, R->Right, R->Bottom);
    return S_OK;
}

HRESULT DrawThemeEdge(HTHEME Theme, HDC, int Part, int State, const TRect* Dest, UINT Edge, UINT Flags, TRect*) {
    Record("DrawThemeEdge", Theme, Part, State, Dest);
    // Packs two values into one number: edge 5 with flags 0x0F gives 0x50F. They can be told apart
    // only while Flags stays below 0x100.
    Recorded.back().Flags = Edge * 0x100 + Flags;
    return S_OK;
}

BOOL IsThemeBackgroundPartiallyTransparent(HTHEME Theme, int Part, int State) {
    Record("IsThemeBackgroundPartiallyTransparent", Theme, Part, State);
    return CurrentScript.PartiallyTransparent.count({ClassName(Theme), Part, State}) ? TRUE : FALSE;
}

HRESULT DrawThemeParentBackground(HWND, HDC, TRect* R) {
    Record("DrawThemeParentBackground", nullptr, 0, 0, R);
    return S_OK;
}

HRESULT GetThemeColor(HTHEME Theme, int Part, int State, int Prop, COLORREF* Color) {
    Record("GetThemeColor", Theme, Part, State);
    Recorded.back().Prop = Prop;
    auto It = CurrentScript.Colors.find({ClassName(Theme), Part, State, Prop});
    if (It == CurrentScript.Colors.end()) return E_FAIL;
    *Color = It->second;
    return S_OK;
}

BOOL IsThemeActive() {
    // Not recorded, so these queries never appear among the calls a test counts.
    return CurrentScript.Active ? TRUE : FALSE;
}

// Runs for each new TTestThemeLibrary, which also restores an export that RemoveEntry has set to
// null before.
void RegisterAll() {
    RegisterLibrary(UxThemeLibraryName, [] { return LibraryPresent; });
    RegisterLibraryExport(UxThemeLibraryName, "OpenThemeData", ToFarProc(&OpenThemeData));
    RegisterLibraryExport(UxThemeLibraryName, "CloseThemeData", ToFarProc(&CloseThemeData));
    RegisterLibraryExport(UxThemeLibraryName, "DrawThemeBackground", ToFarProc(&DrawThemeBackground));
    RegisterLibraryExport(UxThemeLibraryName, "DrawThemeText", ToFarProc(&DrawThemeText));
    RegisterLibraryExport(UxThemeLibraryName, "GetThemeBackgroundContentRect",
                          ToFarProc(&GetThemeBackgroundContentRect));
    RegisterLibraryExport(UxThemeLibraryName, "GetThemePartSize", ToFarProc(&GetThemePartSize));
    RegisterLibraryExport(UxThemeLibraryName, "GetThemeBackgroundRegion", ToFarProc(&GetThemeBackgroundRegion));
    RegisterLibraryExport(UxThemeLibraryName, "DrawThemeEdge", ToFarProc(&DrawThemeEdge));
    RegisterLibraryExport(UxThemeLibraryName, "IsThemeBackgroundPartiallyTransparent",
                          ToFarProc(&IsThemeBackgroundPartiallyTransparent));
    RegisterLibraryExport(UxThemeLibraryName, "DrawThemeParentBackground", ToFarProc(&DrawThemeParentBackground));
    RegisterLibraryExport(UxThemeLibraryName, "GetThemeColor", ToFarProc(&GetThemeColor));
    RegisterLibraryExport(UxThemeLibraryName, "IsThemeActive", ToFarProc(&IsThemeActive));
}

void Restart() {
    // The manager works on top of the binding, so it is shut down first and started last.
    FinalizeThemeManager();
    FinalizeUxThemeBinding();
    InitializeUxThemeBinding();
    InitializeThemeManager();
}

} // namespace

TTestThemeLibrary::TTestThemeLibrary(const TThemeScript& Script) {
    // The script and the lists must be ready before Restart, because the restarted code may call
    // into the library at once.
    CurrentScript = Script;
    Recorded.clear();
    Handles.clear();
    LibraryPresent = true;
    RegisterAll();
    Restart();
}

TTestThemeLibrary::~TTestThemeLibrary() {
    RestartThemesWithoutLibrary();
}

// Gives access to the script the functions read from, not to a copy, so an edit affects their next
// answer.
TThemeScript& TTestThemeLibrary::Script() {
    return CurrentScript;
}

std::vector<TThemeCall>& TTestThemeLibrary::Calls() {
    return Recorded;
}

std::vector<TThemeCall> TTestThemeLibrary::CallsOf(const std::string& Name) const {
    std::vector<TThemeCall> Result;
    for (const TThemeCall& C : Recorded)
        if (C.Name == Name) Result.push_back(C);
    return Result;
}

void TTestThemeLibrary::RemoveEntry(const char* Name) {
    // The null address takes the place of the function, and the restart makes the binding look its
    // entry points up again.
    RegisterLibraryExport(UxThemeLibraryName, Name, nullptr);
    Restart();
}

std::string TTestThemeLibrary::ClassOf(HTHEME Theme) {
    return ClassName(Theme);
}

void RestartThemesWithoutLibrary() {
    // Must be cleared before the restart, so that the binding finds the library missing.
    LibraryPresent = false;
    Restart();
}
