// Arbitrary bytes as a note of the user's data folder ("Keldro.origin" or
// "Keldro.untold"), read by the start's choice of folder for a program whose
// own folder can be written, the data folder holding a table. Nothing may
// crash, hang or read past the note. A folder taken has its origin name this
// program, as a plain file; one not taken keeps its origin as it was; what
// the start would tell names no more files than the note holds lines.
//
// Input: byte 0 picks the note (even: the origin, odd: the untold note, the
// origin naming this program); the rest is its content.
#include "FuzzTempDir.h"
#include "core/FilesFolder.h"
#include "platform/rtl/Files.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& File) {
    std::ifstream In(File, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
}

struct TWorld {
    std::string Root = MakeFuzzTempDir("keldro-files-folder-fuzz-");
    fs::path Own = fs::path(Root) / "program", Data = fs::path(Root) / "data" / "keldro";
    TWorld() {
        fs::create_directories(Own);
        fs::create_directories(Data);
        std::ofstream(Data / "prefer.dbf", std::ios::binary) << "a table";
        setenv("XDG_DATA_HOME", (fs::path(Root) / "data").c_str(), 1);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    static TWorld World;
    if (Size == 0) return 0;
    const bool Untold = (Data[0] & 1) != 0;
    const std::string Note(reinterpret_cast<const char*>(Data) + 1, Size - 1);
    const fs::path Origin = World.Data / "Keldro.origin", UntoldNote = World.Data / "Keldro.untold";
    fs::remove(Origin);
    fs::remove(UntoldNote);
    if (Untold) {
        std::ofstream(Origin, std::ios::binary) << World.Own.string() << "\n";
        std::ofstream(UntoldNote, std::ios::binary) << Note;
    } else {
        std::ofstream(Origin, std::ios::binary) << Note;
    }
    const std::string Before = Bytes(Origin);
    const AnsiString Own = PathFromOS(World.Own.string());
    const TFilesFolder Folder = ChooseFilesFolder(Own);
    if (Folder.InUse) std::abort();
    const std::string After = Bytes(Origin);
    if (Folder.Directory == PathFromOS(World.Data.string())) {
        if (!fs::is_regular_file(fs::symlink_status(Origin)) || After != World.Own.string() + "\n")
            std::abort();
    } else if (Folder.Directory != Own || After != Before) {
        std::abort();
    }
    const AnsiString Told = FilesFolderMessage(Own, Folder);
    if (Folder.NotCopied.size() > static_cast<std::size_t>(std::count(Note.begin(), Note.end(), '\n')))
        std::abort();
    if (Folder.Moved && Told.find("from now on") == AnsiString::npos) std::abort();
    FilesFolderTold(Folder);
    return 0;
}
