// The flat combo and the font combo: recent fonts at the top and in the
// registry, the list and preview opening above near the screen's bottom,
// the registry left alone without recent fonts, and the combo edit.
#include "report/engine/frFontComboBox.h"
#include "report/engine/frComboBox.h"

#include "../../platform/vcl/VclInputSupport.h"
#include "report/engine/frComboEdit.h"
#include "report/engine/frSpeedButton.h"

#include "platform/os/PlatformOS.h"
#include "platform/rtl/Registry.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Gdi.h"
#include "platform/win/SysColors.h"
#include "platform/win/Windows.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Fixture for these tests: it points XDG_CONFIG_HOME at a fresh temporary directory and shows one
// form. Combos made with Form as owner are freed along with it, so a test frees one itself only
// when it must be gone sooner.
class FontCombo : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char Dir[] = "/tmp/keldro-fontcombo-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(Dir));
        ConfigDir = Dir;
        // Set before the platform and the application start, so that whatever they read from the
        // environment already finds the temporary directory.
        setenv("XDG_CONFIG_HOME", Dir, 1);
        InitPlatformOS();
        InitApplication();
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 400, 300);
        Form->Show();
    }
    void TearDown() override {
        // The form and the combos it owns go first, while the application still exists; the
        // directory is removed last, once nothing uses it.
        Form->Free();
        DoneApplication();
        TestResetWindowSystem();
        unsetenv("XDG_CONFIG_HOME");
        std::filesystem::remove_all(ConfigDir);
    }
    // Makes a filled combo. Top lets a second one stand on the form beside the first, and pumping
    // the messages lets pending window work finish before the test looks at it.
    TfrFontComboBox* NewCombo(int Top = 10) {
        auto* C = new TfrFontComboBox(Form);
        C->SetParent(Form);
        C->SetTop(Top);
        C->Reset();
        TestPumpMessages();
        return C;
    }
    // Picks the item named Name (its alphabetical place) as the user does:
    // the list opened, the item chosen, the list closed.
    static void Choose(TfrFontComboBox* C, const AnsiString& Name) {
        TStrings* Items = C->GetItems();
        Integer At = -1;
        // Searched from the end because a recent font's name may stand twice: in the block at the
        // top and at its alphabetical place. A search from the start would stop at the recent
        // copy.
        for (Integer I = Items->GetCount() - 1; I >= 0; --I)
            if (Items->Get(I) == Name) {
                At = I;
                break;
            }
        // A failed ASSERT leaves only this helper, not the calling test, which then goes on
        // without a pick.
        ASSERT_GE(At, 0) << Name;
        C->SetDroppedDown(true);
        C->ListPicked(At);
        TestPumpMessages();
    }
    // GetRecentCount gives the index of the last recent item, not a number of items: -1 for none,
    // 1 after two fonts, 4 after five. Hence the <= in the loop.
    std::vector<AnsiString> Recent(TfrFontComboBox* C) {
        std::vector<AnsiString> R;
        for (Integer I = 0; I <= C->GetRecentCount(); ++I)
            R.push_back(C->GetItems()->Get(I));
        return R;
    }
    // Reads the registry directly, past any combo. A missing key gives an empty vector; a present
    // key gives five entries, blank where a value is missing, so the two states can be told apart.
    std::vector<AnsiString> Stored() {
        TRegistry Reg;
        Reg.SetRootKey(HKEY_CURRENT_USER);
        std::vector<AnsiString> R;
        if (!Reg.OpenKeyReadOnly(frDefaultMRURegKey)) return R;
        for (int I = 0; I < 5; ++I)
            R.push_back(Reg.ValueExists("Font" + std::to_string(I))
                            ? Reg.ReadString("Font" + std::to_string(I))
                            : "");
        return R;
    }

    TForm* Form = nullptr;
    // Kept from SetUp, whose Dir is a local array, so that TearDown can remove the directory.
    std::string ConfigDir;
};

} // namespace

