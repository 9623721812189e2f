// The designer on its sample report on a real display (for example under
// xvfb-run); skipped without one. The window is read back from the X server
// and a page tab is clicked through the display's pointer.
#include "designer-demo/DesignerDemo.h"
#include "platform/db/ArrayDataSetSupport.h"
#include "platform/db/FieldDefs.h"
#include "report/designer/frBandEditorForm.h"
#include "report/designer/frColorSelector.h"
#include "report/designer/frDesign.h"
#include "report/designer/frDesignerFormat.h"
#include "report/designer/frDesignerPage.h"
#include "report/designer/frDesignerSettings.h"
#include "report/designer/frDictForm.h"
#include "report/designer/frEditorForm.h"
#include "report/designer/frInspector.h"
#include "report/engine/frBandView.h"
#include "report/engine/frDataDictionary.h"
#include "report/engine/frPage.h"
#include "report/engine/frReport.h"
#include "report/engine/frSpeedButton.h"
#include "report/engine/frSyntaxMemo.h"
#include "report/engine/frVariables.h"
#include "report/engine/frView.h"

#include "platform/rtl/Resources.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Stream.h"

#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/MenuBar.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Backend.h"
// The display's headers define names like KeyPress: they come last.
#include "../../platform/vcl/VclDemoX11Support.h"
#include "DesignerX11Support.h"
#include "DialogAnswersSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// The date routines' header names a routine Time, which the display's
// headers take for a type: the clock's hook is declared here.
void SetNowHook(std::function<TDateTime()> Hook);

namespace {

class DesignerX11Test : public TDesignerX11Test {};

// The inspector floats over the designer's Objects bar, on top of the
// designer that owns it: where a test works the bar or the page beneath,
// the inspector is put aside first, right of the designer, as a user
// would drag it.
void PutInspectorAside(TfrDesignerForm* F) {
    if (TForm* Insp = F->InspectorWindow()) Insp->SetBounds(F->GetLeft() + F->GetWidth() + 10, 120, 200, 400);
}

TEST_F(DesignerX11Test, TheWindowShowsItsBarsAndATabClickChangesThePage) {
    TDesignerDemo Demo;
    TfrDesignerForm* F = Demo.Window.get();
    ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(F->GetHandle()); })) << "the designer reaches the display";
    EXPECT_EQ(F->GetCaption(), "Designer - Untitled");
    PutInspectorAside(F);

    // The Standard bar's first glyph is a white sheet framed in black; the
    // Objects bar's text button a white box with a black letter.
    auto Inks = [&](TControl* Button) {
        int White = 0, Black = 0;
        for (int Y = 0; Y < Button->GetHeight(); ++Y)
            for (int X = 0; X < Button->GetWidth(); ++X) {
                const TPoint P = InForm(F, Button, X, Y);
                White += At(P.X, P.Y) == 0xFFFFFFu;
                Black += At(P.X, P.Y) == 0x000000u;
            }
        return std::pair{White, Black};
    };
    const bool Painted = PumpUntil([&] {
        if (!Grab(F)) return false;
        const auto [White, Black] = Inks(F->FileBtn1);
        return White > 50 && Black > 20;
    });
    if (const char* Shot = std::getenv("KELDRO_DESIGNER_PNG")) SaveWindowPng(F->GetHandle(), Shot);
    EXPECT_TRUE(Painted) << "the new-report glyph";
    const auto [White, Black] = Inks(F->OB2);
    EXPECT_GT(White, 50) << "the text object's box";
    EXPECT_GT(Black, 20) << "its frame and letter";
    // The status bar's first panel names the units.
    EXPECT_EQ(F->StatusBar1->GetPanel(0).Text, "Pixels");

    // Two tabs, the second named after the sub-report that shows it; a click
    // on it makes that page current.
    ASSERT_EQ(F->Tab1->GetTabs()->GetCount(), 2);
    EXPECT_EQ(F->Tab1->GetTabs()->Get(1), "Notes");
    EXPECT_EQ(F->CurrentPageIndex, 0);
    const TRect Tab = F->Tab1->TabRect(1);
    const TPoint Click = InForm(F, F->Tab1, (Tab.Left + Tab.Right) / 2, (Tab.Top + Tab.Bottom) / 2);
    bool Clicked = false;
    EXPECT_TRUE(PumpUntil([&] {
        if (!Clicked) Clicked = ClickOnDisplay(F->GetHandle(), Click.X, Click.Y, 1);
        return F->CurrentPageIndex == 1;
    })) << "the page behind the clicked tab";
    EXPECT_EQ(F->Tab1->GetTabIndex(), 1);
    EXPECT_EQ(F->Page->Objects.size(), 1u);
}

#ifdef KELDRO_HAVE_XTEST
// A key with Ctrl held, typed into a top-level window through XTest.
bool CtrlKeyOnDisplay(HWND Wnd, KeySym Key) {
    Display* D = XOpenDisplay(std::getenv("DISPLAY"));
    if (!D) return false;
    Window Target = GetNativeWindowHandle(Wnd);
    XSetInputFocus(D, Target, RevertToParent, CurrentTime);
    const KeyCode Ctrl = XKeysymToKeycode(D, XK_Control_L), Code = XKeysymToKeycode(D, Key);
    XTestFakeKeyEvent(D, Ctrl, True, CurrentTime);
    XTestFakeKeyEvent(D, Code, True, CurrentTime);
    XTestFakeKeyEvent(D, Code, False, CurrentTime);
    XTestFakeKeyEvent(D, Ctrl, False, CurrentTime);
    XSync(D, False);
    XCloseDisplay(D);
    return true;
}

// A plain key, typed wherever the display's keyboard goes now.
bool KeyOnDisplay(KeySym Key) {
    Display* D = XOpenDisplay(std::getenv("DISPLAY"));
    if (!D) return false;
    const KeyCode Code = XKeysymToKeycode(D, Key);
    XTestFakeKeyEvent(D, Code, True, CurrentTime);
    XTestFakeKeyEvent(D, Code, False, CurrentTime);
    XSync(D, False);
    XCloseDisplay(D);
    return true;
}

