// A fixture for the drop-down editors: a combo box on the test form, keys
// sent to whichever window has the focus (a fixed list has no inner edit),
// and the popup opened by its posted show request.
#pragma once

#include "ControlTestSupport.h"
#include "platform/win/Windows.h"
#include "ui/editors/cxComboBox.h"

#include <initializer_list>

// Exposes the double click the form's window would deliver.
class TTestComboBox : public TcxComboBox {
    K_CLASS(TTestComboBox, TcxComboBox)
public:
    explicit TTestComboBox(TComponent* AOwner = nullptr) : TcxComboBox(AOwner) {}
    using TcxCustomComboBox::DblClick;
};

struct TComboFixture : TControlTest {
    TTestComboBox* Combo = nullptr;
    int Clicks = 0;

    void SetUp() override {
        TControlTest::SetUp();
        Combo = new TTestComboBox(Form);
        Combo->AfterConstruction();
        Combo->SetParent(Form);
        Combo->SetBounds(10, 10, 120, 21);
        Combo->SetOnClick([this](TObject*) { ++Clicks; });
        Pump();
    }
    TcxComboBoxProperties* Props() { return Combo->GetComboBoxProperties(); }
    void Items(std::initializer_list<const char*> L) {
        for (const char* S : L)
            Props()->GetItems()->Add(S);
    }
    void Focus() {
        Combo->SetFocus();
        Pump();
    }
    void Key(Word K) {
        HWND F = GetFocus();
        SendMessage(F, WM_KEYDOWN, K, 0);
        SendMessage(F, WM_KEYUP, K, 0);
        Pump();
    }
    void Type(const char* Text) {
        for (const char* C = Text; *C; ++C) {
            SendMessage(GetFocus(), WM_CHAR, static_cast<BYTE>(*C), 0);
            Pump();
        }
    }
    AnsiString Text() {
        AnsiString S;
        Combo->GetDisplayText(S);
        return S;
    }
    bool Open() { return Combo->HasPopupWindow(); }
    TcxComboBoxListBox* List() { return Combo->GetComboLookupData()->GetComboList(); }
};
