// A fixture for the text editor tests: an editor of the given class on the
// test form, and keys and characters sent to its inner edit as the window
// system would deliver them.
#pragma once

#include "ControlTestSupport.h"
#include "platform/win/Windows.h"
#include "ui/editframework/cxInnerTextEdit.h"

#include <vector>

template <class TEdit> struct TTextEditFixture : TControlTest {
    TEdit* Edit = nullptr;
    HWND Inner = nullptr;
    // The keys the editor handed to its owner (the after-key-down event).
    std::vector<Word> AfterKeys;

    void SetUp() override {
        TControlTest::SetUp();
        Edit = new TEdit(Form);
        Edit->AfterConstruction();
        Edit->SetParent(Form);
        Edit->SetBounds(10, 10, 120, 21);
        Edit->OnAfterKeyDown = [this](TObject*, Word& Key, TShiftState) { AfterKeys.push_back(Key); };
        Pump();
        Inner = Edit->GetInnerEditControl()->GetHandle();
    }
    void Focus() {
        Edit->SetFocus();
        Pump();
    }
    void Type(const char* Text) {
        for (const char* C = Text; *C; ++C)
            SendMessage(Inner, WM_CHAR, static_cast<BYTE>(*C), 0);
        Pump();
    }
    void Key(Word K) {
        SendMessage(Inner, WM_KEYDOWN, K, 0);
        SendMessage(Inner, WM_KEYUP, K, 0);
        Pump();
    }
    AnsiString Text() {
        AnsiString S;
        Edit->GetDisplayText(S);
        return S;
    }
};