// The menu bar on the display: its captions drawn, a click on "Edit" drops
// its menu down and the accelerator of "Select all" chooses it.
TEST_F(DesignerX11Test, TheMenuBarOpensItsDropDownByThePointerAndTheKeys) {
    TDesignerDemo Demo;
    TfrDesignerForm* F = Demo.Window.get();
    ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(F->GetHandle()); })) << "the designer reaches the display";
    TMenuBar* Bar = F->GetMenuBar();
    ASSERT_NE(Bar, nullptr);
    ASSERT_EQ(Bar->ItemCount(), 4);
    auto DarkIn = [&](const TRect& R) {
        int N = 0;
        for (int Y = R.Top; Y < R.Bottom; ++Y)
            for (int X = R.Left; X < R.Right; ++X) {
                const TPoint P = InForm(F, Bar, X, Y);
                N += At(P.X, P.Y) == 0x000000u;
            }
        return N;
    };
    EXPECT_TRUE(PumpUntil([&] { return Grab(F) && DarkIn(Bar->ItemRect(0)) > 10; })) << "\"File\" is drawn";
    const Integer Objects = Integer(F->Page->Objects.size());
    ASSERT_GT(Objects, 1);
    const TRect R = Bar->ItemRect(1);
    const TPoint Click = InForm(F, Bar, (R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
    bool Sent = false;
    EXPECT_TRUE(PumpUntil([&] {
        if (!Sent) Sent = ClickOnDisplay(F->GetHandle(), Click.X, Click.Y, 1) && KeyOnDisplay(XK_a);
        return SelectedCount == Objects;
    })) << "every object selected through the Edit menu";
    EXPECT_EQ(Bar->GetOpenIndex(), -1);
}
#endif

// A whole session by the display's pointer and keyboard: insert a memo from
// the Objects bar, move and resize it by dragging, undo and redo, set its
// Left in the inspector, save; the saved report reloads and saves to the
// same bytes.
TEST_F(DesignerX11Test, AScriptedSessionInsertsMovesResizesUndoesEditsAndSaves) {
#ifndef KELDRO_HAVE_XTEST
    FAIL() << "the session needs the display's XTest extension";
#else
    // No text editor after inserting: the stored option says so.
    frInitDesigner();
    TfrDesignerOptions Options;
    Options.EditAfterInsert = false;
    frWriteDesignerOptions(Options);

    TfrDesigner Component;
    TMemoryStream Saved;
    AnsiString SavedName;
    Component.OnSaveReport = [&](TfrReport* R, AnsiString& Name, bool, bool& Ok) {
        Saved.Clear();
        R->SaveToStream(&Saved);
        Name = ConfigDir + "/session.frf";
        SavedName = Name;
        Ok = true;
    };
    TDesignerDemo Demo;
    TfrDesignerForm* F = Demo.Window.get();
    ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(F->GetHandle()); }));
    ASSERT_FALSE(F->EditAfterInsert) << "read from the per-user store";
    PutInspectorAside(F);
    HWND W = F->GetHandle();
    TControl* S = F->SurfaceControl();
    ASSERT_NE(S, nullptr);
    auto OnSurface = [&](int X, int Y) { return InForm(F, S, X, Y); };
    auto Selected = [&]() -> TfrView* {
        TfrView* Found = nullptr;
        for (TfrView* V : F->Page->Objects)
            if (V->Selected) Found = V;
        return SelectedCount == 1 ? Found : nullptr;
    };
    const std::size_t Before = F->Page->Objects.size();

    // Insert: the memo button, then a click on an empty part of the page.
    const TPoint Button = InForm(F, F->OB2, F->OB2->GetWidth() / 2, F->OB2->GetHeight() / 2);
    ASSERT_TRUE(PointerOnDisplay(W, Button.X, Button.Y, 1));
    ASSERT_TRUE(PumpUntil([&] { return F->OB2->GetDown(); })) << "the memo tool is pressed";
    TPoint P = OnSurface(401, 301);
    ASSERT_TRUE(PointerOnDisplay(W, P.X, P.Y, 1));
    ASSERT_TRUE(PumpUntil([&] { return F->Page->Objects.size() == Before + 1 && Selected(); }))
        << "a memo inserted by the click";
    TfrView* Memo = Selected();
    EXPECT_EQ(Memo->Kind, gtMemo);
    EXPECT_EQ(Memo->Left, 400);
    EXPECT_EQ(Memo->Top, 300);
    EXPECT_EQ(Memo->Width, 96);
    EXPECT_EQ(Memo->Height, 20);

    // Move: press inside, drag by (40, 40), release.
    auto Drag = [&](TPoint From, TPoint To) {
        TPoint A = OnSurface(From.X, From.Y);
        ASSERT_TRUE(PressOnDisplay(W, A.X, A.Y));
        // The surface has taken the press once it holds the pointer.
        ASSERT_TRUE(PumpUntil([&] { return GetCaptureControl() == F->SurfaceControl(); })) << "pressed";
        for (int I = 1; I <= 4; ++I) {
            TPoint M = OnSurface(From.X + (To.X - From.X) * I / 4, From.Y + (To.Y - From.Y) * I / 4);
            ASSERT_TRUE(PointerOnDisplay(W, M.X, M.Y));
            for (int K = 0; K < 5; ++K)
                Application->ProcessMessages(), GetWinBackend()->Pump(10);
        }
        TPoint B = OnSurface(To.X, To.Y);
        ASSERT_TRUE(ReleaseOnDisplay(W, B.X, B.Y));
    };
    Drag({420, 310}, {460, 350});
    ASSERT_TRUE(PumpUntil([&] { return Memo->Left == 440 && Memo->Top == 340; }))
        << "moved to " << Memo->Left << ", " << Memo->Top;
    EXPECT_EQ(Memo->Width, 96);

    // Resize: drag the bottom-right handle by (40, 20).
    Drag({440 + 96, 340 + 20}, {440 + 136, 340 + 40});
    ASSERT_TRUE(PumpUntil([&] { return Memo->Width == 136 && Memo->Height == 40; }))
        << "sized to " << Memo->Width << " x " << Memo->Height;
    EXPECT_EQ(Memo->Left, 440);
    EXPECT_EQ(Memo->Top, 340);
    // The handles stand at the new corners: the white page inverted to black.
    auto HandleAt = [&](int X, int Y) {
        const TPoint In = OnSurface(X + 1, Y + 1), Out = OnSurface(X - 1, Y - 1);
        return At(In.X, In.Y) == 0x000000u && At(Out.X, Out.Y) == 0x000000u;
    };
    const bool Handles = PumpUntil([&] {
        return Grab(F) && HandleAt(440, 340) && HandleAt(576, 380) && HandleAt(576, 340) &&
               HandleAt(440, 380);
    });
    if (const char* Shot = std::getenv("KELDRO_DESIGNER_PNG")) SaveWindowPng(F->GetHandle(), Shot);
    EXPECT_TRUE(Handles) << "handles at the four corners";

    // Undo the resize, redo it.
    ASSERT_TRUE(CtrlKeyOnDisplay(W, XK_z));
    EXPECT_TRUE(PumpUntil([&] {
        for (TfrView* V : F->Page->Objects)
            if (V->Kind == gtMemo && V->Left == 440 && V->Top == 340 && V->Width == 96 && V->Height == 20)
                return true;
        return false;
    })) << "undone";
    ASSERT_TRUE(CtrlKeyOnDisplay(W, XK_y));
    EXPECT_TRUE(PumpUntil([&] {
        for (TfrView* V : F->Page->Objects)
            if (V->Kind == gtMemo && V->Left == 440 && V->Top == 340 && V->Width == 136 && V->Height == 40)
                return true;
        return false;
    })) << "redone";
    Memo = nullptr;
    for (TfrView* V : F->Page->Objects)
        if (V->Left == 440 && V->Top == 340 && V->Width == 136) Memo = V;
    ASSERT_NE(Memo, nullptr);
    const AnsiString MemoName = Memo->Name;
    F->SelectObject(MemoName);

    // Left in the inspector: its row chosen, the value typed and Enter.
    auto* Insp = dynamic_cast<TfrInspForm*>(F->InspectorWindow());
    ASSERT_NE(Insp, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(Insp->GetHandle()) && Insp->IndexOfRow("Left") >= 0; }));
    const Integer Row = Insp->IndexOfRow("Left");
    Insp->SetItemIndex(Row);
    ASSERT_TRUE(PumpUntil([&] { return Insp->GetItemIndex() == Row && Insp->Edit1->GetVisible(); }));
    Insp->Edit1->SetFocus();
    std::vector<KeySym> Keys{XK_End};
    for (int I = 0; I < 8; ++I)
        Keys.push_back(XK_BackSpace);
    for (KeySym K : {XK_2, XK_0, XK_0, XK_Return})
        Keys.push_back(K);
    ASSERT_TRUE(TypeKeys(Insp->GetHandle(), Keys));
    EXPECT_TRUE(PumpUntil([&] { return Memo->Left == 200; })) << "Left is " << Memo->Left;

    // Save (Ctrl+S: an untitled report is saved as, through the handler).
    ASSERT_TRUE(CtrlKeyOnDisplay(W, XK_s));
    ASSERT_TRUE(PumpUntil([&] { return Saved.GetSize() > 0; })) << "saved";
    EXPECT_FALSE(F->GetModified());
    EXPECT_EQ(F->GetCaption(), "Designer - session.frf");

    // The saved stream is what a reload and a save of it give.
    std::vector<char> First(static_cast<std::size_t>(Saved.GetSize()));
    Saved.SetPosition(0);
    Saved.ReadBuffer(First.data(), static_cast<Integer>(First.size()));
    TfrReport Copy;
    Saved.SetPosition(0);
    Copy.LoadFromStream(&Saved);
    TMemoryStream Again;
    Copy.SaveToStream(&Again);
    std::vector<char> Second(static_cast<std::size_t>(Again.GetSize()));
    Again.SetPosition(0);
    Again.ReadBuffer(Second.data(), static_cast<Integer>(Second.size()));
    // Equal but for the trailer's last eight bytes: the time of the last
    // change, stamped by every save.
    ASSERT_EQ(First.size(), Second.size());
    ASSERT_GT(First.size(), 8u);
    EXPECT_TRUE(std::equal(First.begin(), First.end() - 8, Second.begin()));
    // The saved memo is the one edited.
    bool Found = false;
    auto* CopyPages = static_cast<TfrPages*>(Copy.GetPages());
    for (TfrView* V : CopyPages->GetPage(0)->Objects)
        if (V->Name == MemoName) {
            Found = true;
            EXPECT_EQ(V->Left, 200);
            EXPECT_EQ(V->Top, 340);
            EXPECT_EQ(V->Width, 136);
            EXPECT_EQ(V->Height, 40);
        }
    EXPECT_TRUE(Found) << MemoName;
    // The demonstration's report is the current one again.
    Demo.Report->Activate();
