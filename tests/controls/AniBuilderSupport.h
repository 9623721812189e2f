// Animated-cursor files assembled chunk by chunk for the reader's tests.
#pragma once

#include "ImageToolsSupport.h"

#include <initializer_list>
#include <string>

// An icon file (or, with Cursor, a cursor file with the hot spot in its
// directory entry) of one W x H image of Bits per pixel filled with Rgb
// (0x00RRGGBB).
TBytes IconFile(int W, int H, std::uint32_t Rgb, bool Cursor = false, int HotX = 0, int HotY = 0,
                int Bits = 24);
// A chunk: identifier, size, body, and the pad byte for an odd size.
TBytes Chunk(const std::string& Id, const TBytes& Body);
TBytes ListChunk(const std::string& Type, std::initializer_list<TBytes> Chunks);
TBytes Values(std::initializer_list<std::uint32_t> V);
// The "anih" chunk: Frames images, Steps steps, default Rate, Flags.
TBytes AniHeader(std::uint32_t Frames, std::uint32_t Steps, std::uint32_t Rate, std::uint32_t Flags = 1);
// "RIFF" size "ACON" and the chunks.
TBytes AniFile(std::initializer_list<TBytes> Chunks);
