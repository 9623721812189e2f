// TfrCompressor: the compression hook of prepared reports. Nothing enables
// it; both operations leave the streams alone.
#pragma once

#include "platform/rtl/Object.h"

class TStream;

class TfrCompressor : public TObject {
    K_CLASS(TfrCompressor, TObject)
public:
    virtual void Compress(TStream* Source, TStream* Destination);
    virtual void DeCompress(TStream* Source, TStream* Destination);
    bool CompressionEnabled = false;
};
