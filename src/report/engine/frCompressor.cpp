/*
 * Gives both hooks empty bodies, so nothing reaches the destination.
 */
#include "report/engine/frCompressor.h"

void TfrCompressor::Compress(TStream*, TStream*) {}

void TfrCompressor::DeCompress(TStream*, TStream*) {}
