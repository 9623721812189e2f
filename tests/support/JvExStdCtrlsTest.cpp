/*
 * Sends window and control messages straight to a themed button and checks which virtual hook or
 * event each one reaches and what answer comes back. A probe subclass counts the hook calls and
 * lets a test supply its own dialog codes. The fixture builds a fresh form and button for each
 * test, so the counters start at zero. The first test stands apart from the button and checks the
 * conversion between dialog code bits and the set type in both directions.
 */
#include "support/JvExStdCtrls.h"

#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Messages.h"
#include "platform/win/Gdi.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class TProbeButton : public TJvExButton {
public:
    using TJvExButton::TJvExButton;
    int Erases = 0;
    int Bounds = 0;
    bool DropNative = false;
    std::function<void(TJvDlgCodes&)> Codes;

protected:
    bool DoEraseBackground(TCanvas* Canvas, LPARAM Param) override {
        ++Erases;
        return TJvExButton::DoEraseBackground(Canvas, Param);
    }
    void BoundsChanged() override { ++Bounds; }
    // The base class is not called. With no Codes function the set stays as the caller filled it,
    // which includes dcKeepNative.
    void GetDlgCode(TJvDlgCodes& C) override {
        if (Codes) Codes(C);
    }
};

class JvExButton : public ::testing::Test {
protected:
    void SetUp() override {
        InitApplication();
        Form = new TForm(Application);
        Button = new TProbeButton(Form);
        Button->SetParent(Form);
    }
    // The form owns the button, so freeing the form frees both.
    void TearDown() override { Form->Free(); }
    TForm* Form = nullptr;
    TProbeButton* Button = nullptr;
};

} // namespace

TEST(JvDlgCodes, BitsAndFlags) {
    struct Case {
        LRESULT Bits;
        TJvDlgCodes Codes;
    } Cases[] = {
        {0x0004, {dcWantAllKeys}},
        {0x0001, {dcWantArrows}},
        {0x0080, {dcWantChars}},
        {0x2000, {dcButton}},
        {0x0008, {dcHasSetSel}},
        {0x0002, {dcWantTab}},
        {0x208F, {dcWantAllKeys, dcWantArrows, dcWantChars, dcButton, dcHasSetSel, dcWantTab}},
    };
    // The last case is the sum of the six before it: 0x2000 + 0x80 + 0x08 + 0x04 + 0x02 + 0x01 =
    // 0x208F.
    for (const Case& C : Cases) {
        EXPECT_EQ(C.Codes, DlgCodesFromBits(C.Bits)) << C.Bits;
        EXPECT_EQ(C.Bits, DlgCodesToBits(C.Codes)) << C.Bits;
    }
    // Bits outside the six are dropped; dcKeepNative has none.
    EXPECT_EQ(TJvDlgCodes{dcButton}, DlgCodesFromBits(0x2000 | 0x0010 | 0x0020));
    EXPECT_EQ(0, DlgCodesToBits({dcKeepNative}));
}

TEST_F(JvExButton, MouseOverAndEventsInOrder) {
    std::vector<std::string> Seen;
    Button->SetOnMouseEnter(
        [&](TObject*) { Seen.push_back(Button->GetMouseOver() ? "enter/over" : "enter"); });
    Button->SetOnMouseLeave(
        [&](TObject*) { Seen.push_back(Button->GetMouseOver() ? "leave/over" : "leave"); });
    // The mouse-over flag must change before the event fires: the enter handler already sees it
    // set and the leave handler already sees it cleared.
    Button->Perform(CM_MOUSEENTER, 0, 0);
    Button->Perform(CM_MOUSELEAVE, 0, 0);
    EXPECT_EQ((std::vector<std::string>{"enter/over", "leave"}), Seen);
    EXPECT_EQ(0, Button->Perform(CM_SUBCLASSREFUSAL, 0, 0));
    EXPECT_EQ(clDefault, Button->GetHintColor());
}

TEST_F(JvExButton, EraseBackgroundOnlyWithADC) {
    // WM_ERASEBKGND carries its device context in WParam, so zero here means there is nothing to
    // paint on and the hook must not run.
    Button->Perform(WM_ERASEBKGND, 0, 0);
    EXPECT_EQ(0, Button->Erases);
    HDC DC = CreateCompatibleDC(nullptr);
    // SaveDC returns the level it has just saved. If the handler pairs its own saves and restores,
    // the next call returns exactly one more.
    const int Before = SaveDC(DC);
    Button->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), 0);
    EXPECT_EQ(1, Button->Erases);
    // The DC's saved states are as they were.
    EXPECT_EQ(Before + 1, SaveDC(DC));
    DeleteDC(DC);
}

TEST_F(JvExButton, DialogCodes) {
    Button->HandleNeeded();
    const LRESULT Native = Button->Perform(WM_GETDLGCODE, 0, 0);
    Button->Codes = [](TJvDlgCodes& C) { C.Include(dcWantTab); };
    EXPECT_EQ(Native, Button->Perform(WM_GETDLGCODE, 0, 0)); // dcKeepNative still set
    Button->Codes = [](TJvDlgCodes& C) {
        C.Exclude(dcKeepNative);
        C.Include(dcWantTab);
    };
    // Without dcKeepNative the answer is built from the set alone, so native bits outside the six
    // are lost. A native 0x2010, for example, would come back as 0x2002.
    EXPECT_EQ(DlgCodesToBits(DlgCodesFromBits(Native)) | 0x0002, Button->Perform(WM_GETDLGCODE, 0, 0));
}

TEST_F(JvExButton, BoundsChangedAfterMoveAndSize) {
    Button->Perform(WM_MOVE, 0, 0);
    Button->Perform(WM_SIZE, 0, 0);
    EXPECT_EQ(2, Button->Bounds);
}