#endif
}

// "Insert band", a click on the page, and in "New band" a click on "Master
// data" and on OK: a master data band joins the page.
TEST_F(DesignerX11Test, ANewBandIsInsertedThroughItsDialog) {
#ifndef KELDRO_HAVE_XTEST
    FAIL() << "the session needs the display's XTest extension";
#else
    frInitDesigner();
    TfrDesignerOptions Options;
    Options.EditAfterInsert = false;
    frWriteDesignerOptions(Options);
    TDesignerDemo Demo;
    TfrDesignerForm* F = Demo.Window.get();
    ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(F->GetHandle()); }));
    PutInspectorAside(F);
    HWND W = F->GetHandle();
    auto MasterBands = [&] {
        int N = 0;
        for (TfrView* V : F->Page->Objects)
            if (auto* B = dynamic_cast<TfrBandView*>(V)) N += B->GetBandType() == btMasterData;
        return N;
    };
    const int Before = MasterBands();
    const std::vector<TfrView*> Old = F->Page->Objects;

    bool Played = false;
    PlayInDialog<TfrBandTypesForm>(F, [&](TfrBandTypesForm* D) {
        ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(D->GetHandle()); }));
        EXPECT_EQ(D->GetCaption(), "New band");
        // The page has a title already; a second master data band is fine.
        EXPECT_FALSE(D->Buttons[btReportTitle]->GetEnabled());
        EXPECT_TRUE(D->Buttons[btMasterData]->GetEnabled());
        TRadioButton* Master = D->Buttons[btMasterData];
        const TPoint At = D->ScreenToClient(Master->ClientToScreen(TPoint{20, Master->GetHeight() / 2}));
        bool Sent = false;
        ASSERT_TRUE(PumpUntil([&] {
            if (!Sent) Sent = ClickOnDisplay(D->GetHandle(), At.X, At.Y, 1);
            return Master->GetChecked() && D->SelectedType == btMasterData;
        })) << "Master data chosen by the click";
        ASSERT_TRUE(PumpUntil([&] { return Grab(D); }));
        if (const char* Shot = std::getenv("KELDRO_NEW_BAND_PNG")) SaveWindowPng(D->GetHandle(), Shot);
        const TPoint Ok = D->ScreenToClient(D->OkBtn->ClientToScreen(TPoint{30, 12}));
        Sent = false;
        ASSERT_TRUE(PumpUntil([&] {
            if (!Sent) Sent = ClickOnDisplay(D->GetHandle(), Ok.X, Ok.Y, 1);
            return D->GetModalResult() == mrOk;
        }));
        Played = true;
    });
    const TPoint Button = InForm(F, F->OB3, F->OB3->GetWidth() / 2, F->OB3->GetHeight() / 2);
    ASSERT_TRUE(PointerOnDisplay(W, Button.X, Button.Y, 1));
    ASSERT_TRUE(PumpUntil([&] { return F->OB3->GetDown(); })) << "the band tool is pressed";
    const TPoint P = InForm(F, F->SurfaceControl(), 301, 401);
    ASSERT_TRUE(PointerOnDisplay(W, P.X, P.Y, 1));
    ASSERT_TRUE(PumpUntil([&] { return Played && MasterBands() == Before + 1; }))
        << "a master data band inserted";
    TfrBandView* Inserted = nullptr;
    for (TfrView* V : F->Page->Objects)
        if (std::find(Old.begin(), Old.end(), V) == Old.end()) Inserted = dynamic_cast<TfrBandView*>(V);
    ASSERT_NE(Inserted, nullptr);
    EXPECT_EQ(Inserted->GetBandType(), btMasterData);
    EXPECT_EQ(Inserted->Name.substr(0, 10), "MasterData");
    Demo.Report->Activate();
