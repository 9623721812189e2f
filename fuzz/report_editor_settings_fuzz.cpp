// Takes arbitrary bytes as the per-user registry store and reads the text
// editor's settings from it (font names and sizes as text, the splitter,
// the default-font switch). The settings always come out usable (a font
// name, a size from 1 to 400 points), a font takes them as they are, and
// what is written back reads back the same.
#include "DesignerStore.h"
#include "report/designer/frDesign.h"
#include "report/designer/frDesignerSettings.h"
#include "report/designer/frEditorForm.h"
#include "report/engine/frWindowPositions.h"

#include "platform/rtl/Files.h"
#include "platform/rtl/Registry.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

bool Same(const TfrEditorSettings& A, const TfrEditorSettings& B) {
    return A.TextFontName == B.TextFontName && A.TextFontSize == B.TextFontSize &&
           A.ScriptFontName == B.ScriptFontName && A.ScriptFontSize == B.ScriptFontSize &&
           A.SplitterPos == B.SplitterPos && A.UseDefaultFont == B.UseDefaultFont;
}

bool Usable(const AnsiString& Name, Integer Size) {
    return !Name.empty() && Name.size() <= frMaxFontNameLength && Size >= frMinEditorFontSize &&
           Size <= frMaxEditorFontSize;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    WriteDesignerStore(Data, Size);
    const TfrEditorSettings Read = frReadEditorSettings();
    if (!Usable(Read.TextFontName, Read.TextFontSize) || !Usable(Read.ScriptFontName, Read.ScriptFontSize))
        std::abort();
    TFont Font;
    Font.SetName(Read.ScriptFontName);
    Font.SetSize(Read.ScriptFontSize);
    if (Font.GetName() != Read.ScriptFontName || Font.GetSize() != Read.ScriptFontSize) std::abort();
    {
        TRegIniFile Ini(ReportRegistryKey);
        Ini.WriteString(frDesignerSection, "TextFontName", Read.TextFontName);
        Ini.WriteInteger(frDesignerSection, "TextFontSize", Read.TextFontSize);
        Ini.WriteString(frDesignerSection, "ScriptFontName", Read.ScriptFontName);
        Ini.WriteInteger(frDesignerSection, "ScriptFontSize", Read.ScriptFontSize);
        Ini.WriteInteger(frDesignerSection, "SplitterPos", Read.SplitterPos);
        Ini.WriteBool(frDesignerSection, "UseDefaultFont", Read.UseDefaultFont);
    }
    if (!Same(frReadEditorSettings(), Read)) std::abort();
    return 0;
}
