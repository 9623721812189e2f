// The program's tables and pattern arrays, made once per fuzz target: the
// parsers write into them as the running program's do. The owner is freed
// last, after the tables it owns are let go, so that a leak check at exit
// sees only what the inputs left behind.
#pragma once

#include "core/PatternSlots.h"
#include "core/ProgramTables.h"
#include "platform/rtl/Component.h"

struct TProgramWorld {
    struct TOwner {
        TComponent* Component = new TComponent(nullptr);
        ~TOwner() { Component->Free(); }
    } Owner;
    TProgramTables Tables{Owner.Component};
    TPatternArrays Patterns;
    TProgramWorld() { Tables.initTableT0(); }
};
