// Helpers of the program's tests: a scratch directory, whole files as bytes,
// and the outside reader run under the system's Python.
#pragma once

#include "platform/rtl/Types.h"

#include <string>
#include <vector>

class TCoreTempDir {
public:
    TCoreTempDir();
    ~TCoreTempDir();
    TCoreTempDir(const TCoreTempDir&) = delete;
    TCoreTempDir& operator=(const TCoreTempDir&) = delete;
    // The program's form of the directory, with a trailing separator.
    const AnsiString& Path() const { return FPath; }
    AnsiString operator/(const AnsiString& Name) const { return FPath + Name; }
    const std::string& OS() const { return FOS; }

private:
    std::string FOS;
    AnsiString FPath;
};

std::vector<Byte> ReadFileBytes(const AnsiString& FileName);
void WriteFileBytes(const AnsiString& FileName, const std::vector<Byte>& Bytes);

// Runs /usr/bin/python3 with Script (its text) and Args; returns the exit
// status and appends everything it printed to Output.
int RunSystemPython(const std::string& Script, const std::vector<std::string>& Args, std::string& Output);
