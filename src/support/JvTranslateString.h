// Macro expansion in texts: %DATE%, %APPL_NAME%, %FORMNAME% and their
// siblings between a left and a right delimiter. The settings store expands
// its file name with one of these.
#pragma once

#include "platform/rtl/TypInfo.h"
#include "support/JvComponent.h"

using TProcessCommandEvent =
    TMethodPtr<void(TObject* Sender, const AnsiString& Command, AnsiString& CommandResult, bool& Changed)>;

class TJvTranslateString : public TJvComponent {
    K_CLASS(TJvTranslateString, TJvComponent)
public:
    explicit TJvTranslateString(TComponent* AOwner = nullptr);

    // Every recognised macro replaced; anything that is no macro (a lone
    // delimiter, an unknown name) is kept as it stands.
    AnsiString ExpandMacros(const AnsiString& Text);
    // Whether Command (any case, blanks around it ignored) names a macro;
    // OnProcessCommand has the last word.
    virtual bool ExpandMacro(const AnsiString& Command, AnsiString& Replacement);

    const AnsiString& GetLeftDelimiter() const { return FLeftDelimiter; }
    void SetLeftDelimiter(const AnsiString& Value) { FLeftDelimiter = Value; }
    const AnsiString& GetRightDelimiter() const { return FRightDelimiter; }
    void SetRightDelimiter(const AnsiString& Value) { FRightDelimiter = Value; }
    const AnsiString& GetDateFormat() const { return FDateFormat; }
    void SetDateFormat(const AnsiString& Value) { FDateFormat = Value; }
    const AnsiString& GetTimeFormat() const { return FTimeFormat; }
    void SetTimeFormat(const AnsiString& Value) { FTimeFormat = Value; }
    const AnsiString& GetDateTimeFormat() const { return FDateTimeFormat; }
    void SetDateTimeFormat(const AnsiString& Value) { FDateTimeFormat = Value; }
    const TProcessCommandEvent& GetOnProcessCommand() const { return FOnProcessCommand; }
    void SetOnProcessCommand(const TProcessCommandEvent& Value) { FOnProcessCommand = Value; }

    static void Published(TPublisher& P);

private:
    // One of the program's version texts, read once; a program without a
    // readable version resource gets Fallback for good.
    AnsiString VersionText(Integer Index, const char* Fallback);

    AnsiString FLeftDelimiter = "%";
    AnsiString FRightDelimiter = "%";
    AnsiString FDateFormat = "dd_mm_yyyy";
    AnsiString FTimeFormat = "hh_nn_ss";
    AnsiString FDateTimeFormat = "dd_mm_yyyy hh_nn_ss";
    TProcessCommandEvent FOnProcessCommand;
    // Cached version texts by key index (0 none fetched yet).
    AnsiString FVersionTexts[13];
    bool FVersionFetched[13] = {};
};