TEST_F(FontCombo, Defaults) {
    TfrFontComboBox* C = NewCombo();
    EXPECT_EQ(12, C->GetDropDownCount());
    EXPECT_EQ(150, C->GetWidth());
    EXPECT_EQ(16, C->GetEditOffset());
    EXPECT_TRUE(C->GetReadOnly());
    EXPECT_TRUE(C->GetShowMRU());
    EXPECT_EQ(frDefaultMRURegKey, C->GetMRURegKey());
    C->SetMRURegKey("\\Other");
    EXPECT_EQ("\\Other", C->GetMRURegKey());
    C->SetMRURegKey("");
    EXPECT_EQ("\\Software\\RariDudore\\MRUFont", C->GetMRURegKey());
    ASSERT_NE(nullptr, C->GetTrueTypeMark());
    EXPECT_EQ(15, C->GetTrueTypeMark()->GetWidth());
    EXPECT_EQ(12, C->GetTrueTypeMark()->GetHeight());
    EXPECT_NE(nullptr, C->GetListWindow());
    EXPECT_EQ(C->GetEditHandle(), C->GetChildWindow());
    // -1 is the index before the first item, meaning that there is no recent block.
    EXPECT_EQ(-1, C->GetRecentCount());
    ASSERT_GE(C->GetItems()->GetCount(), 7) << "the fonts the machine has";
    // Outline faces carry font type 4.
    bool Outline = false;
    // The object slot holds the font type as a plain number, so it is cast and masked, never
    // followed as a pointer. One face with the bit set is enough.
    for (Integer I = 0; I < C->GetItems()->GetCount(); ++I)
        Outline |= (reinterpret_cast<std::uintptr_t>(C->GetItems()->GetObject(I)) & 4) != 0;
    EXPECT_TRUE(Outline);
}

TEST_F(FontCombo, RecentFonts) {
    TfrFontComboBox* C = NewCombo();
    TStrings* Items = C->GetItems();
    ASSERT_GE(Items->GetCount(), 7);
    // The names are copied before the first pick, since each pick may reorder the items and an
    // index would then mean another font.
    std::vector<AnsiString> Names;
    for (Integer I = 0; I < 7; ++I)
        Names.push_back(Items->Get(I));
    // The first item changes nothing.
    Choose(C, Names[0]);
    EXPECT_EQ(-1, C->GetRecentCount());
    // Either state passes here: no key at all, or a key holding no fonts.
    EXPECT_TRUE(Stored().empty() || Stored() == std::vector<AnsiString>(5, "")) << "registry untouched";
    // Six different fonts keep the five latest, newest first.
    for (int I = 1; I <= 6; ++I)
        Choose(C, Names[static_cast<std::size_t>(I)]);
    // Names[1] to Names[6] were picked in turn, so the sixth pick pushes out Names[1], the oldest.
    const std::vector<AnsiString> Five{Names[6], Names[5], Names[4], Names[3], Names[2]};
    EXPECT_EQ(Five, Recent(C));
    EXPECT_EQ(Five, Stored());
    // The selection follows the picked font to the top of the recent block instead of staying at
    // its alphabetical place.
    EXPECT_EQ(0, C->GetItemIndex());
    // A recent font moves to the top without a copy.
    const Integer Before = Items->GetCount();
    // The third of the five is picked: 6, 5, 4, 3, 2 becomes 4, 6, 5, 3, 2. The fonts ahead of it
    // move down one, and those behind it stay.
    Choose(C, Names[4]);
    EXPECT_EQ((std::vector<AnsiString>{Names[4], Names[6], Names[5], Names[3], Names[2]}), Recent(C));
    EXPECT_EQ(Before, Items->GetCount());
    // A new run reads them back.
    TfrFontComboBox* D = NewCombo(60);
    EXPECT_EQ(Recent(C), Recent(D));
}

