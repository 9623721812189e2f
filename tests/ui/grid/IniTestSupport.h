// Files of the layout store's tests: written and read as they are, and read
// by an outside ini reader.
#pragma once

#include <string>
#include <vector>

// The lines of a text file, without their line ends.
std::vector<std::string> ReadLines(const std::string& APath);
void WriteText(const std::string& APath, const std::string& AText);

// Reads APath with Python's configparser (a script written into ADir) and
// adds what it saw to ALog: "[section]" and "key=value" lines, then
// "complaint <line>" for each line it could not parse. The exit code.
int ReadIniWithPython(const std::string& ADir, const std::string& APath, std::string& ALog);
