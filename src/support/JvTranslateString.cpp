/*
 * Replaces delimited macro names in a text by values taken from the program's file, the clock, the
 * owning form and the screen. ExpandMacros cuts out each candidate and asks ExpandMacro for its
 * value; a refusal puts the candidate back into the output unchanged. Version texts pass through a
 * cache in the object, so the version resource is not opened again for a key already fetched. The
 * event handler runs after the built-in names and can change both the value and the verdict.
 */
#include "support/JvTranslateString.h"

#include "corelib/JclErrors.h"
#include "corelib/JclFileVersionInfo.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Forms.h"

TJvTranslateString::TJvTranslateString(TComponent* AOwner) : TJvComponent(AOwner) {}

void TJvTranslateString::Published(TPublisher& P) {
    P.Prop("LeftDelimiter", &TJvTranslateString::GetLeftDelimiter, &TJvTranslateString::SetLeftDelimiter);
    P.Prop("RightDelimiter", &TJvTranslateString::GetRightDelimiter, &TJvTranslateString::SetRightDelimiter);
    P.Prop("DateFormat", &TJvTranslateString::GetDateFormat, &TJvTranslateString::SetDateFormat);
    P.Prop("TimeFormat", &TJvTranslateString::GetTimeFormat, &TJvTranslateString::SetTimeFormat);
    P.Prop("DateTimeFormat", &TJvTranslateString::GetDateTimeFormat, &TJvTranslateString::SetDateTimeFormat);
    P.Prop("OnProcessCommand", &TJvTranslateString::GetOnProcessCommand,
           &TJvTranslateString::SetOnProcessCommand);
}

AnsiString TJvTranslateString::ExpandMacros(const AnsiString& Text) {
    AnsiString Result;
    AnsiString S = Text;
    // An empty delimiter would match everywhere and never consume anything.
    if (FLeftDelimiter.empty() || FRightDelimiter.empty()) return Text;
    // S holds the text still to scan and Result the finished part. With % on both sides,
    // "100%abc%DATE%" first yields "100" and the candidate "abc"; that is refused, so Result
    // becomes "100%abc" and S "%DATE%", which then expands.
    while (!S.empty()) {
        size_t L = S.find(FLeftDelimiter);
        if (L == AnsiString::npos) {
            Result += S;
            break;
        }
        Result += S.substr(0, L);
        S.erase(0, L + 1);
        // An opening delimiter without a closing one ends the scan: it goes back in front of the
        // rest, so "50% off" comes out unchanged.
        size_t R = S.find(FRightDelimiter);
        if (R == AnsiString::npos) {
            Result += FLeftDelimiter + S;
            break;
        }
        AnsiString Command = S.substr(0, R);
        AnsiString Replacement;
        if (ExpandMacro(Command, Replacement)) {
            Result += Replacement;
            S.erase(0, R + 1);
        } else {
            // The right delimiter may open the next macro: scan it again.
            Result += FLeftDelimiter + Command;
            S.erase(0, R);
        }
    }
    return Result;
}

// Index is used unchecked and must lie within the 13 slots of the cache arrays.
AnsiString TJvTranslateString::VersionText(Integer Index, const char* Fallback) {
    if (!FVersionFetched[Index]) {
        try {
            TJclFileVersionInfo Info(ParamStr(0));
            FVersionTexts[Index] = Info.GetKeyValue(Index);
        } catch (const EJclFileVersionInfoError&) {
            FVersionTexts[Index] = Fallback;
        }
        // Set after a fallback too, so a failed read is not repeated. Any other exception leaves
        // before this line, and the next call tries again.
        FVersionFetched[Index] = true;
    }
    return FVersionTexts[Index];
}

namespace {

// The program's file name without folder and extension: "Demo" for C:\Apps\Demo.exe.
AnsiString ProgramBaseName() {
    return ChangeFileExt(ExtractFileName(ParamStr(0)), "");
}

// Climbs the owner chain starting with C itself and stops at the first form; a null C or a chain
// without a form gives null.
TCustomForm* OwnerForm(TComponent* C) {
    for (; C; C = dynamic_cast<TComponent*>(C->GetOwner()))
        if (auto* F = dynamic_cast<TCustomForm*>(C)) return F;
    return nullptr;
}

} // namespace

bool TJvTranslateString::ExpandMacro(const AnsiString& Command, AnsiString& Replacement) {
    // The handler below also receives this trimmed upper-case form, not the text as written.
    const AnsiString Cmd = UpperCase(Trim(Command));
    bool Result = true;
    if (Cmd == "APPL_NAME") {
        Replacement = VersionText(vkProductName, "MyJvApplication");
        // The version resource may be readable and still give an empty product name; the fallback
        // text does not cover that case.
        if (Replacement.empty()) Replacement = ProgramBaseName();
    } else if (Cmd == "COMPANY_NAME")
        Replacement = VersionText(vkCompanyName, "MyCompany");
    else if (Cmd == "FILEVERSION")
        Replacement = VersionText(vkFileVersion, "0.0.0.0");
    else if (Cmd == "PRODUCTVERSION")
        Replacement = VersionText(vkProductVersion, "0.0.0.0");
    else if (Cmd == "DATE")
        Replacement = FormatDateTime(FDateFormat, Now());
    else if (Cmd == "TIME")
        Replacement = FormatDateTime(FTimeFormat, Now());
    else if (Cmd == "DATETIME")
        Replacement = FormatDateTime(FDateTimeFormat, Now());
    else if (Cmd == "EXENAME")
        Replacement = ParamStr(0);
    else if (Cmd == "FILENAME")
        Replacement = ProgramBaseName();
    else if (Cmd == "FULLDIREXE")
        Replacement = ExcludeTrailingPathDelimiter(ExtractFilePath(ParamStr(0)));
    else if (Cmd == "FORMNAME") {
        TCustomForm* F = OwnerForm(dynamic_cast<TComponent*>(GetOwner()));
        Replacement = F ? F->GetName() : AnsiString();
    } else if (Cmd == "FORMCAPTION") {
        TCustomForm* F = OwnerForm(dynamic_cast<TComponent*>(GetOwner()));
        Replacement = F ? F->GetCaption() : AnsiString();
    } else if (Cmd == "SCREENSIZE") {
        Replacement = Format("%dx%d", {Screen ? Screen->GetWidth() : 0, Screen ? Screen->GetHeight() : 0});
    } else if (Cmd == "DESKTOPSIZE") {
        // The desktop rectangle need not start at 0: from -1920 to 1920 the width is 3840. Without
        // a Screen the result is "0x0".
        TRect R = Screen ? Screen->GetDesktopRect() : TRect{};
        Replacement = Format("%dx%d", {R.Right - R.Left, R.Bottom - R.Top});
    } else
        Result = false;
    // Called for known names as well, with Result already set. If the handler sets it to false,
    // ExpandMacros drops Replacement and keeps the source text.
    if (FOnProcessCommand) FOnProcessCommand(this, Cmd, Replacement, Result);
    return Result;
}
