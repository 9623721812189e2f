// The detector's request frame and the small byte routines the request
// builders, reply parsers and file code share.
//
// DetectorFrame (offsets from the start of the frame):
//   0        1       start marker 0x7E
//   1        1       sequence: low byte of the write counter when built
//   2        1       check byte: low byte of CRC-16/XMODEM of the payload
//   3        1       marker 0x7F
//   4        2       payload length, little-endian
//   6        length  payload
//   6+length rest    zero up to the end of the last 64-byte slice
// Up to 58 payload bytes fit one slice; longer messages (294 mode, 268
// pattern) are staged as 320 bytes and go out as five slices, only the first
// carrying the header.
//
// HID output report built from one slice:
//   0        report ID 0
//   1..n-1   slice bytes 0..n-2   (n = the device's OutputReportByteLength)
//   n..      zero when n-1 exceeds the slice (never more than the slice is copied)
#pragma once

#include "platform/rtl/Types.h"

#include <cstddef>
#include <functional>

constexpr int DetectorSliceSize = 64;
constexpr int DetectorMaxOnePayload = 58;
constexpr int DetectorStagedSize = 320;
// The report buffer of a write: a device may ask for more than the 65 bytes
// the detector uses, never for more than this.
constexpr int DetectorReportBufferSize = 81;

// Writes the header of a frame of PayloadLength bytes at Frame: start
// marker, sequence, check byte 0 (set by the caller), marker, length.
// Requires: Frame holds at least 6 bytes.
void PutFrameHeader(Byte* Frame, Byte Sequence, Integer PayloadLength);

// CRC-16/XMODEM: polynomial 0x1021, initial 0, MSB first, no final XOR.
Word Crc16Xmodem(const Byte* Data, std::size_t Count);
// The check byte over the first Count characters of Text, each one byte.
// Count beyond the text is cut to it.
Byte FrameCheckByte(const AnsiString& Text, Integer Count);
// The download check constant for a two-byte payload "Selector 00".
Byte DownloadCheckByte(Byte Selector);

// Builds the output report for one slice into Report (ReportBufferSize
// bytes). Returns the report length n, or 0 when the device's length does
// not fit the report buffer (the write is refused) or is below 1.
// Requires: Frame holds DetectorSliceSize bytes.
Integer BuildOutputReport(const Byte* Frame, Integer OutputReportByteLength, Byte* Report,
                          Integer ReportBufferSize);

// "0"/"1" for the bit of Value under Mask.
char MaskedBitChar(Byte Value, Byte Mask);
// Eight characters, most significant bit first.
AnsiString ByteToBitString(Byte Value);
// The last character is bit 0; each "1" adds its bit's value; others add nothing.
Integer BitStringToInt(const AnsiString& Text);
// Count characters from the 1-based position From (fewer when the text ends first).
AnsiString CopySubstring(const AnsiString& Text, Integer From, Integer Count);
// The value of hexadecimal digits, the last the lowest; a character that is
// not a digit counts as 0.
Integer HexToInt(const AnsiString& Text);
// The logged-on user's name; "Unknown" when it cannot be read.
AnsiString CurrentUserName();
// Where CurrentUserName reads the name; an empty one: the system. Tests
// stand in a login name the machine's account does not have.
void SetUserNameSource(std::function<AnsiString()> Source);

// Waits Milliseconds while keeping the program responsive: the pump runs
// all pending messages, then the wait sleeps until more arrive (a message,
// input, a timer, a hand-over from another thread; with the default pump,
// which serves hand-overs only, a hand-over) or the time is up, until the
// tick count has advanced by Milliseconds (modulo 2^32, so a wrap does not
// end or stretch the wait). On a test clock each pump is followed by the
// clock's Sleep(1).
using TMessagePump = void (*)();
void SetDelayPump(TMessagePump Pump);
void DelayPumping(Cardinal Milliseconds);

// The trailing sum of the device-format files: the bytes taken as signed
// 8-bit values, added into a 32-bit two's-complement integer.
Integer SignedByteSum(const Byte* Data, std::size_t Count);
// Value as four bytes, least significant first, at Data.
void PutLittleEndian32(Byte* Data, Integer Value);
