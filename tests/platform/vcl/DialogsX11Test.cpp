// The dialogs on a real display (for example under xvfb-run), where they
// are the layer's own modal forms; skipped without a display. Keys are
// typed through the display while the dialog waits.
// The framework's headers come before the display's, whose macros would
// clash with their names.
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/OSNames.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/StdCtrls.h"

// Xlib's time type would clash with the framework's Time function.
#define Time XlibTime
#include "VclDemoX11Support.h"
#undef Time

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using TStep = std::function<void(TCustomForm* Dialog)>;

// The dialog a step was run on, forgotten once it is freed: the next dialog
// may be given the freed one's memory and must not be taken for it.
class TDialogWatch : public TComponent {
    K_CLASS(TDialogWatch, TComponent)
public:
    TDialogWatch() : TComponent(nullptr) {}
    TCustomForm* Get() const { return FForm; }
    void Watch(TCustomForm* F) {
        if (FForm) FForm->RemoveFreeNotification(this);
        FForm = F;
        if (F) F->FreeNotification(this);
    }
    void Notification(TComponent* AComponent, TOperation Operation) override {
        if (Operation == opRemove && AComponent == FForm) FForm = nullptr;
        inherited::Notification(AComponent, Operation);
    }

private:
    TCustomForm* FForm = nullptr;
};

class DialogsX11Test : public TX11VclTest {
protected:
    // Runs Call; each step runs once, with the next modal form that shows
    // on the display, once its window can take the keyboard. A step ends
    // when every key it typed has been handled, so a dialog still open when
    // the loop comes back to it did not close on its keys: it is cancelled
    // (and the test fails) so that a broken dialog cannot hang the run.
    void Drive(const std::function<void()>& Call, std::vector<TStep> Steps) {
        std::size_t Next = 0;
        TDialogWatch Last;
        bool Running = false;
        auto* T = new TTimer(Application);
        T->SetInterval(30);
        T->SetOnTimer([&](TObject*) {
            // The keys of a running step are being handled in a nested loop.
            if (Running) return;
            TCustomForm* F = ModalForm();
            if (!F) return;
            if (F == Last.Get()) {
                ADD_FAILURE() << "the dialog \"" << F->GetCaption() << "\" stayed open after its keys";
                F->SetModalResult(mrCancel);
                return;
            }
            std::vector<std::uint32_t> Pixels;
            int W = 0, H = 0;
            if (Next >= Steps.size() || !ReadWindowPixels(F->GetHandle(), Pixels, W, H) ||
                !IsOnDisplay(F->GetHandle()))
                return;
            Last.Watch(F);
            Running = true;
            ScopeGuard Done([&] { Running = false; });
            Steps[Next++](F);
        });
        Call();
        T->Free();
        EXPECT_EQ(Next, Steps.size()) << "every expected dialog showed";
    }
    static TCustomForm* ModalForm() {
        for (Integer I = Screen->GetFormCount() - 1; I >= 0; --I)
            if (Screen->GetForms(I)->GetFormState().Contains(fsModal)) return Screen->GetForms(I);
        return nullptr;
    }
    template <class T> static T* Part(TCustomForm* F, const char* Name) {
        T* C = dynamic_cast<T*>(F->FindComponent(Name));
        EXPECT_NE(C, nullptr) << Name;
        return C;
    }
    // Types the keys one at a time, each handled before the next is
    // pressed, as a person types: a key goes to the window that has the
    // focus when it is pressed, and its character follows it. A key is
    // handled once its release has been (or the dialog has closed on it).
    static bool Type(TCustomForm* F, const std::vector<KeySym>& K) {
        int Released = 0;
        TMessageEvent Saved = Application->OnMessage;
        // Shift, held for upper-case letters, comes up after the letter.
        Application->OnMessage = [&](MSG& Msg, bool&) {
            if ((Msg.message == WM_KEYUP || Msg.message == WM_SYSKEYUP) && Msg.wParam != VK_SHIFT) ++Released;
        };
        ScopeGuard Restore([&] { Application->OnMessage = Saved; });
        auto Open = [F] { return F->GetFormState().Contains(fsModal) && F->GetModalResult() == mrNone; };
        for (KeySym Key : K) {
            int Want = Released + 1;
            if (!TypeKeys(F->GetHandle(), {Key})) return false;
            // A lost key would wait for ever: a minute is far past any load.
            DWORD Start = GetTickCount();
            while (Released < Want && Open()) {
                if (GetTickCount() - Start > 60000) {
                    ADD_FAILURE() << "a key typed on \"" << F->GetCaption() << "\" never arrived";
                    return false;
                }
                GetWinBackend()->Pump(5);
                Application->ProcessMessages();
            }
            Application->ProcessMessages();
        }
        return true;
    }
    static TStep Keys(std::vector<KeySym> K) {
        return [K](TCustomForm* F) { EXPECT_TRUE(Type(F, K)); };
    }
};

} // namespace