TEST_F(FontCombo, ARecentFontNoLongerInstalledIsDropped) {
    const AnsiString Installed = NewCombo()->GetItems()->Get(2);
    {
        // The inner block ends this TRegistry before the combo under test is made and reads the
        // same key.
        TRegistry Reg;
        Reg.SetRootKey(HKEY_CURRENT_USER);
        ASSERT_TRUE(Reg.OpenKey(frDefaultMRURegKey, true));
        Reg.WriteString("Font0", "Keldro Missing Face");
        Reg.WriteInteger("FontType0", 4);
        Reg.WriteString("Font1", Installed);
        Reg.WriteInteger("FontType1", 4);
    }
    TfrFontComboBox* C = NewCombo(60);
    // In the combo the block closes up: the missing font in slot 0 is dropped, and the installed
    // one from slot 1 becomes item 0.
    EXPECT_EQ(std::vector<AnsiString>{Installed}, Recent(C));
    EXPECT_EQ(4u, reinterpret_cast<std::uintptr_t>(C->GetItems()->GetObject(0))) << "its stored type";
    // In the registry the slots do not close up: slot 0 is blanked and the installed font stays in
    // slot 1 until a later pick.
    EXPECT_EQ((std::vector<AnsiString>{"", Installed, "", "", ""}), Stored());
    TRegistry Reg;
    Reg.SetRootKey(HKEY_CURRENT_USER);
    ASSERT_TRUE(Reg.OpenKeyReadOnly(frDefaultMRURegKey));
    EXPECT_EQ(0, Reg.ReadInteger("FontType0"));
}

TEST_F(FontCombo, WithoutRecentFontsTheRegistryStaysUntouched) {
    auto* C = new TfrFontComboBox(Form);
    // Turned off before the combo gets its parent and is filled, so no step of its set-up runs
    // with recent fonts on.
    C->SetShowMRU(false);
    C->SetParent(Form);
    C->Reset();
    const AnsiString Second = C->GetItems()->Get(3);
    C->SetDroppedDown(true);
    C->ListPicked(3);
    EXPECT_EQ(-1, C->GetRecentCount());
    EXPECT_EQ(Second, C->GetComboText());
    TRegistry Reg;
    Reg.SetRootKey(HKEY_CURRENT_USER);
    // Stricter than an empty list: the key itself must not have been created, neither by filling
    // the combo nor by the pick.
    EXPECT_FALSE(Reg.KeyExists(frDefaultMRURegKey));
}

TEST_F(FontCombo, OpensUpwardsNearTheScreenBottom) {
    struct Case {
        bool NearBottom;
    } Cases[] = {{false}, {true}};
    for (const Case& K : Cases) {
        const int ScreenH = GetSystemMetrics(SM_CYSCREEN);
        // With a height of 60 at ScreenH - 60, the form ends exactly at the screen's bottom, which
        // leaves no room for a list under the combo.
        Form->SetBounds(0, K.NearBottom ? ScreenH - 60 : 0, 400, 60);
        TfrFontComboBox* C = NewCombo(10);
        C->SetDroppedDown(true);
        TestPumpMessages();
        RECT L{};
        GetWindowRect(C->GetListHandle(), &L);
        const TPoint Top = C->ClientToScreen(TPoint{0, 0});
        EXPECT_EQ(K.NearBottom, C->GetDropsUp());
        // Comparing the two truth values tests both cases: near the bottom the list must end at or
        // above the control's top, otherwise it must not.
        EXPECT_EQ(K.NearBottom, L.bottom <= Top.y) << "list above the control";
        TfrFontPreview* P = C->GetPreview();
        ASSERT_TRUE(P->GetVisible());
        if (K.NearBottom)
            EXPECT_EQ(Top.y - P->GetHeight(), P->GetTop());
        else
            EXPECT_EQ(Top.y + C->GetHeight(), P->GetTop());
        EXPECT_EQ(C->GetWidth() - 1, L.right - L.left) << "full width";
        C->SetDroppedDown(false);
        EXPECT_FALSE(P->GetVisible());
        // Freed in each round, so the next case starts with a new combo on the moved form.
        C->Free();
    }
}

