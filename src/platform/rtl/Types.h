// The scalar and string types the rest of the system is written against.
// AnsiString holds 8-bit text in the ANSI code page (Windows-1252 unless a
// code page says otherwise); WideString holds UTF-16.
#pragma once

#include <cstdint>
#include <string>

using Integer = std::int32_t;
using LongInt = std::int32_t;
using Cardinal = std::uint32_t;
using LongWord = std::uint32_t;
using SmallInt = std::int16_t;
using ShortInt = std::int8_t;
using Byte = std::uint8_t;
using Word = std::uint16_t;
using Int64 = std::int64_t;
using UInt64 = std::uint64_t;
using Boolean = bool;

using Single = float;
using Double = double;
using Real = double;
using Extended = long double;

using AnsiChar = char;
using WideChar = char16_t;
using AnsiString = std::string;
using String = AnsiString;
using WideString = std::u16string;

using Pointer = void*;
using PAnsiChar = char*;
using PWideChar = char16_t*;

// Days since 1899-12-30; the time of day is the fraction.
using TDateTime = double;
using TDate = double;
using TTime = double;
