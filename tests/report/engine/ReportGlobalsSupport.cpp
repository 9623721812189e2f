#include "ReportGlobalsSupport.h"

#include "report/engine/frFunctionLibrary.h"
#include "report/engine/frParser.h"
#include "report/engine/frVariables.h"

#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Forms.h"

#include <cstdlib>
#include <filesystem>

void ReportGlobals::SetUp() {
    // Windows and bars remember their places in the user's settings: a
    // test keeps them in a folder of its own.
    char Dir[] = "/tmp/keldro-report-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(Dir));
    ConfigDir = Dir;
    const char* Old = std::getenv("XDG_CONFIG_HOME");
    HadConfig = Old != nullptr;
    if (HadConfig) OldConfig = Old;
    setenv("XDG_CONFIG_HOME", Dir, 1);
    InitApplication();
    Globals = std::make_unique<TfrGlobals>();
    frParser()->OnGetValue = [this](const AnsiString& Name, Variant& Value) {
        for (TfrVariables* List : {frScriptConstants(), frLibraryValues()}) {
            Integer I = List->IndexOf(Name);
            if (I >= 0) {
                Value = List->GetValueByIndex(I);
                return;
            }
        }
        auto It = Names.find(UpperCase(Name));
        if (It != Names.end()) Value = It->second;
        // A bracketed expression, as the report evaluates one.
        else if (Name.find_first_of(" +-*/<>=(") != AnsiString::npos)
            Value = frParser()->CalcExpression(Name);
    };
    frParser()->OnFunction = [](const AnsiString& Name, const Variant& P1, const Variant& P2,
                                const Variant& P3, Variant& Val) {
        Val = "0";
        frCallFunctionLibraries(Name, P1, P2, P3, Val);
    };
}

void ReportGlobals::TearDown() {
    // Objects drawn by a test die with it; the next must not find them active.
    CurView = nullptr;
    CurPage = nullptr;
    Globals.reset();
    DoneApplication();
    if (HadConfig)
        setenv("XDG_CONFIG_HOME", OldConfig.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    if (!ConfigDir.empty()) std::filesystem::remove_all(ConfigDir);
}

Variant ReportGlobals::Calc(const AnsiString& Text) {
    return frParser()->CalcExpression(Text);
}