#endif
}

// The data dictionary on the display: a data set dragged by the pointer from
// the list of all data sets onto the tree joins the dictionary's data sets,
// and OK writes it to the report's dictionary.
TEST_F(DesignerX11Test, ADataSetDraggedOntoTheDictionaryTreeJoinsIt) {
#ifndef KELDRO_HAVE_XTEST
    FAIL() << "the drag needs the display's XTest extension";
#else
    TDesignerDemo Demo;
    auto* Finds = new TForm(Application);
    Finds->SetName("frmFinds");
    auto* Table = new TArrayDataSet(Finds);
    Table->SetName("tbFinds");
    Table->GetFieldDefs()->Add("DEPTH", ftInteger);
    Table->GetFieldDefs()->Add("TARGET", ftString, 20);
    auto* D = new TfrDictForm(nullptr, Demo.Report.get());
    D->SetPosition(poDesigned);
    D->SetLeft(60);
    D->SetTop(60);
    D->Show();
    ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(D->GetHandle()); }));
    D->PageControl1->SetActivePage(D->TabSheet2);
    HWND W = D->GetHandle();
    auto At = [D](TControl* C, int X, int Y) {
        const TPoint S = C->ClientToScreen(TPoint{X, Y});
        const TPoint O = D->ClientToScreen(TPoint{0, 0});
        return TPoint{S.X - O.X, S.Y - O.Y};
    };
    const Integer Index = D->AllTablesLB->GetItems()->IndexOf("frmFinds.tbFinds");
    ASSERT_GE(Index, 0);
    const TRect Item = D->AllTablesLB->ItemRect(Index);
    const TPoint From = At(D->AllTablesLB, 40, (Item.Top + Item.Bottom) / 2);
    const TPoint To = At(D->FieldAliasesTree, 60, 60);
    // A click chooses the item, then the pointer drags it onto the tree.
    ASSERT_TRUE(ClickOnDisplay(W, From.X, From.Y, 1));
    ASSERT_TRUE(PumpUntil([&] { return D->AllTablesLB->GetSelected(Index); }));
    auto Settle = [] {
        for (int K = 0; K < 20; ++K)
            Application->ProcessMessages(), GetWinBackend()->Pump(10);
    };
    ASSERT_TRUE(PressOnDisplay(W, From.X, From.Y));
    Settle();
    for (int I = 1; I <= 6; ++I) {
        ASSERT_TRUE(PointerOnDisplay(W, From.X + (To.X - From.X) * I / 6, From.Y + (To.Y - From.Y) * I / 6));
        for (int K = 0; K < 5; ++K)
            Application->ProcessMessages(), GetWinBackend()->Pump(10);
    }
    ASSERT_TRUE(ReleaseOnDisplay(W, To.X, To.Y));
    TTreeNode* Root = D->FieldAliasesTree->GetItems()->GetFirstNode();
    auto Joined = [&] {
        for (Integer I = 0; I < Root->GetCount(); ++I)
            if (Root->GetItem(I)->GetText() == "frmFinds.tbFinds") return true;
        return false;
    };
    ASSERT_TRUE(PumpUntil(Joined)) << "the data set is a node of the tree";
    EXPECT_EQ(D->AllTablesLB->GetItems()->IndexOf("frmFinds.tbFinds"), -1);
    EXPECT_EQ(D->FieldAliases->IndexOf("frmFinds.tbFinds"), 0);
    if (const char* Shot = std::getenv("KELDRO_DICTIONARY_PNG")) {
        // Each tab as the display shows it, to be looked at.
        for (Integer Tab = 0; Tab < 3; ++Tab) {
            D->PageControl1->SetActivePageIndex(Tab);
            Settle();
            SaveWindowPng(W, (std::string(Shot) + "-" + std::to_string(Tab) + ".png").c_str());
        }
        D->PageControl1->SetActivePage(D->TabSheet2);
    }
    // OK writes the copies into the report's dictionary.
    // (The display's headers take the name Button1: the button is found by it.)
    auto* OkButton = dynamic_cast<TControl*>(D->FindComponent("Button1"));
    ASSERT_NE(OkButton, nullptr);
    const TPoint Ok = At(OkButton, OkButton->GetWidth() / 2, OkButton->GetHeight() / 2);
    ASSERT_TRUE(ClickOnDisplay(W, Ok.X, Ok.Y, 1));
    EXPECT_TRUE(
        PumpUntil([&] { return Demo.Report->Dictionary->FieldAliases->IndexOf("frmFinds.tbFinds") >= 0; }));
    D->Free();
    delete Finds;
#endif
}

