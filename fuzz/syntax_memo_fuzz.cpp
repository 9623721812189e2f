// Classifies arbitrary (clipboard) text for every syntax type and inserts it
// into the script editor at a caret picked by the first byte, then undoes
// the edit. The class codes must cover the text one for one and split into
// lines as the text does; the undo must bring the text back. Nothing may
// crash or hang.
#include "platform/rtl/StringList.h"
#include "platform/vcl/Forms.h"
#include "report/engine/frSyntaxMemo.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct TMemoWorld {
    TForm* Form = nullptr;
    TfrSyntaxMemo* Memo = nullptr;
    TMemoWorld() {
        setenv("KELDRO_HEADLESS", "1", 1);
        InitApplication();
        Form = new TForm(Application);
        Form->SetBounds(0, 0, 300, 200);
        Memo = new TfrSyntaxMemo(Form);
        Memo->SetBounds(0, 0, 280, 180);
        Form->Show();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    static TMemoWorld W;
    if (Size == 0) return 0;
    const std::uint8_t Options = Data[0];
    const AnsiString Text(reinterpret_cast<const char*>(Data + 1), Size - 1);
    for (TSyntaxType T : {stPascal, stCpp, stSQL, stText}) {
        const AnsiString C = frClassifySyntax(Text, T);
        if (C.size() != Text.size()) std::abort();
        for (std::size_t I = 0; I < C.size(); ++I) {
            const bool Break = static_cast<unsigned char>(Text[I]) < 32;
            if (Break ? C[I] != Text[I] : (C[I] != 1 && C[I] != 3 && C[I] != 4 && C[I] != 5)) std::abort();
        }
    }
    TfrSyntaxMemo* M = W.Memo;
    M->InsertText("begin\r\n  x := 'a'; { c }\r\nend");
    M->SetSyntaxType(static_cast<TSyntaxType>(Options & 3));
    const AnsiString Before = M->LinearText();
    M->SetCaretPos(1 + (Options >> 2 & 15) * 2, 1 + (Options >> 6));
    if (Options & 0x80) M->SetSelection(TPoint{1, 1}, TPoint{3, 2});
    M->InsertText(Text);
    for (Integer I = 0; I < M->LineCount(); ++I)
        if (M->GetClassLine(I).size() != M->Line(I).size()) std::abort();
    M->Undo();
    if (M->LinearText() != Before) std::abort();
    TStringList Empty;
    M->SetLines(&Empty);
    return 0;
}
