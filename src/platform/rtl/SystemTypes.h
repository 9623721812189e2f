// The operating-system names the run-time library itself uses: module
// handles (resources) and the endless wait (synchronisation objects). The
// operating-system layer's types header includes this one, so each name has
// one definition.
#pragma once

#include <cstdint>

struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
using HGLOBAL = void*;

constexpr std::uint32_t INFINITE = 0xFFFFFFFFu;
