// Writes a version resource (VS_VERSION_INFO, UTF-16 layout, as laid out in
// JclFileVersionInfo.h) with one string table and its translation: the
// program's own version resource is made by it at build time.
#pragma once

#include "platform/rtl/Types.h"

#include <utility>
#include <vector>

struct TVersionResourceData {
    Cardinal FileVersionMS = 0;
    Cardinal FileVersionLS = 0;
    Cardinal ProductVersionMS = 0;
    Cardinal ProductVersionLS = 0;
    Cardinal FileFlagsMask = 0x3F;
    Cardinal FileFlags = 0;
    Cardinal FileOS = 0x40004; // NT, 32-bit windows
    Cardinal FileType = 1;     // application
    Cardinal FileSubtype = 0;
    Word Language = 0x0409;
    Word CodePage = 1200;
    // Key and value of each string, in order (8-bit text in the ANSI code page).
    std::vector<std::pair<AnsiString, AnsiString>> Strings;
};

AnsiString WriteVersionResource(const TVersionResourceData& Data);

// One block in the UTF-16 layout: header, key, value (ValueLength in the
// block's unit: characters for text, bytes for binary) and the children,
// each on a 4-byte boundary.
AnsiString VersionBlock(const AnsiString& Key, Word Type, Word ValueLength, const AnsiString& Value,
                        const std::vector<AnsiString>& Children = {});

// Reads "a.b.c.d" into the two 32-bit halves (missing parts are 0); false
// when a part is not a number below 65536.
bool ParseVersionNumber(const AnsiString& Text, Cardinal& MS, Cardinal& LS);

// Reads a version description, one "Key=Value" per line ("#" or ";" starts
// a comment): FileVersionNumber and ProductVersionNumber give the fixed
// version numbers ("1.8.0.0"), every other key becomes a string of the
// table in the order given. Raises EConvertError for a bad version number
// or a line without "=".
TVersionResourceData ReadVersionDescription(const AnsiString& Text);