// The fill colour of a selected text: its button opens the colour grid, a
// click on red chooses it; the button's glyph and the object's fill read red.
TEST_F(DesignerX11Test, RedFromTheColourGridFillsTheSelection) {
#ifndef KELDRO_HAVE_XTEST
    FAIL() << "the session needs the display's XTest extension";
#else
    TDesignerDemo Demo;
    TfrDesignerForm* F = Demo.Window.get();
    ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(F->GetHandle()); }));
    HWND W = F->GetHandle();
    F->SelectObject("Depth");
    TfrView* Memo = nullptr;
    for (TfrView* V : F->Page->Objects)
        if (V->Name == "Depth") Memo = V;
    ASSERT_NE(Memo, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return SelectedCount == 1 && Memo->Selected && F->ClB1->GetEnabled(); }));
    auto* Picker = dynamic_cast<TColorSelector*>(F->ColorPicker);
    ASSERT_NE(Picker, nullptr);

    const TPoint Fill = InForm(F, F->ClB1, F->ClB1->GetWidth() / 2, F->ClB1->GetHeight() / 2);
    ASSERT_TRUE(PointerOnDisplay(W, Fill.X, Fill.Y, 1));
    ASSERT_TRUE(PumpUntil([&] { return Picker->GetVisible(); })) << "the grid drops down";
    const Integer Red = 10; // the eleventh of the sixteen colours
    TControl* Cell = Picker->ColorButtons[size_t(Red)];
    const TPoint Click = InForm(F, Cell, 11, 11);
    ASSERT_TRUE(PumpUntil([&] { return Grab(F) && At(Click.X, Click.Y) == 0xFF0000u; }))
        << "the red cell shows red";
    ASSERT_TRUE(PointerOnDisplay(W, Click.X, Click.Y, 1));
    ASSERT_TRUE(PumpUntil([&] { return !Picker->GetVisible() && Memo->FillColor == 0x0000FFu; }))
        << "the fill is " << std::hex << Memo->FillColor;
    EXPECT_EQ(frGlyphColor(F->ClB1), 0x0000FF);
    // On the display the button shows red pixels of its glyph.
    auto RedOnButton = [&] {
        for (int Y = 0; Y < F->ClB1->GetHeight(); ++Y)
            for (int X = 0; X < F->ClB1->GetWidth(); ++X) {
                const TPoint P = InForm(F, F->ClB1, X, Y);
                if (At(P.X, P.Y) == 0xFF0000u) return true;
            }
        return false;
    };
    EXPECT_TRUE(PumpUntil([&] { return Grab(F) && RedOnButton(); })) << "the fill button's glyph";
    if (const char* Shot = std::getenv("KELDRO_DESIGNER_PNG")) SaveWindowPng(F->GetHandle(), Shot);
#endif
}

#ifdef KELDRO_HAVE_XTEST
// Text typed as the keyboard types it: each character by its key, with
// Shift where the keyboard's map puts it on the shifted level; '\n' is
// Return. The window gets the display's keyboard focus first.
bool TypeText(HWND Wnd, const std::string& Text) {
    Display* D = XOpenDisplay(std::getenv("DISPLAY"));
    if (!D) return false;
    XSetInputFocus(D, GetNativeWindowHandle(Wnd), RevertToParent, CurrentTime);
    const KeyCode ShiftCode = XKeysymToKeycode(D, XK_Shift_L);
    bool Ok = true;
    for (const char C : Text) {
        const KeySym Sym = C == '\n' ? KeySym(XK_Return) : KeySym(static_cast<unsigned char>(C));
        const KeyCode Code = XKeysymToKeycode(D, Sym);
        if (!Code) {
            Ok = false;
            break;
        }
        int PerCode = 0;
        KeySym* Map = XGetKeyboardMapping(D, Code, 1, &PerCode);
        const bool Shift = Map && PerCode > 1 && Map[0] != Sym && Map[1] == Sym;
        if (Map) XFree(Map);
        if (Shift) XTestFakeKeyEvent(D, ShiftCode, True, CurrentTime);
        XTestFakeKeyEvent(D, Code, True, CurrentTime);
        XTestFakeKeyEvent(D, Code, False, CurrentTime);
        if (Shift) XTestFakeKeyEvent(D, ShiftCode, False, CurrentTime);
    }
    XSync(D, False);
    XCloseDisplay(D);
    return Ok;
}

// The user's part in a modal form of the layer (a file dialog), found by its
// caption once it is the active form; cancelled when the script leaves it
// open.
void PlayInForm(TComponent* Owner, const AnsiString& Caption, std::function<void(TCustomForm*)> Script) {
    auto* Timer = new TTimer(Owner);
    Timer->SetInterval(10);
    Timer->SetOnTimer([Timer, Caption, Script](TObject*) {
        TCustomForm* Form = Screen->GetActiveForm();
        if (!Form || Form->GetCaption() != Caption) return;
        Timer->SetEnabled(false);
        ScopeGuard Close([Form] {
            if (Form->GetModalResult() == mrNone) Form->SetModalResult(mrCancel);
        });
        Script(Form);
    });
    Timer->SetEnabled(true);
}

// True when the display's pointer is over Wnd's window and no other window
// covers it there.
bool PointerOver(HWND Wnd) {
    Display* D = XOpenDisplay(std::getenv("DISPLAY"));
    if (!D) return false;
    Window Root = 0, Child = 0;
    int RX = 0, RY = 0, X = 0, Y = 0;
    unsigned Mask = 0;
    XQueryPointer(D, DefaultRootWindow(D), &Root, &Child, &RX, &RY, &X, &Y, &Mask);
    XCloseDisplay(D);
    return Child != 0 && Child == GetNativeWindowHandle(Wnd);
}

std::vector<char> FileBytes(const std::string& Name) {
    std::vector<char> Bytes;
    if (FILE* F = std::fopen(Name.c_str(), "rb")) {
        char Buf[4096];
        for (std::size_t N; (N = std::fread(Buf, 1, sizeof Buf, F)) > 0;)
            Bytes.insert(Bytes.end(), Buf, Buf + N);
        std::fclose(F);
    }
    return Bytes;
}
#endif

