// Runs a fuzz target's entry once over each file given (a folder: every file
// in it, recursively), in sorted order: the test build replays these inputs and
// the findings kept as fixtures, so a fault found once stays found.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size);

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::vector<fs::path> Files;
    for (int I = 1; I < argc; ++I) {
        const fs::path Arg(argv[I]);
        if (fs::is_directory(Arg)) {
            for (const auto& E : fs::recursive_directory_iterator(Arg))
                if (E.is_regular_file()) Files.push_back(E.path());
        } else if (fs::is_regular_file(Arg)) {
            Files.push_back(Arg);
        } else {
            std::fprintf(stderr, "no such seed: %s\n", argv[I]);
            return 2;
        }
    }
    if (Files.empty()) {
        std::fprintf(stderr, "no seed files\n");
        return 2;
    }
    std::sort(Files.begin(), Files.end());
    for (const fs::path& F : Files) {
        std::ifstream In(F, std::ios::binary);
        const std::string Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
        // A copy of exactly the file's size, so that reads past it are caught.
        std::vector<std::uint8_t> Data(Bytes.begin(), Bytes.end());
        std::fprintf(stderr, "%s\n", F.string().c_str());
        LLVMFuzzerTestOneInput(Data.empty() ? nullptr : Data.data(), Data.size());
    }
    std::fprintf(stderr, "%zu inputs\n", Files.size());
    return 0;
}
