// Format and its relatives: printf-like formatting of an open array of
// arguments with the run-time layer's rules (see Format.cpp).
#pragma once

#include "platform/rtl/VarRec.h"

AnsiString Format(const AnsiString& Fmt, TVarRecs Args);
AnsiString Format(const AnsiString& Fmt, const TVarRec* Args, int Count);
AnsiString Format(const AnsiString& Fmt, TVarRecs Args, const TFormatSettings& Settings);