// The designer's whole demonstration by the display's pointer and keyboard,
// on the program's own template: opened through the file dialog, a caption
// moved and sized by dragging, both undone and redone, its text and script
// edited in the text editor, its Top typed in the inspector, saved; reopened
// through the file dialog it shows the edits, and saved again (as another
// file) it gives the same bytes.
TEST_F(DesignerX11Test, TheProgramsTemplateIsEditedByHandSavedReopenedAndSavedToTheSameBytes) {
#ifndef KELDRO_HAVE_XTEST
    FAIL() << "the session needs the display's XTest extension";
#else
    // Every save stamps the time of the last change: one instant for the
    // whole session, so that two saves of the same report are equal.
    SetNowHook([] { return TDateTime(46159.5); }); // 2026-05-17 12:00
    ScopeGuard Clock([] { SetNowHook(nullptr); });
    TDesignerDemo Demo;
    TfrDesignerForm* F = Demo.Window.get();
    // Tall enough to show the page below the card.
    F->SetBounds(0, 0, 1000, 1000);
    const std::string Path = ConfigDir + "/cards.frf";
    {
        TfrReport Template;
        // Taken in as the print form takes it from its form data.
        TResourceStream Stream(HInstance, "PRINTTEMPLATE", RT_RCDATA);
        Template.StoreInDFM = true;
        Template.ReadBinaryData(&Stream);
        Template.Loaded();
        Template.SaveToFile(Path);
    }
    Demo.Report->Activate();
    const std::vector<char> Original = FileBytes(Path);
    ASSERT_FALSE(Original.empty());
    ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(F->GetHandle()); }));
    HWND W = F->GetHandle();
    TfrDesignerPage* S = F->Surface;
    ASSERT_NE(S, nullptr);
    auto OnSurface = [&](int X, int Y) { return InForm(F, S, X, Y); };

    // Open: Ctrl+O, the file's path typed into the dialog and Return.
    bool Opened = false;
    PlayInForm(F, "Open", [&](TCustomForm* D) {
        ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(D->GetHandle()); }));
        ASSERT_TRUE(TypeText(D->GetHandle(), Path + "\n"));
        ASSERT_TRUE(PumpUntil([&] { return D->GetModalResult() == mrOk; }));
        Opened = true;
    });
    ASSERT_TRUE(CtrlKeyOnDisplay(W, XK_o));
    ASSERT_TRUE(PumpUntil([&] { return Opened && F->DocumentName == Path; })) << "the template opened";
    EXPECT_EQ(F->GetCaption(), "Designer - cards.frf");
    const AnsiString Name = "PreferencesCaption1";
    auto Caption = [&]() -> TfrView* {
        for (TfrView* V : F->Page->Objects)
            if (V->Name == Name) return V;
        return nullptr;
    };
    TfrView* Memo = Caption();
    ASSERT_NE(Memo, nullptr);
    ASSERT_EQ(Memo->Memo->GetText(), "Contrast\r\n");
    ASSERT_EQ(Memo->Left, 278);
    ASSERT_EQ(Memo->Top, 244);
    ASSERT_EQ(Memo->Width, 124);
    ASSERT_EQ(Memo->Height, 18);

    // A drag on the surface in Steps equal steps: the button pressed, each
    // step of the pointer taken in (Arrived), the button released.
    auto Drag = [&](TPoint From, TPoint By, int Steps, std::function<bool(int)> Arrived) {
        const TPoint A = OnSurface(From.X, From.Y);
        ASSERT_TRUE(PressOnDisplay(W, A.X, A.Y));
        ASSERT_TRUE(PumpUntil([&] { return S->ButtonDown; })) << "the button is down";
        for (int I = 1; I <= Steps; ++I) {
            const TPoint M = OnSurface(From.X + By.X * I / Steps, From.Y + By.Y * I / Steps);
            ASSERT_TRUE(PointerOnDisplay(W, M.X, M.Y));
            ASSERT_TRUE(PumpUntil([&] { return Arrived(I); })) << "step " << I;
        }
        const TPoint B = OnSurface(From.X + By.X, From.Y + By.Y);
        ASSERT_TRUE(ReleaseOnDisplay(W, B.X, B.Y));
        ASSERT_TRUE(PumpUntil([&] { return !S->ButtonDown; })) << "the button is up";
    };

    // Move: pressed inside the caption and dragged up and left onto the
    // sensitivity group, in whole grid steps.
    Drag({Memo->Left + 60, Memo->Top + 9}, {-200, -80}, 5,
         [&](int I) { return Memo->Left == 278 - 40 * I && Memo->Top == 244 - 16 * I; });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(SelectedCount, 1);
    EXPECT_TRUE(Memo->Selected);
    EXPECT_EQ(Memo->Width, 124);
    EXPECT_EQ(Memo->Height, 18);
    EXPECT_TRUE(F->GetModified());

    // Size: its bottom-right handle dragged by (40, 20).
    Drag({78 + 124, 164 + 18}, {40, 20}, 5,
         [&](int I) { return Memo->Width == 124 + 8 * I && Memo->Height == 18 + 4 * I; });
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Memo->Left, 78);
    EXPECT_EQ(Memo->Top, 164);

    // Undo takes the size back, Redo gives it again.
    auto Bounds = [&](Integer X, Integer Y, Integer Wd, Integer H) {
        TfrView* V = Caption();
        return V && V->Left == X && V->Top == Y && V->Width == Wd && V->Height == H;
    };
    ASSERT_TRUE(CtrlKeyOnDisplay(W, XK_z));
    ASSERT_TRUE(PumpUntil([&] { return Bounds(78, 164, 124, 18); })) << "the size undone";
    ASSERT_TRUE(CtrlKeyOnDisplay(W, XK_z));
    ASSERT_TRUE(PumpUntil([&] { return Bounds(278, 244, 124, 18); })) << "the move undone";
    ASSERT_TRUE(CtrlKeyOnDisplay(W, XK_y));
    ASSERT_TRUE(PumpUntil([&] { return Bounds(78, 164, 124, 18); })) << "the move redone";
    ASSERT_TRUE(CtrlKeyOnDisplay(W, XK_y));
    ASSERT_TRUE(PumpUntil([&] { return Bounds(78, 164, 164, 38); })) << "the size redone";
    Memo = Caption();

    // The text editor, by a double-click on the caption: a word added to its
    // text, a statement to its script, OK.
    bool Edited = false;
    PlayInDialog<TfrEditorForm>(F, [&](TfrEditorForm* D) {
        HWND E = D->GetHandle();
        ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(E); }));
        EXPECT_EQ(D->GetCaption(), "Text editor");
        EXPECT_EQ(D->M1->GetText(), "Contrast\r\n");
        ASSERT_EQ(D->M2->GetLines()->GetCount(), 3) << "an empty script shows begin and end";
        auto ClickIn = [&](TControl* C) {
            const TPoint P = InForm(D, C, C->GetWidth() / 2, 8);
            return PointerOnDisplay(E, P.X, P.Y, 1);
        };
        ASSERT_TRUE(ClickIn(D->M1));
        ASSERT_TRUE(PumpUntil([&] { return D->ActivePane() == D->M1; }));
        ASSERT_TRUE(CtrlKeyOnDisplay(E, XK_Home));
        ASSERT_TRUE(TypeKeys(E, {XK_End}));
        ASSERT_TRUE(TypeText(E, " level"));
        ASSERT_TRUE(PumpUntil([&] { return D->M1->GetText() == "Contrast level\r\n"; })) << D->M1->GetText();
        ASSERT_TRUE(ClickIn(D->ScriptPanel));
        ASSERT_TRUE(PumpUntil([&] { return D->ActivePane() == static_cast<TWinControl*>(D->M2); }));
        ASSERT_TRUE(CtrlKeyOnDisplay(E, XK_Home));
        ASSERT_TRUE(TypeKeys(E, {XK_Down, XK_End}));
        ASSERT_TRUE(TypeText(E, "FillColor := clYellow;"));
        // The end of a blank line is its first column.
        ASSERT_TRUE(PumpUntil([&] { return Trim(D->M2->GetLines()->Get(1)) == "FillColor := clYellow;"; }))
            << D->M2->GetLines()->GetText();
        ASSERT_TRUE(PumpUntil([&] { return Grab(D); }));
        const TPoint Ok = InForm(D, D->OkBtn, D->OkBtn->GetWidth() / 2, D->OkBtn->GetHeight() / 2);
        ASSERT_TRUE(PointerOnDisplay(E, Ok.X, Ok.Y, 1));
        ASSERT_TRUE(PumpUntil([&] { return D->GetModalResult() == mrOk; })) << "the script compiles";
        Edited = true;
    });
    const TPoint Inside = OnSurface(78 + 80, 164 + 19);
    ASSERT_TRUE(PointerOnDisplay(W, Inside.X, Inside.Y, 1));
    ASSERT_TRUE(PointerOnDisplay(W, Inside.X, Inside.Y, 1));
    ASSERT_TRUE(PumpUntil([&] { return Edited && !dynamic_cast<TfrEditorForm*>(Screen->GetActiveForm()); }));
    EXPECT_EQ(Memo->Memo->GetText(), "Contrast level\r\n");
    ASSERT_EQ(Memo->Script->GetCount(), 3);
    EXPECT_EQ(Memo->Script->Get(0), "begin");
    EXPECT_EQ(Trim(Memo->Script->Get(1)), "FillColor := clYellow;");
    EXPECT_EQ(Memo->Script->Get(2), "end");
    const AnsiString Script = Memo->Script->GetText();

    // The inspector: the Top row chosen by a click and the arrow keys, 600
    // typed and Return; the caption goes below the card.
    TfrInspForm* Insp = F->Inspector;
    ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(Insp->GetHandle()) && Insp->IndexOfRow("Top") >= 0; }));
    const Integer TopRow = Insp->IndexOfRow("Top");
    HWND I = Insp->GetHandle();
    // The inspector floats over the designer, which the clicks above brought
    // up: the designer owns it, so it stays on top and the clicks on its
    // rows are its own.
    const TPoint First = InForm(Insp, Insp->PaintBox1, 20, Insp->GetRowHeight() / 2);
    {
        TPoint OnScreen = First;
        ClientToScreen(I, &OnScreen);
        TRect Designer;
        GetWindowRect(W, &Designer);
        ASSERT_TRUE(PtInRect(&Designer, OnScreen)) << "the inspector's first row lies over the designer";
    }
    ASSERT_TRUE(PointerOnDisplay(I, First.X, First.Y));
    ASSERT_TRUE(PumpUntil([&] { return PointerOver(I); })) << "the inspector on top there";
    ASSERT_TRUE(PointerOnDisplay(I, First.X, First.Y));
    ASSERT_TRUE(PointerOnDisplay(I, First.X, First.Y, 1));
    ASSERT_TRUE(PumpUntil([&] { return Insp->GetItemIndex() == 0; })) << "the first row chosen";
    while (Insp->GetItemIndex() < TopRow) {
        const Integer Was = Insp->GetItemIndex();
        ASSERT_TRUE(TypeKeys(I, {XK_Down}));
        ASSERT_TRUE(PumpUntil([&] { return Insp->GetItemIndex() == Was + 1; })) << "row " << Was + 1;
    }
    ASSERT_EQ(Insp->Edit1->GetText(), "164");
    ASSERT_TRUE(TypeText(I, "600\n"));
    ASSERT_TRUE(PumpUntil([&] { return Bounds(78, 600, 164, 38); })) << "Top is " << Caption()->Top;
    Memo = Caption();

    // On the display the caption stands alone on the page below the card:
    // its handles at its corners (the white page inverted; inside the
    // top-left corner lies the mark of its script) and its text.
    auto Shown = [&] {
        auto Handle = [&](int X, int Y, bool Inside) {
            const TPoint In = OnSurface(X + 1, Y + 1), Out = OnSurface(X - 1, Y - 1);
            return (!Inside || At(In.X, In.Y) == 0x000000u) && At(Out.X, Out.Y) == 0x000000u;
        };
        if (!Grab(F) || !Handle(78, 600, false) || !Handle(78 + 164, 600 + 38, true) ||
            !Handle(78 + 164, 600, true) || !Handle(78, 600 + 38, true))
            return false;
        int Ink = 0;
        for (int Y = 600 + 4; Y < 600 + 34; ++Y)
            for (int X = 78 + 4; X < 78 + 160; ++X) {
                const TPoint P = OnSurface(X, Y);
                const std::uint32_t C = At(P.X, P.Y);
                Ink += ((C >> 16) & 0xFF) < 0x80 && ((C >> 8) & 0xFF) < 0x80 && (C & 0xFF) < 0x80;
            }
        return Ink > 40;
    };
    const bool WasShown = PumpUntil(Shown);
    if (const char* Shot = std::getenv("KELDRO_DESIGNER_PNG")) SaveWindowPng(W, Shot);
    ASSERT_TRUE(WasShown) << "the caption drawn where the inspector put it";

    // Save: Ctrl+S writes the opened file.
    ASSERT_TRUE(CtrlKeyOnDisplay(W, XK_s));
    ASSERT_TRUE(PumpUntil([&] { return !F->GetModified(); })) << "saved";
    const std::vector<char> Saved = FileBytes(Path);
    ASSERT_FALSE(Saved.empty());
    EXPECT_NE(Saved, Original);

    // Reopen through the file dialog: the history goes, the caption is as
    // it was saved.
    ASSERT_GT(F->History.Length(ubUndo), 0);
    Opened = false;
    PlayInForm(F, "Open", [&](TCustomForm* D) {
        ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(D->GetHandle()); }));
        ASSERT_TRUE(TypeText(D->GetHandle(), Path + "\n"));
        ASSERT_TRUE(PumpUntil([&] { return D->GetModalResult() == mrOk; }));
        Opened = true;
    });
    ASSERT_TRUE(CtrlKeyOnDisplay(W, XK_o));
    ASSERT_TRUE(PumpUntil([&] { return Opened && F->History.Length(ubUndo) == 0; })) << "reopened";
    EXPECT_EQ(F->DocumentName, Path);
    Memo = Caption();
    ASSERT_NE(Memo, nullptr);
    EXPECT_FALSE(Memo->Selected);
    EXPECT_TRUE(Bounds(78, 600, 164, 38));
    EXPECT_EQ(Memo->Memo->GetText(), "Contrast level\r\n");
    EXPECT_EQ(Memo->Script->GetText(), Script);
    // A click selects it where it was saved.
    const TPoint Click = OnSurface(78 + 80, 600 + 19);
    ASSERT_TRUE(PointerOnDisplay(W, Click.X, Click.Y, 1));
    ASSERT_TRUE(PumpUntil([&] { return SelectedCount == 1 && Memo->Selected; }));
    EXPECT_TRUE(PumpUntil(Shown)) << "the reopened caption drawn with its handles";

    // Unchanged, Save is not offered: saved again as another file through
    // File, "Save as..." and the save dialog, it gives the same bytes.
    EXPECT_FALSE(F->FileBtn3->GetEnabled());
    const std::string Again = ConfigDir + "/again.frf";
    bool SavedAs = false;
    PlayInForm(F, "Save As", [&](TCustomForm* D) {
        ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(D->GetHandle()); }));
        // The dialog offers the document's name: replaced by the new one.
        auto* NameEdit = dynamic_cast<TEdit*>(D->FindComponent("FileName"));
        ASSERT_NE(NameEdit, nullptr);
        EXPECT_EQ(NameEdit->GetText(), "cards.frf");
        ASSERT_TRUE(TypeKeys(D->GetHandle(), {XK_End}));
        for (std::size_t K = 0; K < std::string("cards.frf").size(); ++K)
            ASSERT_TRUE(TypeKeys(D->GetHandle(), {XK_BackSpace}));
        ASSERT_TRUE(TypeText(D->GetHandle(), Again + "\n"));
        ASSERT_TRUE(PumpUntil([&] { return D->GetModalResult() == mrOk; }));
        SavedAs = true;
    });
    TMenuBar* Bar = F->GetMenuBar();
    ASSERT_NE(Bar, nullptr);
    const TRect FileItem = Bar->ItemRect(0);
    const TPoint File =
        InForm(F, Bar, (FileItem.Left + FileItem.Right) / 2, (FileItem.Top + FileItem.Bottom) / 2);
    // The menu runs its own loop once dropped down: the click and the
    // accelerator go together.
    bool Sent = false;
    ASSERT_TRUE(PumpUntil([&] {
        if (!Sent) Sent = PointerOnDisplay(W, File.X, File.Y, 1) && KeyOnDisplay(XK_a);
        return SavedAs && F->DocumentName == Again;
    })) << "saved as";
    EXPECT_EQ(FileBytes(Again), Saved);
    EXPECT_EQ(F->GetCaption(), "Designer - again.frf");
    Demo.Report->Activate();
