// Loads arbitrary bytes as the settings store's ini file and reads every
// value back in every typed form, then writes each value back and checks
// that the store still reads what it wrote.
#include "FuzzTempDir.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StringList.h"
#include "support/JvAppIniStorage.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

// Each input goes through one temporary file into two stores in turn, set up with opposite
// options. The paths to try come from the parsed ini text itself, so the reads reach entries that
// exist. A first pass sends every path through ReadEveryForm, and a second writes strings back, so
// no typed read sees a changed store.
enum TFuzzPick : Byte { fpA, fpB, fpC };
K_ENUM_INFO(TFuzzPick, fpA, fpB, fpC);
using TFuzzPicks = TSet<TFuzzPick, 3>;

namespace {

void ReadEveryForm(TJvCustomAppStorage* S, const AnsiString& Path) {
    S->ReadInteger(Path, 1);
    S->ReadFloat(Path, 1.5L);
    S->ReadString(Path, "d");
    S->ReadBoolean(Path, true);
    S->ReadDateTime(Path, 2.0);
    Byte Buffer[16];
    try {
        S->ReadBinary(Path, Buffer, sizeof(Buffer));
    } catch (const EConvertError&) {
        // Binary values are passed on as stored: text that is no hex is the caller's error.
    }
    S->ReadWideString(Path, WideString());
    TFuzzPick Def = fpB, Pick = fpA;
    S->ReadEnumeration(Path, TypeInfo<TFuzzPick>(), &Def, &Pick);
    // Default and start value are both declared members, so whatever text is stored, the result
    // must stay within fpA to fpC.
    if (Pick > fpC) std::abort();
    TFuzzPicks DefSet{fpA}, Picks;
    S->ReadSet(Path, TypeInfo<TFuzzPicks>(), &DefSet, &Picks);
    // A set over all 256 character values takes one bit each, 256 / 8 = 32 bytes.
    Byte Chars[32] = {}, NoChars[32] = {};
    static const PTypeInfo CharSet = SetTypeInfo("TCharSet", TypeInfoOf(static_cast<const char*>(nullptr)));
    S->ReadSet(Path, CharSet, NoChars, Chars);
    TStringList* L = new TStringList();
    S->ReadStringList(Path, L);
    L->Free();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    static const std::string File = MakeFuzzTempDir("keldro-settings-fuzz-") + "/fuzz.ini";
    // The unnamed stream closes at the end of this statement, so the bytes are on disk before a
    // store opens the file.
    std::ofstream(File, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(Data), static_cast<std::streamsize>(Size));
    for (bool Options : {false, true}) {
        TJvAppIniFileStorage S;
        // Without this the first store could save its writes on destruction, and the second round
        // would no longer load the raw input.
        S.SetFlushOnDestroy(false);
        S.SetLocation(flCustom);
        S.SetFileName(PathFromOS(File));
        auto* O = static_cast<TJvAppIniStorageOptions*>(S.GetStorageOptions());
        O->SetDefaultIfReadConvertError(true);
        O->SetReplaceCRLF(Options);
        O->SetPreserveLeadingTrailingBlanks(Options);
        O->SetDefaultIfValueNotExists(!Options);
        const TIniText& Ini = S.GetIniFile()->GetIni();
        // Names are copied out first, because the writes below may change the sections being
        // walked. Key "b" in section "a" gives the path "a\b".
        std::vector<AnsiString> Paths;
        for (const TIniSection& Sec : Ini.GetSections()) {
            Paths.push_back(Sec.Name);
            for (const TIniLine& Line : Sec.Lines)
                Paths.push_back(Sec.Name + "\\" + Line.Key);
        }
        for (const AnsiString& Path : Paths) {
            try {
                ReadEveryForm(&S, Path);
                S.IsFolder(Path, true);
                S.ListStored(Path);
            } catch (const EJvAppStorageError&) {
                // A section name the store cannot address (empty, or "." first).
                continue;
            }
        }
        for (const AnsiString& Path : Paths) {
            try {
                // Read afresh just before writing, since an earlier write may have changed this
                // path.
                const AnsiString V = S.ReadString(Path, "");
                S.WriteString(Path, V);
                if (S.ReadString(Path, "") != V) std::abort();
            } catch (const EJvAppStorageError&) {
                continue;
            }
        }
    }
    return 0;
}
