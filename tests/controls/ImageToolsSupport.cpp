/*
 * Gives the picture tests a scratch folder, whole-file byte access and a way to run Python source
 * as a process.
 */
#include "ImageToolsSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>

TScratchDir::TScratchDir() {
    std::string Template = (std::filesystem::temp_directory_path() / "keldro-images-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in Template itself, so the string holds the real path
    // afterwards.
    if (::mkdtemp(Template.data()) == nullptr) throw std::runtime_error("cannot make a scratch folder");
    FPath = Template;
}

TScratchDir::~TScratchDir() {
    std::error_code E;
    // This form reports a failed removal in E instead of throwing out of the destructor.
    std::filesystem::remove_all(FPath, E);
}

void WriteBytes(const std::string& Path, const TBytes& Bytes) {
    std::ofstream F(Path, std::ios::binary);
    F.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
}

TBytes ReadBytes(const std::string& Path) {
    std::ifstream F(Path, std::ios::binary);
    return TBytes(std::istreambuf_iterator<char>(F), std::istreambuf_iterator<char>());
}

int RunPython(const TScratchDir& Dir, const std::string& Script, const std::string& Args, std::string& Log) {
    const std::string Path = Dir.File("script.py");
    // The temporary stream closes at the end of this statement, so the script is complete before
    // Python opens it. Args is passed on as it is: callers quote their own paths.
    std::ofstream(Path) << Script;
    return RunCommand(Python + " '" + Path + "' " + Args, Log);
}
