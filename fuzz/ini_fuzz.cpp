// Feeds arbitrary bytes to the ini parser and checks that what it read
// writes out as text that reads back the same, in both layouts; then reads
// the same bytes as a registry store and walks every key and value in it.
#include "FuzzTempDir.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/StringList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Runs once per layout setting. The text written from the input is compared with its own second
// reading, never with the input itself, so bytes the parser drops or rewrites are no failure as
// long as the written form is stable.
void CheckIniText(const char* Data, size_t Size) {
    for (bool KeepLayout : {false, true}) {
        TIniText Ini(KeepLayout);
        Ini.SetText(Data, Size);
        AnsiString Text = Ini.GetText();
        TIniText Again(KeepLayout);
        Again.SetText(Text);
        if (Again.GetText() != Text) std::abort();
        for (const TIniSection& S : Ini.GetSections()) {
            AnsiString V;
            for (const AnsiString& Key : Ini.SectionKeys(S.Name))
                Ini.FindValue(S.Name, Key, V);
        }
        // First is a copy of the name, so it stays usable while EraseSection removes the section
        // it came from.
        if (!Ini.GetSections().empty()) {
            AnsiString First = Ini.GetSections().front().Name;
            Ini.WriteValue(First, "k", "v");
            Ini.DeleteKey(First, "k");
            Ini.EraseSection(First);
        }
        // Done for input without sections too, so that a write into an ini with nothing in it is
        // also exercised.
        Ini.WriteValue("fuzz", "key", "value");
        (void)Ini.GetText();
    }
}

void CheckRegistryStore(const char* Data, size_t Size) {
    // Set up once per process: the configuration variable has to be in place before the registry
    // is asked for its store file name, and every later input overwrites that same file.
    static std::string Store = [] {
        std::string Dir = MakeFuzzTempDir("keldro-ini-fuzz-");
        ::setenv("XDG_CONFIG_HOME", Dir.c_str(), 1);
        ForceDirectories(PathFromOS(Dir + "/keldro"));
        return PathToOS(TRegistry::GetStoreFileName());
    }();
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before a TRegistry below reads it; trunc removes the rest of a longer earlier input.
    std::ofstream(Store, std::ios::binary | std::ios::trunc).write(Data, static_cast<std::streamsize>(Size));
    TIniText Ini;
    Ini.SetText(Data, Size);
    TStringList* Names = new TStringList();
    for (const TIniSection& S : Ini.GetSections()) {
        const AnsiString Root = "HKEY_CURRENT_USER";
        // A prefix test: the bare root name leaves nothing after it and opens as a single
        // backslash.
        if (S.Name.compare(0, Root.size(), Root) != 0) continue;
        TRegistry Reg;
        if (!Reg.OpenKeyReadOnly("\\" + S.Name.substr(Root.size()))) continue;
        Reg.GetKeyNames(Names);
        Reg.GetValueNames(Names);
        for (Integer I = 0; I < Names->GetCount(); ++I) {
            AnsiString Name = Names->Get(I);
            char Buffer[64];
            try {
                // The reported type picks the matching reader, and other types are read as raw
                // bytes into at most 64. The catch sits inside the loop, so one refused value does
                // not keep the following ones from being read.
                switch (Reg.GetDataType(Name)) {
                case rdInteger:
                    Reg.ReadInteger(Name);
                    break;
                case rdString:
                case rdExpandString:
                    Reg.ReadString(Name);
                    break;
                default:
                    Reg.ReadBinaryData(Name, Buffer, sizeof(Buffer));
                    break;
                }
            } catch (const ERegistryException&) {
            }
        }
    }
    Names->Free();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const char* Text = reinterpret_cast<const char*>(Data);
    CheckIniText(Text, Size);
    CheckRegistryStore(Text, Size);
    return 0;
}
