// Helpers for the picture-format tests: a scratch folder, files as bytes,
// and outside programs (Python with PIL, ImageMagick) run as processes.
#pragma once

#include "OutsideTool.h"

#include <cstdint>
#include <string>
#include <vector>

using TBytes = std::vector<std::uint8_t>;

// A fresh folder under the system's temporary folder, removed afterwards.
class TScratchDir {
public:
    TScratchDir();
    ~TScratchDir();
    const std::string& Path() const { return FPath; }
    std::string File(const std::string& Name) const { return FPath + "/" + Name; }

private:
    std::string FPath;
};

void WriteBytes(const std::string& Path, const TBytes& Bytes);
TBytes ReadBytes(const std::string& Path);

const std::string Python = "/usr/bin/python3";
// Exit status 3 of a script: its module is missing.
constexpr int ModuleMissing = 3;
// Runs Script (Python source) with the arguments.
int RunPython(const TScratchDir& Dir, const std::string& Script, const std::string& Args, std::string& Log);

// Little-endian readers for checking written bytes.
inline std::uint32_t Le16(const TBytes& B, std::size_t At) {
    return B.at(At) | (B.at(At + 1) << 8);
}
inline std::uint32_t Le32(const TBytes& B, std::size_t At) {
    return Le16(B, At) | (Le16(B, At + 2) << 16);
}
