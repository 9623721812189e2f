// The message texts of the support library's errors.
#pragma once

// Placeholders bind the calling code: a change in their number, order or kind needs the same
// change in the Format call. This text takes a string, an unsigned number and two more strings.
inline constexpr const char* RsWin32Prefix = "Win32 error: %s (%u)%s%s";
inline constexpr const char* RsSynchCreateMutex = "Failed to create mutex";
inline constexpr const char* RsANSIReplacementCharacter = "Failed to get ANSI replacement character";
inline constexpr const char* RsBlankSearchString = "Search string cannot be blank";
inline constexpr const char* RsFileUtilsFileDoesNotExist = "The file %s does not exist";
inline constexpr const char* RsFileUtilsNoVersionInfo = "File contains no version information";
// Also used for an empty name, which then shows as two quotes with nothing between.
inline constexpr const char* RsInvalidMMFName = "Invalid MMF name \"%s\"";
inline constexpr const char* RsInvalidMMFEmpty = "The MMF named \"%s\" cannot be created empty";
inline constexpr const char* RsRTTIUnknownIdentifier = "Unknown identifier '%s'.";
inline constexpr const char* RsRTTIValueOutOfRange = "Value out of range (%s).";
inline constexpr const char* RsRTTIOrdinal = "ordinal=";