#endif
}

// The program's card template on the designer's page: its header is a dark
// box, and the backup's name and date over it are white texts without
// fill. On the display they read white on the header's colour, as on the
// printed card, and stay so once the header is selected and redrawn.
TEST_F(DesignerX11Test, TheCardsTitleReadsWhiteOnItsDarkHeader) {
    TDesignerDemo Demo;
    TfrDesignerForm* F = Demo.Window.get();
    F->SetBounds(0, 0, 1000, 1000);
    PutInspectorAside(F);
    {
        TResourceStream Stream(HInstance, "PRINTTEMPLATE", RT_RCDATA);
        Demo.Report->StoreInDFM = true;
        F->Page = nullptr;
        Demo.Report->ReadBinaryData(&Stream);
        Demo.Report->Loaded();
    }
    Demo.Report->Activate();
    // As the Open command takes a report in: the new page, nothing selected.
    F->SetCurrentPage(0);
    F->UnselectAll();
    F->SelectionFollows();
    ASSERT_TRUE(PumpUntil([&] { return IsOnDisplay(F->GetHandle()); }));
    TfrDesignerPage* S = F->Surface;
    auto Find = [&](const char* Name) -> TfrView* {
        for (TfrView* V : F->Page->Objects)
            if (V->Name == Name) return V;
        return nullptr;
    };
    TfrView* Header = Find("Header");
    ASSERT_NE(Header, nullptr);
    const std::uint32_t Dark = Rgb(TColor(Header->FillColor));
    // White and dark pixels inside a text's rectangle (a pixel in from its
    // edges), read from the display.
    auto Inks = [&](TfrView* V) {
        std::pair<int, int> N{0, 0};
        for (int Y = V->Top + 1; Y < V->Top + V->Height - 1; ++Y)
            for (int X = V->Left + 1; X < V->Left + V->Width - 1; ++X) {
                const TPoint P = InForm(F, S, X, Y);
                N.first += At(P.X, P.Y) == 0xFFFFFFu;
                N.second += At(P.X, P.Y) == Dark;
            }
        return N;
    };
    for (const char* Name : {"BackupName", "BackupDate"}) {
        TfrView* Text = Find(Name);
        ASSERT_NE(Text, nullptr) << Name;
        ASSERT_EQ(Text->FillColor, clNoColor) << Name;
        const int Area = (Text->Width - 2) * (Text->Height - 2);
        for (bool Selected : {false, true}) {
            if (Selected) {
                // Clicked on the header beside the texts: selected and drawn
                // again up to itself.
                F->SelectObject("Header");
                ASSERT_TRUE(Header->Selected);
            }
            bool Read = PumpUntil([&] {
                if (!Grab(F)) return false;
                const auto [White, Fill] = Inks(Text);
                return White > 30 && Fill > Area / 2;
            });
            if (const char* Shot = std::getenv("KELDRO_CARD_PNG")) SaveWindowPng(F->GetHandle(), Shot);
            const auto [White, Fill] = Inks(Text);
            EXPECT_TRUE(Read) << Name << (Selected ? ", header selected" : "") << ": " << White
                              << " white and " << Fill << " dark of " << Area << " pixels";
        }
    }
}

} // namespace