TEST_F(FontCombo, FlatComboRaisesItsFrameOnlyWhenHighlighted) {
    auto* C = new TfrComboBox(Form);
    C->SetParent(Form);
    C->SetBounds(20, 200, 120, 21);
    C->GetItems()->Add("one");
    TestPumpMessages();
    const int W = C->GetWidth(), H = C->GetHeight();
    // Repaints and pumps before reading, so the pixel shows the current state. The mask drops the
    // top byte, leaving only the colour to compare.
    auto Pixel = [&](int X, int Y) {
        C->Repaint();
        TestPumpMessages();
        return TestWindowPixel(C->GetHandle(), X, Y) & 0xFFFFFF;
    };
    const COLORREF Face = ColorToRGB(clBtnFace) & 0xFFFFFF, Shadow = ColorToRGB(clBtnShadow) & 0xFFFFFF,
                   Window = ColorToRGB(clWindow) & 0xFFFFFF;
    // The arrow's first line: from (x, y) to (x + 5, y).
    const int AX = 11 / 2 + W - 11 - 4, AY = (H - 4) / 2 + 1;
    EXPECT_EQ(Face, Pixel(0, 0)) << "flat: a face-coloured outer frame";
    EXPECT_EQ(Window, Pixel(W - 11 - 2, H / 2)) << "flat button: a window-coloured frame";
    EXPECT_EQ(0u, Pixel(AX + 2, AY)) << "the arrow";
    EXPECT_EQ(0u, Pixel(AX + 2, AY + 2)) << "the arrow's tip";
    C->GetEdit()->SetFocus();
    TestPumpMessages();
    EXPECT_EQ(Shadow, Pixel(0, 0)) << "highlighted: a sunken outer edge";
    // A second control is needed to take the focus away from the combo's edit.
    auto* Other = new TEdit(Form);
    Other->SetParent(Form);
    Other->SetBounds(200, 200, 60, 21);
    Other->SetFocus();
    TestPumpMessages();
    EXPECT_EQ(Face, Pixel(0, 0)) << "flat again once the focus has gone";
    C->SetEnabled(false);
    EXPECT_EQ(Face, Pixel(0, 0)) << "disabled: filled with the face colour";
    EXPECT_EQ(Face, Pixel(1, H / 2));
    EXPECT_EQ(Window, Pixel(2, H / 2)) << "and a window-coloured frame 2 pixels inside";
    C->Free();
}

TEST_F(FontCombo, OpenListHasARaisedEdge) {
    TfrFontComboBox* C = NewCombo();
    C->SetDroppedDown(true);
    TestPumpMessages();
    const HWND List = C->GetListHandle();
    ASSERT_NE(nullptr, List);
    RECT R{};
    GetWindowRect(List, &R);
    // A window DC counts from the window's outer corner, border included, which is where the edge
    // is drawn; a client DC would start inside it.
    const HDC DC = GetWindowDC(List);
    ASSERT_NE(nullptr, DC);
    const COLORREF Light = GetPixel(DC, 1, 1) & 0xFFFFFF,
                   Dark = GetPixel(DC, R.right - R.left - 2, 1) & 0xFFFFFF;
    ReleaseDC(List, DC);
    EXPECT_EQ(ColorToRGB(clBtnHighlight) & 0xFFFFFF, Light) << "lit above and left";
    EXPECT_EQ(ColorToRGB(clBtnShadow) & 0xFFFFFF, Dark) << "shaded right";
    C->SetDroppedDown(false);
}

