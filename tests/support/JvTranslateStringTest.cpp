/*
 * Checks macro expansion in strings: text between two delimiters is replaced when it names a known
 * macro and stays as it stood otherwise. Each test builds its own translator, so formats and
 * handlers set in one test do not reach another. Expected values come from the running program's
 * own path and the current clock, so the tests do not depend on what the executable is called.
 */
#include "support/JvTranslateString.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"

#include <gtest/gtest.h>

#include <memory>

TEST(JvTranslateString, DefaultsOfTheConstructor) {
    TJvTranslateString E;
    EXPECT_EQ("%", E.GetLeftDelimiter());
    EXPECT_EQ("%", E.GetRightDelimiter());
    EXPECT_EQ("dd_mm_yyyy", E.GetDateFormat());
    EXPECT_EQ("hh_nn_ss", E.GetTimeFormat());
    EXPECT_EQ("dd_mm_yyyy hh_nn_ss", E.GetDateTimeFormat());
}

TEST(JvTranslateString, TextThatIsNoMacroComesBackUnchanged) {
    const AnsiString ProgramDir = ExtractFilePath(ParamStr(0));
    // These must come back byte for byte: a lone delimiter, an empty pair and an unknown name are
    // not macros, and neither delimiter may be lost in the attempt.
    const AnsiString Cases[] = {
        "100%", "%NOPE%x", "a % b", "%", "%%", "..\\Keldro.ini", ProgramDir + "\\Keldro.ini", "", "plain",
    };
    TJvTranslateString E;
    for (const AnsiString& Text : Cases)
        EXPECT_EQ(Text, E.ExpandMacros(Text)) << Text;
}

TEST(JvTranslateString, MacrosExpand) {
    TJvTranslateString E;
    const AnsiString Base = ChangeFileExt(ExtractFileName(ParamStr(0)), "");
    struct Case {
        AnsiString Text, Expected;
    } Cases[] = {
        {"%FILENAME%", Base},
        {"% filename %.ini", Base + ".ini"},
        {"%exename%", ParamStr(0)},
        {"%FULLDIREXE%\\x", ExcludeTrailingPathDelimiter(ExtractFilePath(ParamStr(0))) + "\\x"},
        // The second delimiter opens the macro once the first pair is no macro.
        {"%NOPE%FILENAME%", "%NOPE" + Base},
        {"%FORMNAME%", ""},
        {"%FORMCAPTION%|", "|"},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(C.Expected, E.ExpandMacros(C.Text)) << C.Text;
}

TEST(JvTranslateString, DateIgnoresCase) {
    TJvTranslateString E;
    E.SetDateFormat("yyyy");
    const AnsiString Year = FormatDateTime("yyyy", Now());
    AnsiString R = E.ExpandMacros("x%date%y");
    // Around midnight on New Year's Eve the year may turn between the two reads.
    EXPECT_TRUE(R == "x" + Year + "y" || R == "x" + FormatDateTime("yyyy", Now()) + "y") << R;
}

TEST(JvTranslateString, ProcessCommandHasTheLastWord) {
    TJvTranslateString E;
    AnsiString Seen;
    // The handler gets the name in upper case, so %mine% arrives as MINE, and it is asked about
    // built-in macros too. Clearing Changed for FILENAME puts the original text back, delimiters
    // included.
    E.SetOnProcessCommand([&](TObject*, const AnsiString& Command, AnsiString& Result, bool& Changed) {
        Seen += Command + ";";
        if (Command == "MINE") {
            Result = "ok";
            Changed = true;
        }
        if (Command == "FILENAME") Changed = false;
    });
    EXPECT_EQ("[ok][%FILENAME%]", E.ExpandMacros("[%mine%][%FILENAME%]"));
    EXPECT_EQ("MINE;FILENAME;", Seen);
}

TEST(JvTranslateString, VersionTextsWithoutAResourceUseTheFixedTexts) {
    TJvTranslateString E;
    // The test program carries no version resource.
    EXPECT_EQ("0.0.0.0", E.ExpandMacros("%FILEVERSION%"));
    EXPECT_EQ("MyCompany", E.ExpandMacros("%COMPANY_NAME%"));
    EXPECT_EQ("MyJvApplication", E.ExpandMacros("%APPL_NAME%"));
}