TEST_F(DialogsX11Test, MessageBoxesAnswerWithTheirButtons) {
    struct TCase {
        const char* What;
        UINT Flags;
        std::vector<KeySym> Keys;
        int Result;
        std::vector<const char*> Buttons;
    };
    const TCase Cases[] = {
        {"Enter answers with the default",
         MB_YESNOCANCEL | MB_ICONQUESTION,
         {XK_Return},
         IDYES,
         {"Yes", "No", "Cancel"}},
        {"Escape cancels", MB_YESNOCANCEL, {XK_Escape}, IDCANCEL, {"Yes", "No", "Cancel"}},
        {"Tab moves on, Space presses",
         MB_YESNOCANCEL | MB_ICONWARNING,
         {XK_Tab, XK_space},
         IDNO,
         {"Yes", "No", "Cancel"}},
        {"an OK box answers Escape with OK", MB_OK | MB_ICONINFORMATION, {XK_Escape}, IDOK, {"OK"}},
        {"the second button as default", MB_YESNO | 0x100, {XK_Return}, IDNO, {"Yes", "No"}},
        {"retry or cancel", MB_RETRYCANCEL | MB_ICONERROR, {XK_Return}, IDRETRY, {"Retry", "Cancel"}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        int Result = -1;
        Drive([&] { Result = MessageBoxText("Replace the pattern?", "Keldro", C.Flags); },
              {[&](TCustomForm* F) {
                  EXPECT_EQ(F->GetCaption(), "Keldro");
                  if (auto* L = Part<TLabel>(F, "Message")) {
                      EXPECT_EQ(L->GetCaption(), "Replace the pattern?");
                  }
                  for (const char* B : C.Buttons)
                      Part<TButton>(F, B);
                  EXPECT_EQ(F->FindComponent("Icon") != nullptr, (C.Flags & 0xF0) != 0);
                  EXPECT_TRUE(Type(F, C.Keys));
              }});
        EXPECT_EQ(Result, C.Result);
    }
    // MessageDlg's results are the modal results.
    Integer R = 0;
    Drive([&] { R = MessageDlg("Delete?", mtConfirmation, {mbYes, mbNo}, 0); }, {Keys({XK_Return})});
    EXPECT_EQ(R, mrYes);
    Drive([] { ShowMessage("Done"); }, {Keys({XK_Return})});
}

// A box takes the width its text needs on one line, up to a share of the
// screen, and wraps beyond it; every line shows whole, and the buttons sit
// below the text. The texts are messages the program shows.
TEST_F(DialogsX11Test, MessageBoxesSizeToTheirText) {
    struct TCase {
        const char* Text;
        UINT Flags;
        bool OneLine; // short enough never to wrap
    };
    const TCase Cases[] = {
        {"tbPm: Dataset is not in edit mode.", MB_OK | MB_ICONERROR, true},
        {"The printer did not take the document.", MB_OK | MB_ICONERROR, true},
        {"Printer selected is not valid.", MB_OK | MB_ICONERROR, true},
        {"Done", MB_OK, true},
        {"Save changes to the report?", MB_YESNOCANCEL | MB_ICONQUESTION, true},
        {"Cannot write \"/home/someone/detector/exports/a pattern with a long name.ptrn\": File access "
         "denied.",
         MB_OK | MB_ICONERROR, false},
        {"Keldro's tables in /home/someone/keldro:\n\nThe table \"patterns.dbf\" is damaged and cannot be "
         "read "
         "(Invalid DBF file.).\nIt is kept unchanged as \"patterns.damaged.dbf\" and "
         "\"patterns.damaged.dbt\"; "
         "an empty table takes its place and is saved when Keldro closes.\n\n1 value in \"prefer.dbf\" could "
         "not be read and is left empty.\nThe files as they were are kept unchanged as "
         "\"prefer.damaged.dbf\" "
         "and \"prefer.damaged.dbt\"; the table is saved anew when Keldro closes.",
         MB_OK | MB_ICONWARNING, false},
        {"A_single_word_far_longer_than_any_line_of_the_box_could_ever_hold_without_breaking_it_somewhere_"
         "in_the_middle_of_its_letters_which_it_must_not_do",
         MB_OK, false},
    };
    const TRect Area = Screen->GetWorkAreaRect();
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Text);
        Drive([&] { MessageBoxText(C.Text, "Keldro", C.Flags); }, {[&](TCustomForm* F) {
                  auto* L = Part<TLabel>(F, "Message");
                  ASSERT_NE(L, nullptr);
                  // The text laid out at the label's width, in its font.
                  HDC DC = GetDC(nullptr);
                  HGDIOBJ Old = SelectObject(DC, L->GetFont()->GetHandle());
                  TRect Wrapped{0, 0, L->GetWidth(), 0};
                  DrawTextA(DC, C.Text, static_cast<int>(std::strlen(C.Text)), &Wrapped,
                            DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
                  TRect Single{0, 0, 0, 0};
                  DrawTextA(DC, "Xg", 2, &Single, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
                  SelectObject(DC, Old);
                  ReleaseDC(nullptr, DC);
                  // No line cut off at the right or the bottom.
                  EXPECT_LE(Wrapped.Width(), L->GetWidth());
                  EXPECT_LE(Wrapped.Height(), L->GetHeight());
                  if (C.OneLine) {
                      EXPECT_EQ(Single.Height(), Wrapped.Height()) << "a short text on one line";
                  }
                  // Inside the box, and above every button.
                  EXPECT_LE(L->GetLeft() + L->GetWidth(), F->GetClientWidth());
                  for (Integer I = 0; I < F->GetComponentCount(); ++I)
                      if (auto* B = dynamic_cast<TButton*>(F->GetComponent(I))) {
                          EXPECT_LE(L->GetTop() + L->GetHeight(), B->GetTop()) << B->GetName();
                          EXPECT_LE(B->GetLeft() + B->GetWidth(), F->GetClientWidth()) << B->GetName();
                      }
                  // The box stays on the screen.
                  EXPECT_LE(F->GetWidth(), Area.Width());
                  EXPECT_TRUE(Type(F, {XK_Escape}));
              }});
    }
}

// A message naming a folder whose name holds characters outside the code
// page, as the damaged-table warning names the program's folder, shows each
// of them as itself in the program's real faces: the box's label shows what
// its text draws, and no character of the name is the empty box of a
// missing glyph there.
TEST_F(DialogsX11Test, AMessageNamingAFolderShowsItsCharacters) {
    SetFixedFontMetrics(false);
    ScopeGuard Fixed([] { SetFixedFontMetrics(true); });
    const AnsiString Folder = ShownFileName(PathFromOS("/tmp/\xE5\x86\x99\xE7\x9C\x9F/u_p\xE2\x98\x83"));
    const AnsiString Text =
        "Keldro's tables in " + Folder + ":\n\nThe table \"prefer.dbf\" is damaged and cannot be read.";
    const std::u16string Wide = ShownWide(Text);
    ASSERT_NE(Wide.find(u"/tmp/\u5199\u771F/u_p\u2603:"), std::u16string::npos) << ShownUtf8(Text);
    Drive([&] { MessageBoxText(Text, "Keldro", MB_OK | MB_ICONWARNING); }, {[&](TCustomForm* F) {
              auto* L = Part<TLabel>(F, "Message");
              ASSERT_NE(L, nullptr);
              const int W = L->GetWidth(), H = L->GetHeight();
              // The label's text drawn as it draws it, on its background,
              // as 0xRRGGBB.
              HDC DC = CreateCompatibleDC(nullptr);
              HBITMAP Bitmap = CreateCompatibleBitmap(nullptr, W, H);
              HGDIOBJ OldBitmap = SelectObject(DC, Bitmap);
              HGDIOBJ OldFont = SelectObject(DC, L->GetFont()->GetHandle());
              SetBkMode(DC, TRANSPARENT);
              SetTextColor(DC, ColorToRGB(L->GetFont()->GetColor()));
              std::vector<std::uint32_t> Shown;
              int SW = 0, SH = 0;
              TRect Window;
              GetWindowRect(F->GetHandle(), &Window);
              const TPoint At = L->ClientToScreen(TPoint{0, 0});
              auto ShownAt = [&](int X, int Y) {
                  const int PX = At.X - Window.Left + X, PY = At.Y - Window.Top + Y;
                  if (PX < 0 || PY < 0 || PX >= SW || PY >= SH) return 0xFF000000u;
                  return Shown[static_cast<std::size_t>(PY) * SW + PX] & 0xFFFFFFu;
              };
              auto Draw = [&](const std::u16string& S) {
                  const std::uint32_t Back = ShownAt(0, 0);
                  HBRUSH Brush = CreateSolidBrush(RGB(Back >> 16, (Back >> 8) & 0xFF, Back & 0xFF));
                  TRect R{0, 0, W, H};
                  FillRect(DC, &R, Brush);
                  DeleteObject(Brush);
                  DrawTextW(DC, reinterpret_cast<LPCWSTR>(S.data()), static_cast<int>(S.size()), &R,
                            DT_EXPANDTABS | DT_WORDBREAK | DT_LEFT | DT_NOPREFIX);
                  std::vector<std::uint32_t> Pixels;
                  for (int Y = 0; Y < H; ++Y)
                      for (int X = 0; X < W; ++X) {
                          const COLORREF C = GetPixel(DC, X, Y);
                          Pixels.push_back((GetRValue(C) << 16) | (GetGValue(C) << 8) | GetBValue(C));
                      }
                  return Pixels;
              };
              // The box has painted once the display shows the label's text.
              std::vector<std::uint32_t> Drawn;
              auto Painted = [&] {
                  if (!ReadWindowPixels(F->GetHandle(), Shown, SW, SH)) return false;
                  Drawn = Draw(Wide);
                  for (int Y = 0; Y < H; ++Y)
                      for (int X = 0; X < W; ++X)
                          if (ShownAt(X, Y) != Drawn[static_cast<std::size_t>(Y) * W + X]) return false;
                  return true;
              };
              EXPECT_TRUE(PumpUntil(Painted)) << "the label shows its text as drawn";
              for (std::size_t I = 0; I < Wide.size(); ++I) {
                  if (Wide[I] < 0x100) continue;
                  std::u16string Boxed = Wide;
                  Boxed.replace(I, 1, u"\U0010FFFD");
                  EXPECT_TRUE(Draw(Boxed) != Drawn) << "U+" << std::hex << static_cast<int>(Wide[I])
                                                    << " shows as the empty box of a missing glyph";
              }
              SelectObject(DC, OldFont);
              SelectObject(DC, OldBitmap);
              DeleteObject(Bitmap);
              DeleteDC(DC);
              EXPECT_TRUE(Type(F, {XK_Escape}));
          }});
}

TEST_F(DialogsX11Test, InputQueryReturnsTheTypedText) {
    AnsiString V = "old";
    bool Ok = false;

    Drive([&] { Ok = InputQuery("Pattern", "&Name:", V); }, {[](TCustomForm* F) {
              EXPECT_EQ(Part<TEdit>(F, "Value")->GetText(), "old");
              EXPECT_EQ(Part<TLabel>(F, "Prompt")->GetCaption(), "&Name:");
              EXPECT_TRUE(Type(F, {XK_K, XK_e, XK_l, XK_Return}));
          }});
    EXPECT_TRUE(Ok);
    EXPECT_EQ(V, "Kel");
    Drive([&] { Ok = InputQuery("Pattern", "Name:", V); }, {Keys({XK_x, XK_Escape})});
    EXPECT_FALSE(Ok);
    EXPECT_EQ(V, "Kel");
    AnsiString Got;
    Drive([&] { Got = InputBox("Pattern", "Name:", "dflt"); }, {Keys({XK_End, XK_2, XK_Return})});
    EXPECT_EQ(Got, "dflt2");

    // A password query shows its mark for every character typed.
    TDialogRequest Secret;
    Secret.Kind = dkInputQuery;
    Secret.Title = "Password";
    Secret.Text = "Password:";
    Secret.PasswordChar = '*';
    TDialogAnswer Answer;
    Drive([&] { Answer = RunDialog(Secret); }, {[](TCustomForm* F) {
              EXPECT_EQ(Part<TEdit>(F, "Value")->GetPasswordChar(), '*');
              EXPECT_TRUE(Type(F, {XK_a, XK_b, XK_c, XK_Return}));
          }});
    EXPECT_EQ(Answer.Result, IDOK);
    EXPECT_EQ(Answer.Value, "abc");
}

TEST_F(DialogsX11Test, ColorAndFontDialogsAreForms) {
    TColorDialog C(nullptr);
    C.SetColor(clRed);
    bool Ok = false;
    Drive([&] { Ok = C.Execute(); }, {[](TCustomForm* F) {
              EXPECT_EQ(F->GetCaption(), "Color");
              EXPECT_EQ(Part<TEdit>(F, "Hex")->GetText(), "FF0000");
              Part<TButton>(F, "AddCustom")->Click();
              EXPECT_TRUE(Type(F, {XK_0, XK_0, XK_F, XK_F, XK_0, XK_0, XK_Return}));
          }});
    EXPECT_TRUE(Ok);
    EXPECT_EQ(ColorToRGB(C.GetColor()), RGB(0, 255, 0));
    ASSERT_GE(C.GetCustomColors()->GetCount(), 1);
    EXPECT_EQ(C.GetCustomColors()->Get(0), "ColorA=0000FF") << "red went to the first custom slot";

    TFontDialog D(nullptr);
    D.GetFont()->SetName("Arial");
    D.GetFont()->SetSize(10);
    D.SetOptions({fdEffects, fdLimitSize, fdApplyButton});
    D.SetMinFontSize(8);
    D.SetMaxFontSize(12);
    std::vector<Integer> Applied;
    D.OnApply = [&](TObject*, HWND) { Applied.push_back(D.GetFont()->GetSize()); };
    Drive([&] { Ok = D.Execute(); }, {[](TCustomForm* F) {
              EXPECT_EQ(F->GetCaption(), "Font");
              EXPECT_EQ(Part<TEdit>(F, "FontName")->GetText(), "Arial");
              TListBox* Sizes = Part<TListBox>(F, "Sizes");
              std::vector<std::string> Offered;
              for (Integer I = 0; I < Sizes->GetItems()->GetCount(); ++I)
                  Offered.push_back(Sizes->GetItems()->Get(I));
              EXPECT_EQ(Offered, (std::vector<std::string>{"8", "9", "10", "11", "12"}));
              Part<TEdit>(F, "FontSize")->SetText("11");
              Part<TButton>(F, "Apply")->Click();
              Part<TCheckBox>(F, "Underline")->SetChecked(true);
              Part<TEdit>(F, "FontSize")->SetText("40");
              EXPECT_TRUE(Type(F, {XK_Return}));
          }});
    EXPECT_TRUE(Ok);
    EXPECT_EQ(Applied, std::vector<Integer>{11});
    EXPECT_EQ(D.GetFont()->GetSize(), 12) << "kept within the limits";
    EXPECT_TRUE(D.GetFont()->GetStyle().Contains(fsUnderline));
}

TEST_F(DialogsX11Test, FileDialogsBrowseFilterAndConfirm) {
    AnsiString Dir = IncludeTrailingPathDelimiter(GetTempDir()) + "keldro_dialogs_x11";
    ForceDirectories(Dir + PathDelim + "sub");
    for (const char* N : {"a.txt", "b.csv"})
        SaveFileAtomically(IncludeTrailingPathDelimiter(Dir) + N, "x");
    TOpenDialog O(nullptr);
    O.SetTitle("Load pattern");
    O.SetFilter("Text files (*.txt)|*.txt|All files|*.*");
    O.SetInitialDir(Dir);
    O.SetOptions(O.GetOptions() + TOpenOptions{ofFileMustExist});
    bool Ok = false;
    Drive([&] { Ok = O.Execute(); }, {[](TCustomForm* F) {
              EXPECT_EQ(F->GetCaption(), "Load pattern");
              TListBox* Files = Part<TListBox>(F, "Files");
              std::vector<std::string> Shown;
              for (Integer I = 0; I < Files->GetItems()->GetCount(); ++I)
                  Shown.push_back(Files->GetItems()->Get(I));
              EXPECT_EQ(Shown, (std::vector<std::string>{"[..]", "[sub]", "a.txt"})) << "only text files";
              EXPECT_EQ(-1, Files->GetItemIndex()) << "nothing taken up in the list without its focus";
              // Into the folder and back, then the file.
              EXPECT_TRUE(Type(F, {XK_s, XK_u, XK_b, XK_Return, XK_period, XK_period, XK_Return, XK_a,
                                   XK_period, XK_t, XK_x, XK_t, XK_Return}));
          }});
    EXPECT_TRUE(Ok);
    EXPECT_EQ(ExtractFileName(O.GetFileName()), "a.txt");
    EXPECT_TRUE(FileExists(O.GetFileName()));
    EXPECT_EQ(O.GetFilterIndex(), 1);

    // Saving over an existing file asks first; No keeps the dialog's answer out.
    TSaveDialog S(nullptr);
    S.SetInitialDir(Dir);
    S.SetFilter("All files|*.*");
    S.SetOptions(S.GetOptions() + TOpenOptions{ofOverwritePrompt});
    Drive([&] { Ok = S.Execute(); },
          {[](TCustomForm* F) {
               EXPECT_EQ(F->GetCaption(), "Save As");
               TListBox* Files = Part<TListBox>(F, "Files");
               EXPECT_EQ(Files->GetItems()->IndexOf("b.csv"), 3);
               EXPECT_TRUE(Type(F, {XK_b, XK_period, XK_c, XK_s, XK_v, XK_Return}));
           },
           [](TCustomForm* F) {
               EXPECT_EQ(F->GetCaption(), "Save As");
               Part<TButton>(F, "No");
               EXPECT_TRUE(Type(F, {XK_Tab, XK_space}));
           }});
    EXPECT_FALSE(Ok);
    DeleteFile(IncludeTrailingPathDelimiter(Dir) + "a.txt");
    DeleteFile(IncludeTrailingPathDelimiter(Dir) + "b.csv");
    RemoveDir(Dir + PathDelim + "sub");
    RemoveDir(Dir);
}

// Opening a folder shows its list from the top, "[..]" first, however far
// the last folder's list was scrolled; going up does the same.
TEST_F(DialogsX11Test, AFolderOpenedShowsItsListFromTheTop) {
    AnsiString Dir = IncludeTrailingPathDelimiter(GetTempDir()) + "keldro_dialogs_scroll";
    const AnsiString Sub = Dir + PathDelim + "sub";
    ForceDirectories(Sub);
    std::vector<AnsiString> Made;
    for (int I = 0; I < 40; ++I) {
        char Name[16];
        std::snprintf(Name, sizeof Name, "f%02d.txt", I);
        for (const AnsiString& Folder : {Dir, Sub}) {
            Made.push_back(IncludeTrailingPathDelimiter(Folder) + Name);
            SaveFileAtomically(Made.back(), "x");
        }
    }
    TOpenDialog O(nullptr);
    O.SetInitialDir(Dir);
    O.SetFilter("All files|*.*");
    Drive([&] { O.Execute(); }, {[](TCustomForm* F) {
              auto* Files = Part<TListBox>(F, "Files");
              ASSERT_EQ(Files->GetItems()->Get(1), "[sub]");
              Files->SetTopIndex(20);
              ASSERT_EQ(Files->GetTopIndex(), 20);
              auto* Name = Part<TEdit>(F, "FileName");
              F->SetActiveControl(Name);
              ASSERT_TRUE(Type(F, {XK_s, XK_u, XK_b, XK_Return}));
              EXPECT_EQ(Files->GetItems()->Get(0), "[..]");
              EXPECT_EQ(Files->GetItems()->GetCount(), 41);
              EXPECT_EQ(Files->GetTopIndex(), 0) << "in the folder opened";
              Files->SetTopIndex(20);
              ASSERT_TRUE(Type(F, {XK_period, XK_period, XK_Return}));
              EXPECT_EQ(Files->GetItems()->Get(1), "[sub]");
              EXPECT_EQ(Files->GetTopIndex(), 0) << "in the folder above";
              EXPECT_TRUE(Type(F, {XK_Escape}));
          }});
    for (const AnsiString& M : Made)
        DeleteFile(M);
    RemoveDir(Sub);
    RemoveDir(Dir);
}

// The details view: column titles over the list, and for each row its
// name, size (in kilobytes, none for a folder), type and date of change;
// the rows' texts stay the names the dialog takes.
TEST_F(DialogsX11Test, TheDetailsViewShowsColumnsForEachEntry) {
    AnsiString Dir = IncludeTrailingPathDelimiter(GetTempDir()) + "keldro_dialogs_details";
    ForceDirectories(Dir + PathDelim + "sub");
    const AnsiString Big = IncludeTrailingPathDelimiter(Dir) + "b.csv";
    SaveFileAtomically(Big, AnsiString(3000, 'x'));
    TOpenDialog O(nullptr);
    O.SetInitialDir(Dir);
    O.SetFilter("All files|*.*");
    // Ink right of the name column (the list's right half) in each of the
    // three rows, for each view.
    std::vector<std::vector<int>> Ink;
    for (bool Details : {false, true}) {
        SCOPED_TRACE(Details);
        TFileDialogLook Look;
        Look.Details = Details;
        O.SetLook(Look);
        Drive([&] { O.Execute(); }, {[&](TCustomForm* F) {
                  auto* Files = Part<TListBox>(F, "Files");
                  std::vector<std::string> Shown;
                  for (Integer I = 0; I < Files->GetItems()->GetCount(); ++I)
                      Shown.push_back(Files->GetItems()->Get(I));
                  EXPECT_EQ(Shown, (std::vector<std::string>{"[..]", "[sub]", "b.csv"}));
                  auto* Columns = dynamic_cast<TPanel*>(F->FindComponent("Columns"));
                  EXPECT_EQ(Columns != nullptr, Details);
                  if (Columns) {
                      std::vector<std::string> Titles;
                      for (Integer I = 0; I < Columns->GetControlCount(); ++I)
                          if (auto* L = dynamic_cast<TLabel*>(Columns->GetControl(I)))
                              Titles.push_back(L->GetCaption());
                      EXPECT_EQ(Titles, (std::vector<std::string>{"Name", "Size", "Type", "Date Modified"}));
                      EXPECT_EQ(Columns->GetTop() + Columns->GetHeight(), Files->GetTop()) << "over the list";
                  }
                  TBitmap Bmp;
                  Bmp.SetWidth(Files->GetWidth());
                  Bmp.SetHeight(Files->GetHeight());
                  Files->PaintTo(Bmp.GetCanvas()->GetHandle(), 0, 0);
                  const int Edge = (Files->GetWidth() - Files->GetClientWidth()) / 2;
                  const TColor Back = ColorToRGB(clWindow);
                  std::vector<int> Rows;
                  for (Integer Row = 0; Row < 3; ++Row) {
                      const TRect R = Files->ItemRect(Row);
                      int N = 0;
                      for (int Y = R.Top; Y < R.Bottom; ++Y)
                          for (int X = (R.Left + R.Right) / 2; X < R.Right; ++X)
                              N += (Bmp.GetCanvas()->GetPixel(Edge + X, Edge + Y) & 0xFFFFFF) != Back;
                      Rows.push_back(N);
                  }
                  // Ink under the "Size" title: the file's size, no folder's.
                  if (Columns) {
                      TControl* SizeTitle = Columns->GetControl(1);
                      for (Integer Row = 0; Row < 3; ++Row) {
                          const TRect R = Files->ItemRect(Row);
                          int N = 0;
                          for (int Y = R.Top; Y < R.Bottom; ++Y)
                              for (int X = SizeTitle->GetLeft();
                                   X < SizeTitle->GetLeft() + SizeTitle->GetWidth(); ++X)
                                  N += (Bmp.GetCanvas()->GetPixel(Edge + X, Edge + Y) & 0xFFFFFF) != Back;
                          Rows.push_back(N);
                      }
                  }
                  Ink.push_back(Rows);
                  EXPECT_TRUE(Type(F, {XK_Escape}));
              }});
    }
    ASSERT_EQ(Ink.size(), 2u);
    // The plain list has none there; the details view has the folders' type
    // and date and the file's size, type and date.
    for (int Row = 0; Row < 3; ++Row) {
        SCOPED_TRACE(Row);
        EXPECT_EQ(Ink[0][static_cast<std::size_t>(Row)], 0);
        EXPECT_GT(Ink[1][static_cast<std::size_t>(Row)], 0);
    }
    ASSERT_EQ(Ink[1].size(), 6u);
    EXPECT_EQ(Ink[1][3], 0) << "no size for [..]";
    EXPECT_EQ(Ink[1][4], 0) << "no size for a folder";
    EXPECT_GT(Ink[1][5], 0) << "the file's size";
    DeleteFile(Big);
    RemoveDir(Dir + PathDelim + "sub");
    RemoveDir(Dir);
}

namespace {

// The ink of Text drawn on Back in Font: the smallest box holding every
// pixel that is not the background, as rows of pixels.
struct TInk {
    TRect Box{0, 0, 0, 0};
    std::vector<TColor> Pixels;
    bool operator==(const TInk& O) const {
        return Box.Width() == O.Box.Width() && Box.Height() == O.Box.Height() && Pixels == O.Pixels;
    }
};

TInk InkIn(TCanvas* C, const TRect& Area, TColor Back) {
    TInk Ink;
    int L = Area.Right, T = Area.Bottom, R = Area.Left, B = Area.Top;
    for (int Y = Area.Top; Y < Area.Bottom; ++Y)
        for (int X = Area.Left; X < Area.Right; ++X)
            if ((C->GetPixel(X, Y) & 0xFFFFFF) != Back) {
                L = std::min(L, X), R = std::max(R, X + 1);
                T = std::min(T, Y), B = std::max(B, Y + 1);
            }
    if (L >= R) return Ink;
    Ink.Box = TRect{L, T, R, B};
    for (int Y = T; Y < B; ++Y)
        for (int X = L; X < R; ++X)
            Ink.Pixels.push_back(C->GetPixel(X, Y) & 0xFFFFFF);
    return Ink;
}

TInk InkOfText(TFont* Font, const AnsiString& Text, TColor Back) {
    TBitmap Bmp;
    Bmp.SetWidth(300);
    Bmp.SetHeight(40);
    TCanvas* C = Bmp.GetCanvas();
    C->GetFont()->Assign(Font);
    C->GetBrush()->SetColor(Back);
    C->FillRect(TRect{0, 0, 300, 40});
    C->TextOut(4, 4, Text);
    return InkIn(C, TRect{0, 0, 300, 40}, Back);
}

} // namespace

// The details view writes what a file list writes: a file's size in
// kilobytes rounded up (2100 bytes are "3 KB"), right-aligned in its column,
// and its date of change as the system keeps it, in the short date and time
// formats. The texts are read back from the list's own drawing, in the
// display's real fonts.
TEST_F(DialogsX11Test, TheDetailsViewWritesSizesRoundedUpAndTheDateOfChange) {
    // Real glyphs: digits must look different.
    SetFixedFontMetrics(false);
    ScopeGuard Fixed([] { SetFixedFontMetrics(true); });
    AnsiString Dir = IncludeTrailingPathDelimiter(GetTempDir()) + "keldro_dialogs_texts";
    ForceDirectories(Dir);
    const AnsiString File = IncludeTrailingPathDelimiter(Dir) + "b.csv";
    SaveFileAtomically(File, AnsiString(2100, 'x'));
    // 2021-03-04 05:06:08 as a packed date-time.
    const Integer Age =
        static_cast<Integer>((41u << 25) | (3u << 21) | (4u << 16) | (5u << 11) | (6u << 5) | 4u);
    ASSERT_EQ(FileSetDate(File, Age), 0);
    const AnsiString Changed = FormatDateTime("ddddd t", EncodeDate(2021, 3, 4) + EncodeTime(5, 6, 8, 0));
    TOpenDialog O(nullptr);
    O.SetInitialDir(Dir);
    O.SetFilter("All files|*.*");
    TFileDialogLook Look;
    Look.Details = true;
    O.SetLook(Look);
    Drive([&] { O.Execute(); }, {[&](TCustomForm* F) {
              auto* Files = Part<TListBox>(F, "Files");
              auto* Columns = Part<TPanel>(F, "Columns");
              ASSERT_NE(nullptr, Files);
              ASSERT_NE(nullptr, Columns);
              ASSERT_EQ(Files->GetItems()->GetCount(), 2);
              ASSERT_EQ(Files->GetItems()->Get(1), "b.csv");
              TBitmap Bmp;
              Bmp.SetWidth(Files->GetWidth());
              Bmp.SetHeight(Files->GetHeight());
              Files->PaintTo(Bmp.GetCanvas()->GetHandle(), 0, 0);
              const int Edge = (Files->GetWidth() - Files->GetClientWidth()) / 2;
              const TColor Back = ColorToRGB(clWindow);
              // Where a column's title starts, in the list's client area.
              auto TitleLeft = [&](Integer Column) {
                  TControl* Title = Columns->GetControl(Column);
                  TPoint P = Columns->ClientToScreen(TPoint{Title->GetLeft(), 0});
                  return Files->ScreenToClient(P).X;
              };
              const TRect Row = Files->ItemRect(1);
              const TRect SizeBand{Edge + TitleLeft(1) - 6, Edge + Row.Top, Edge + TitleLeft(2) - 6,
                                   Edge + Row.Bottom};
              const TRect DateBand{Edge + TitleLeft(3) - 6, Edge + Row.Top, Edge + Row.Right,
                                   Edge + Row.Bottom};
              const TInk Size = InkIn(Bmp.GetCanvas(), SizeBand, Back);
              const TInk Date = InkIn(Bmp.GetCanvas(), DateBand, Back);
              EXPECT_TRUE(Size == InkOfText(Files->GetFont(), "3 KB", Back)) << "the size's text";
              EXPECT_FALSE(Size == InkOfText(Files->GetFont(), "2 KB", Back));
              EXPECT_TRUE(Date == InkOfText(Files->GetFont(), Changed, Back)) << "the date: " << Changed;
              // Right-aligned: the text sits in the right half of its column.
              EXPECT_GT(Size.Box.Left, (SizeBand.Left + SizeBand.Right) / 2);
              EXPECT_GE(Size.Box.Right, SizeBand.Right - 12);
              EXPECT_TRUE(Type(F, {XK_Escape}));
          }});
    DeleteFile(File);
    RemoveDir(Dir);
}

// Escape in the open list of file types closes the list alone: the dialog
// stays, with the type it had; the next Escape cancels the dialog. Enter in
// the open list takes the type shown and leaves the dialog open.
TEST_F(DialogsX11Test, EscapeInTheOpenTypeListClosesOnlyTheList) {
    TSaveDialog S(nullptr);
    S.SetInitialDir(GetTempDir());
    S.SetFilter("Text files (*.txt)|*.txt|All files|*.*");
    bool Ok = true;
    Drive([&] { Ok = S.Execute(); }, {[](TCustomForm* F) {
              auto* Types = Part<TComboBox>(F, "Filter");
              ASSERT_NE(nullptr, Types);
              F->SetActiveControl(Types);
              for (KeySym Close : {XK_Escape, XK_Return}) {
                  SCOPED_TRACE(Close == XK_Escape ? "Escape" : "Enter");
                  ASSERT_TRUE(Type(F, {XK_F4}));
                  ASSERT_TRUE(Types->GetDroppedDown());
                  ASSERT_TRUE(Type(F, {Close}));
                  EXPECT_FALSE(Types->GetDroppedDown());
                  EXPECT_TRUE(F->GetFormState().Contains(fsModal)) << "the dialog stays";
                  EXPECT_EQ(mrNone, F->GetModalResult());
                  EXPECT_EQ(0, Types->GetItemIndex());
              }
              EXPECT_TRUE(Type(F, {XK_Escape}));
          }});
    EXPECT_FALSE(Ok);
}

// The program's look for the file dialog's window: its captions, the focus
// in the file list, its size (never below the natural one) centred across
// the whole monitor (the work area leaves out the panel along the bottom:
// not it) a third of the way down with the controls following the
// edges, and the answer to a file that another handle keeps to itself. The
// folder reads as the system writes paths.
TEST_F(DialogsX11Test, FileDialogsTakeTheProgramsLook) {
    AnsiString Dir = IncludeTrailingPathDelimiter(GetTempDir()) + "keldro_dialogs_look";
    ForceDirectories(Dir);
    const AnsiString Held = IncludeTrailingPathDelimiter(Dir) + "u.glb";
    SaveFileAtomically(Held, "x");
    TOpenDialog O(nullptr);
    O.SetInitialDir(Dir);
    O.SetFilter("Settings (*.glb)|*.glb");
    int Asked = 0;
    bool Accept = false;
    TFileDialogLook Look;
    Look.OkCaption = "&Import";
    Look.TypeLabelCaption = "Kind of file:";
    Look.ListFocus = true;
    Look.Sized = true;
    Look.Width = 700;
    Look.Height = 20; // below the natural height: the natural one holds
    Look.ShareViolation = [&](const AnsiString& Name) {
        EXPECT_EQ(Held, Name);
        ++Asked;
        return Accept;
    };
    O.SetLook(Look);
    const TRect Area = Screen->GetDesktopRect();
    ASSERT_NE(Screen->GetWorkAreaRect().Height(), Area.Height()) << "the two would not tell apart";
    bool Ok = false;
    {
        // Another handle keeps the file to itself while the dialog runs.
        TFileStream Holder(Held, fmOpenRead | fmShareExclusive);
        Drive([&] { Ok = O.Execute(); }, {[&](TCustomForm* F) {
                  EXPECT_EQ("&Import", Part<TButton>(F, "OK")->GetCaption());
                  EXPECT_EQ("Kind of file:", Part<TLabel>(F, "FilterLabel")->GetCaption());
                  auto* Files = Part<TListBox>(F, "Files");
                  EXPECT_EQ(static_cast<TWinControl*>(Files), F->GetActiveControl());
                  EXPECT_EQ(0, Files->GetItemIndex()) << "the list's first row taken up";
                  EXPECT_EQ(AnsiString(PathToOS(Dir)), Part<TEdit>(F, "Folder")->GetText());
                  EXPECT_EQ(700, F->GetWidth());
                  EXPECT_EQ(Area.Left + (Area.Width() - 700) / 2, F->GetLeft());
                  EXPECT_EQ(Area.Top + (Area.Height() - F->GetHeight()) / 3, F->GetTop());
                  // The list and the buttons follow the wider window.
                  EXPECT_EQ(F->GetClientWidth() - Files->GetLeft(), Files->GetLeft() + Files->GetWidth());
                  auto* OkButton = Part<TButton>(F, "OK");
                  EXPECT_LE(OkButton->GetLeft() + OkButton->GetWidth(), F->GetClientWidth());
                  EXPECT_GT(OkButton->GetLeft(), F->GetClientWidth() / 2);
                  // The file in use is refused first (the dialog stays), then taken.
                  auto* Name = Part<TEdit>(F, "FileName");
                  Name->SetText("u.glb");
                  F->SetActiveControl(Name);
                  EXPECT_TRUE(Type(F, {XK_Return}));
                  EXPECT_EQ(1, Asked);
                  EXPECT_TRUE(F->GetFormState().Contains(fsModal));
                  Accept = true;
                  EXPECT_TRUE(Type(F, {XK_Return}));
              }});
    }
    EXPECT_TRUE(Ok);
    EXPECT_EQ(2, Asked);
    EXPECT_EQ(Held, O.GetFileName());
    EXPECT_GT(O.GetNaturalHeight(), 20);
    EXPECT_GT(O.GetNaturalWidth(), 0);
    DeleteFile(Held);
    RemoveDir(Dir);
}

TEST_F(DialogsX11Test, TheExceptionBoxIsAFormAndTheLoopGoesOn) {
    Application->SetTitle("Keldro");
    auto* Form = new TForm(Application);
    Form->SetBounds(100, 100, 200, 100);
    Form->AfterConstruction();
    Form->Show();
    int Clicks = 0;
    Form->OnClick = [&](TObject*) {
        ++Clicks;
        throw EConvertError("'x' is not a valid integer value");
    };
    // A click that raises: the message goes through the window system, so
    // the exception reaches the application's handler.
    Drive(
        [&] {
            PostMessageA(Form->GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
            PostMessageA(Form->GetHandle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
            PumpUntil([&] { return Clicks == 1 && !ModalForm(); });
        },
        {[](TCustomForm* F) {
            EXPECT_EQ(F->GetCaption(), "Keldro");
            EXPECT_EQ(Part<TLabel>(F, "Message")->GetCaption(), "'x' is not a valid integer value.");
            EXPECT_NE(F->FindComponent("Icon"), nullptr);
            EXPECT_TRUE(Type(F, {XK_Return}));
        }});
    EXPECT_EQ(Clicks, 1);
    EXPECT_EQ(ModalForm(), nullptr);
    EXPECT_TRUE(Form->GetVisible()) << "the form lives on";
}

// A name whose characters the code page lacks, in the Save dialog's name
// box, in a folder named so too: the box and the folder show the characters
// themselves (a picture of the dialog is left in the test's temporary
// folder), the caret at the name's end stands where its characters end as
// drawn, End and one Backspace take the last character whole, and the
// dialog answers with a name the file system holds.
TEST_F(DialogsX11Test, TheNameBoxTakesACarriedCharacterWholeAtABackspace) {
    SetFixedFontMetrics(false);
    ScopeGuard Fixed([] { SetFixedFontMetrics(true); });
    const std::string Photo = "\xE5\x86\x99\xE7\x9C\x9F"; // two characters
    const std::string Shot = "\xE5\x86\x99";              // the first of them
    const std::string DirOS =
        PathToOS(IncludeTrailingPathDelimiter(GetTempDir())) + "keldro_names_u_p\xE2\x98\x83";
    const AnsiString Dir = PathFromOS(DirOS);
    ASSERT_TRUE(ForceDirectories(Dir));
    TSaveDialog S(nullptr);
    S.SetInitialDir(Dir);
    S.SetFilter("All files|*.*");
    S.SetFileName(PathFromOS(Photo));
    bool Ok = false;
    Drive([&] { Ok = S.Execute(); }, {[&](TCustomForm* F) {
              auto* Name = Part<TEdit>(F, "FileName");
              ASSERT_NE(Name, nullptr);
              ASSERT_EQ(PathToOS(Name->GetText()), Photo);
              const auto Len = static_cast<WPARAM>(Name->GetText().size());
              const int Drawn = GET_X_LPARAM(Name->Perform(EM_POSFROMCHAR, Len, 0)) -
                                GET_X_LPARAM(Name->Perform(EM_POSFROMCHAR, 0, 0));
              HDC DC = GetDC(nullptr);
              HGDIOBJ Old = SelectObject(DC, Name->GetFont()->GetHandle());
              TSize Size{};
              GetTextExtentPoint32W(DC, reinterpret_cast<LPCWSTR>(u"\u5199\u771F"), 2, &Size);
              SelectObject(DC, Old);
              ReleaseDC(nullptr, DC);
              EXPECT_EQ(Drawn, Size.cx) << "the caret at the end of the name as drawn";
              F->Update();
              EXPECT_TRUE(
                  SaveWindowPng(F->GetHandle(), (testing::TempDir() + "keldro-save-names.png").c_str()));
              ASSERT_TRUE(Type(F, {XK_End, XK_BackSpace}));
              EXPECT_EQ(Name->GetText(), PathFromOS(Shot)) << "one character removed whole";
              EXPECT_EQ(PathToOS(Name->GetText()), Shot);
              F->Update();
              EXPECT_TRUE(SaveWindowPng(F->GetHandle(),
                                        (testing::TempDir() + "keldro-save-names-after.png").c_str()));
              EXPECT_TRUE(Type(F, {XK_Return}));
          }});
    EXPECT_TRUE(Ok);
    EXPECT_EQ(PathToOS(S.GetFileName()), DirOS + "/" + Shot);
    RemoveDir(Dir);
}
