// The report designer's fuzz targets: each input becomes the per-user
// registry store, in a folder of the target's own made on first use (no real
// settings are touched), read under the designer's registry key.
#pragma once

#include "report/designer/frDesign.h"
#include "report/engine/frWindowPositions.h"

#include "FuzzTempDir.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Registry.h"
#include "platform/vcl/Forms.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

inline void WriteDesignerStore(const uint8_t* Data, size_t Size) {
    static const std::string Store = [] {
        const std::string Dir = MakeFuzzTempDir("keldro-designer-store-fuzz-");
        ::setenv("XDG_CONFIG_HOME", Dir.c_str(), 1);
        ::setenv("KELDRO_HEADLESS", "1", 1);
        InitApplication();
        return PathToOS(TRegistry::GetStoreFileName());
    }();
    ForceDirectories(ExtractFileDir(TRegistry::GetStoreFileName()));
    std::ofstream(Store, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(Data), static_cast<std::streamsize>(Size));
    ReportRegistryKey = frDesignerRegistryKey("Keldro v1.08 BETA");
}
