// Language drivers: the one-byte id of a table header (levels III, IV and
// FoxPro) or the short name of a level-VII header, mapped to code pages and
// locales; text conversion between code pages; the collations the index
// files order character keys by; and the process-wide settings.
#pragma once

#include "platform/rtl/List.h"
#include "platform/rtl/Object.h"

#include <functional>
#include <vector>

// Columns of the language driver table FindLanguageId can match.
enum TLangColumn { lcLocale, lcName };

constexpr Cardinal LANG_NO_LOCALE = 0x10000;
constexpr Cardinal LANG_NO_NAME = 0x10000;
constexpr Cardinal LANG_NAME_BGDB868 = 0x20000;

struct TLangDriverEntry {
    Word CodePage;
    Cardinal Locale;   // low 16 bits match; LANG_NO_LOCALE: none
    Cardinal NamePart; // up to four characters, first in the low byte
};

// The entry of a language driver id.
const TLangDriverEntry& LangDriverEntry(Byte Id);
// Ids 1-4 and 94-255 are FoxPro drivers, 5-93 dBase ones.
bool IsFoxProLangId(Byte Id);

Integer FindLanguageId(Integer CodePage, Cardinal Key, TLangColumn Column, bool FoxPro);
Integer LanguageIdFor(Integer CodePage, Cardinal Locale, bool FoxPro);
AnsiString LanguageDriverName(Integer CodePage, Cardinal Locale, bool FoxPro);
// Raises EConvertError when the code page part is not a number.
Integer LanguageIdFromName(const AnsiString& Name);
// The code page a level-VII driver name stands for (0 when unknown).
Integer CodePageFromDriverName(const AnsiString& Name);

// Converts Length bytes (-1: up to the zero) of Source into Dest, which holds
// at least Length bytes; returns the bytes produced. Source and Dest may be
// the same buffer. Text of any length converts.
Integer ConvertCodePage(Integer FromCP, Integer ToCP, const char* Source, char* Dest, Integer Length);
// The same through the conversion tables for every byte; ConvertCodePage
// copies printable ASCII text where this gives it back unchanged.
Integer ConvertCodePageFully(Integer FromCP, Integer ToCP, const char* Source, char* Dest, Integer Length);

// A collation: 256 weights, or none for the binary order.
struct TCollation {
    const Byte* Weights = nullptr;
    char Name[9] = {};
};
bool RegisterCollation(Integer Id, const Byte* Table, const AnsiString& Name);
// The collation of a driver id (binary when none is registered); null
// outside 0 to 255.
const TCollation* CollationFor(Integer Id);
// 1, 2 or 3 as the system's string comparison answers.
Integer CollateCompare(const TCollation* Collation, const char* Text1, Integer Length1, const char* Text2,
                       Integer Length2);

// What an index file whose collation does not fit asks its table's owner,
// and the answers.
enum TLocaleError { leNone, leUnknown, leTableIndexMismatch, leNotAvailable };
enum TLocaleSolution { lsNotOpen, lsNoEdit, lsBinary };
using TDbfLocaleErrorEvent = std::function<void(TLocaleError Error, TLocaleSolution& Solution)>;

// The locales the system supports, as identifiers (the pointers carry the
// numbers). Filled once from the system's list.
class TLCIDList : public TList {
    K_CLASS(TLCIDList, TList)
public:
    TLCIDList();
    // Only the low 16 bits of an identifier count.
    bool Contains(Cardinal Locale) const;
};
// The one list of the process, made at first use.
TLCIDList* DbfLCIDList();
// True when the collation of a language driver can be used: the binary one
// always, a weighted one when the driver's locale is in DbfLCIDList().
bool CollationAvailable(Integer LangId);

// The process-wide settings of the engine.
class TDbfGlobals : public TObject {
    K_CLASS(TDbfGlobals, TObject)
public:
    TDbfGlobals();

    // The open code page of tables without a driver and the language driver
    // of new tables, from the active ANSI code page and the user's locale
    // (made so at construction; the program calls it again once it has
    // taken the user's locale). Tables that exist keep their own driver.
    void FollowUserLocale();

    bool CodePageInstalled(Integer CodePage) const;
    // Every code page the platform converts, listed at the first call only:
    // listing probes them all, which start-up has no need to pay for.
    const std::vector<Integer>& GetCodePages() const;
    Integer GetDefaultOpenCodePage() const { return FDefaultOpenCodePage; }
    void SetDefaultOpenCodePage(Integer Value) { FDefaultOpenCodePage = Value; }
    Byte GetDefaultCreateLangId() const { return FDefaultCreateLangId; }
    void SetDefaultCreateLangId(Byte Value) { FDefaultCreateLangId = Value; }
    const AnsiString& GetUserName() const { return FUserName; }
    Integer GetUserNameLen() const { return static_cast<Integer>(FUserName.size()); }
    void SetUserName(const AnsiString& Value) { FUserName = Value.substr(0, 15); }
    bool GetCurrencyAsBCD() const { return FCurrencyAsBCD; }
    void SetCurrencyAsBCD(bool Value) { FCurrencyAsBCD = Value; }

private:
    mutable std::vector<Integer> FCodePages;
    mutable bool FCodePagesListed = false;
    Integer FDefaultOpenCodePage;
    Byte FDefaultCreateLangId;
    AnsiString FUserName;
    bool FCurrencyAsBCD = true;
};

// The one object of the process, made at first use.
TDbfGlobals* DbfGlobals();
