// What typing into an edit sends to the display: the edit's own pixels and
// its caret's, never the rest of its form, however large the form is.
#include "VclTestSupport.h"

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Backend.h"
#include "platform/win/Headless.h"
#include "platform/win/Windows.h"

#include <string>
#include <vector>

namespace {

// A display that only notes the boxes presented to it.
class TBoxDisplay : public TWinBackend {
public:
    void Present(HWND, const TSurface&, const TRect& Dirty) override { Boxes.push_back(Dirty); }
    std::vector<TRect> Boxes;
};

struct TEditPaintFixture : TVclFormTest {
    TEdit* Edit = nullptr;
    TBoxDisplay* Display = nullptr;
    void SetUp() override {
        TVclFormTest::SetUp();
        auto Own = std::make_unique<TBoxDisplay>();
        Display = Own.get();
        UseWinBackend(std::move(Own));
        // The main window's size, a panel and labels around the edit.
        Form->SetBounds(0, 0, 800, 600);
        auto* Panel = new TPanel(Form);
        Panel->SetParent(Form);
        Panel->SetBounds(20, 20, 600, 400);
        for (int I = 0; I < 8; ++I) {
            auto* L = new TLabel(Form);
            L->SetParent(Panel);
            L->SetBounds(10, 60 + I * 30, 200, 20);
            L->SetCaption("Label");
        }
        Edit = new TEdit(Form);
        Edit->SetParent(Panel);
        Edit->SetBounds(250, 100, 300, 21);
        Form->Show();
        Edit->SetFocus();
        Pump();
    }
    void TearDown() override {
        TVclFormTest::TearDown();
        UseHeadlessBackend();
    }
    // The edit's rectangle on its form's surface.
    TRect EditBox() const {
        TRect Window;
        GetWindowRect(Edit->GetHandle(), &Window);
        TRect Form;
        GetWindowRect(this->Form->GetHandle(), &Form);
        return {Window.Left - Form.Left, Window.Top - Form.Top, Window.Right - Form.Left, Window.Bottom - Form.Top};
    }
};

TEST_F(TEditPaintFixture, ATypedKeySendsOnlyTheEditsPixels) {
    const TRect Box = EditBox();
    const long long Area = static_cast<long long>(Box.Width()) * Box.Height();
    for (const char C : std::string("sent per key")) {
        SCOPED_TRACE(std::string(1, C));
        Display->Boxes.clear();
        const WORD Vk = C == ' ' ? VK_SPACE : static_cast<WORD>(C - 'a' + 'A');
        InjectKeyWithText(Vk, WideString(1, static_cast<char16_t>(C)));
        InjectKey(Vk, false);
        Pump();
        ASSERT_FALSE(Display->Boxes.empty()) << "the typed character reached the display";
        long long Sent = 0;
        for (const TRect& B : Display->Boxes) {
            EXPECT_TRUE(B.Left >= Box.Left && B.Top >= Box.Top && B.Right <= Box.Right && B.Bottom <= Box.Bottom)
                << B.Left << "," << B.Top << "-" << B.Right << "," << B.Bottom;
            Sent += static_cast<long long>(B.Width()) * B.Height();
        }
        EXPECT_LE(Sent, 3 * Area);
    }
    EXPECT_EQ(Edit->GetText(), "sent per key");
}

// Each typed key reaches the display as one picture of the edit: its line
// and its caret together.
TEST_F(TEditPaintFixture, ATypedKeySendsOnePicture) {
    for (const char C : std::string("one")) {
        SCOPED_TRACE(std::string(1, C));
        Display->Boxes.clear();
        const WORD Vk = static_cast<WORD>(C - 'a' + 'A');
        InjectKeyWithText(Vk, WideString(1, static_cast<char16_t>(C)));
        InjectKey(Vk, false);
        Pump();
        EXPECT_EQ(Display->Boxes.size(), 1u);
    }
    EXPECT_EQ(Edit->GetText(), "one");
}

// A key a full edit refuses sends nothing while nothing is selected; a
// selection it gives up is painted away.
TEST_F(TEditPaintFixture, AKeyAFullEditRefusesSendsNothingButASelectionGivenUp) {
    Edit->SetMaxLength(3);
    struct TCase {
        const char* What;
        Integer SelStart, SelLength;
        bool Sends;
    };
    for (const TCase& Case :
         {TCase{"nothing selected", 3, 0, false}, TCase{"the same character selected", 2, 1, true}}) {
        SCOPED_TRACE(Case.What);
        Edit->SetText("abc");
        Edit->SetSelStart(Case.SelStart);
        Edit->SetSelLength(Case.SelLength);
        Pump();
        Display->Boxes.clear();
        InjectKeyWithText('C', WideString(1, u'c'));
        InjectKey('C', false);
        Pump();
        EXPECT_EQ(Edit->GetText(), "abc");
        EXPECT_EQ(Edit->GetSelStart(), 3);
        EXPECT_EQ(Edit->GetSelLength(), 0);
        EXPECT_EQ(!Display->Boxes.empty(), Case.Sends);
    }
}

TEST_F(TEditPaintFixture, ACaretBlinkSendsOnlyTheCaret) {
    Display->Boxes.clear();
    HideCaret(Edit->GetHandle());
    ShowCaret(Edit->GetHandle());
    ASSERT_EQ(Display->Boxes.size(), 2u);
    for (const TRect& B : Display->Boxes)
        EXPECT_LE(static_cast<long long>(B.Width()) * B.Height(), 2 * 24) << "a caret, not the form";
}

} // namespace