TEST_F(FontCombo, RecentBlockIsRuledOffInTheList) {
    TfrFontComboBox* C = NewCombo();
    Choose(C, C->GetItems()->Get(3));
    Choose(C, C->GetItems()->Get(5));
    ASSERT_EQ(1, C->GetRecentCount());
    C->SetDroppedDown(true);
    TestPumpMessages();
    const HWND List = C->GetListHandle();
    // Midway across, clear of the mark at the left. With an item height of 16, the probes below
    // fall on rows 30 and 32 for the lines and on row 14 for the gap between the recent items.
    const int IH = C->GetItemHeight(), X = C->GetWidth() / 2;
    const COLORREF Shadow = ColorToRGB(clBtnShadow) & 0xFFFFFF;
    // Items 0 and 1 are the recent block; the line lies 2 pixels above
    // item 1's bottom, and again along item 2's top.
    EXPECT_EQ(Shadow, TestWindowPixel(List, X, 2 * IH - 2) & 0xFFFFFF);
    EXPECT_EQ(Shadow, TestWindowPixel(List, X, 2 * IH) & 0xFFFFFF);
    EXPECT_NE(Shadow, TestWindowPixel(List, X, IH - 2) & 0xFFFFFF) << "none inside the block";
    // An outline face shows the mark at the item's left, a 15-pixel box.
    bool Mark = false;
    if ((reinterpret_cast<std::uintptr_t>(C->GetItems()->GetObject(0)) & 4) != 0)
        for (int Y = 0; Y < IH && !Mark; ++Y)
            for (int MX = 1; MX < 16 && !Mark; ++MX)
                Mark = (TestWindowPixel(List, MX, Y) & 0xFFFFFF) == 0;
    EXPECT_EQ((reinterpret_cast<std::uintptr_t>(C->GetItems()->GetObject(0)) & 4) != 0, Mark);
    C->SetDroppedDown(false);
}

TEST_F(FontCombo, ComboEditButtonAndDialogKeys) {
    // Notes each CM_DIALOGKEY before the form handles it, so the test sees which keys the edit
    // passed on and in what order.
    struct TRecordingForm : TForm {
        using TForm::TForm;
        std::vector<WPARAM> Keys;
        void WndProc(TMessage& M) override {
            if (M.Msg == CM_DIALOGKEY) Keys.push_back(M.WParam);
            TForm::WndProc(M);
        }
    };
    auto* F = new TRecordingForm(nullptr);
    F->SetBounds(0, 0, 300, 100);
    auto* E = new TfrComboEdit(F);
    E->SetParent(F);
    E->SetBounds(10, 10, 120, 21);
    F->Show();
    TestPumpMessages();
    EXPECT_EQ(csSimple, E->GetStyle());
    EXPECT_EQ(21, E->GetHeight());
    // The panel starts at 120 - 21 + 2 = 101 and is 17 wide, so it ends at 118, 2 pixels short of
    // the right edge.
    EXPECT_EQ(120 - 21 + 2, E->GetPanel()->GetLeft());
    EXPECT_EQ(17, E->GetPanel()->GetWidth());
    EXPECT_EQ(120 - 21 - 4, E->GetEdit()->GetWidth()) << "text stops before the button";
    int Clicks = 0;
    struct TCounter {
        int* N;
        void Click(TObject*) { ++*N; }
    } Counter{&Clicks};
    E->SetOnButtonClick(TNotifyEvent(&Counter, &TCounter::Click));
    // The mouse helpers take screen coordinates, so a point inside the button is converted first.
    const TPoint B = E->GetButton()->ClientToScreen(TPoint{5, 5});
    TestMouseMove(B.x, B.y);
    TestClick(B.x, B.y);
    TestPumpMessages();
    EXPECT_EQ(1, Clicks);
    E->SetEnabled(false);
    EXPECT_FALSE(E->GetButton()->GetEnabled());
    // Enabled again before the focus is set, since a disabled window takes no keyboard input.
    E->SetEnabled(true);
    E->GetEdit()->SetFocus();
    TestKeyPress(VK_RETURN);
    TestKeyPress(VK_ESCAPE);
    TestPumpMessages();
    EXPECT_EQ((std::vector<WPARAM>{VK_RETURN, VK_ESCAPE}), F->Keys);
    F->Free();
}
