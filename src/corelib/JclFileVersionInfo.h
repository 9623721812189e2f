// A module's version resource (VS_VERSION_INFO) read into its fixed part,
// its string tables and its translations.
//
// Block layout (every block starts on a 4-byte boundary of the resource):
//   offset  size  field
//   0       2     length of the block in bytes, children included
//   2       2     value length: bytes for binary values; UTF-16 characters
//                 for text values in the UTF-16 layout; bytes in the 8-bit layout
//   4       2     type, UTF-16 layout only: 0 binary, 1 text
//   4 or 6  ...   key, NUL-terminated (UTF-16 or 8-bit), then padding to 4
//   ...     ...   value, then padding to 4, then the child blocks
// The layout is UTF-16 when the word at offset 4 of the resource is 0 or 1.
// Tree: "VS_VERSION_INFO" (value: VS_FIXEDFILEINFO, 52 bytes, starting with
// the signature 0xFEEF04BD) > "StringFileInfo" > one table per language,
// keyed by 8 hexadecimal digits (language id, code page) > key=text entries;
// and "VarFileInfo" > "Translation" (value: 32-bit language/code-page pairs).
#pragma once

#include "platform/rtl/Object.h"
#include "platform/rtl/Set.h"

#include <memory>
#include <vector>

class TStrings;
class TStringList;

struct VS_FIXEDFILEINFO {
    Cardinal dwSignature;
    Cardinal dwStrucVersion;
    Cardinal dwFileVersionMS;
    Cardinal dwFileVersionLS;
    Cardinal dwProductVersionMS;
    Cardinal dwProductVersionLS;
    Cardinal dwFileFlagsMask;
    Cardinal dwFileFlags;
    Cardinal dwFileOS;
    Cardinal dwFileType;
    Cardinal dwFileSubtype;
    Cardinal dwFileDateMS;
    Cardinal dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

constexpr Cardinal VS_FFI_SIGNATURE = 0xFEEF04BD;
constexpr Cardinal VS_FF_DEBUG = 0x1;
constexpr Cardinal VS_FF_PRERELEASE = 0x2;
constexpr Cardinal VS_FF_PATCHED = 0x4;
constexpr Cardinal VS_FF_PRIVATEBUILD = 0x8;
constexpr Cardinal VS_FF_INFOINFERRED = 0x10;
constexpr Cardinal VS_FF_SPECIALBUILD = 0x20;

enum TVersionFileFlag { vfDebug, vfInfoInferred, vfPatched, vfPreRelease, vfPrivateBuild, vfSpecialBuild };
using TVersionFileFlags = TSet<TVersionFileFlag, 6>;

// Indexes of VersionKeyNames.
constexpr Integer vkComments = 1;
constexpr Integer vkCompanyName = 2;
constexpr Integer vkFileDescription = 3;
constexpr Integer vkFileVersion = 4;
constexpr Integer vkInternalName = 5;
constexpr Integer vkLegalCopyright = 6;
constexpr Integer vkLegalTradeMarks = 7;
constexpr Integer vkOriginalFilename = 8;
constexpr Integer vkProductName = 9;
constexpr Integer vkProductVersion = 10;
constexpr Integer vkSpecialBuild = 11;
constexpr Integer vkPrivateBuild = 12;
// 1-based; VersionKeyNames[0] is empty.
extern const char* const VersionKeyNames[13];

// The version resource of a file: on this platform only the program has
// one, its RT_VERSION resource 1. False for any other file.
bool ReadFileVersionResource(const AnsiString& FileName, AnsiString& Raw);
// The fixed part of a resource whose root value is exactly 52 bytes.
bool ReadFixedInfoOfResource(const AnsiString& Raw, VS_FIXEDFILEINFO& Fixed);

class TJclFileVersionInfo : public TObject {
    K_CLASS(TJclFileVersionInfo, TObject)
public:
    // Raises EJclFileVersionInfoError "The file %s does not exist" or "File
    // contains no version information".
    explicit TJclFileVersionInfo(const AnsiString& FileName);
    ~TJclFileVersionInfo() override;

    // Parses resource bytes obtained elsewhere; raises as above for bytes
    // that are not a version resource.
    static std::unique_ptr<TJclFileVersionInfo> FromResource(const AnsiString& Raw);

    // The value of VersionKeyNames[Index] in the selected language; empty
    // when absent or Index is out of range.
    AnsiString GetKeyValue(Integer Index) const;
    // Every entry of every table, "key=value", with the table's index as object.
    TStrings* GetItemList() const;
    // The entries of the selected table, with its language and code page
    // (language in the low word) as object.
    TStrings* LanguageItems() const;
    const std::vector<Cardinal>& GetLanguages() const { return FLanguages; }
    const std::vector<Cardinal>& GetTranslations() const { return FTranslations; }
    const VS_FIXEDFILEINFO& GetFixedInfo() const { return FFixedInfo; }
    TVersionFileFlags GetFileFlags() const { return FFileFlags; }
    const AnsiString& GetRawResource() const { return FRawResource; }

private:
    TJclFileVersionInfo() = default;
    void ParseVersionResource();

    AnsiString FRawResource;
    VS_FIXEDFILEINFO FFixedInfo = {};
    TVersionFileFlags FFileFlags;
    std::unique_ptr<TStringList> FItemList;
    std::unique_ptr<TStringList> FLanguageItems;
    std::vector<Cardinal> FLanguages;
    Integer FLanguageIndex = 0;
    std::vector<Cardinal> FTranslations;
};
