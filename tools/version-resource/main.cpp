// Writes the program's version resource as a C++ source that registers it
// (type RT_VERSION, name 1): keldro-version-resource <description> <output.cpp>.
#include "corelib/JclVersionResourceWriter.h"

#include "platform/rtl/Exceptions.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <description> <output.cpp>\n", argv[0]);
        return 2;
    }
    std::ifstream In(argv[1], std::ios::binary);
    if (!In) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    AnsiString Text((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    AnsiString Bytes;
    try {
        Bytes = WriteVersionResource(ReadVersionDescription(Text));
    } catch (const Exception& E) {
        std::fprintf(stderr, "%s: %s\n", argv[1], E.GetMessage().c_str());
        return 1;
    }
    std::ostringstream Out;
    Out << "// Generated from " << argv[1] << " by keldro-version-resource; do not edit.\n"
        << "#include \"platform/rtl/Resources.h\"\n\nnamespace {\n\nalignas(16) const char Data[] =\n    \"";
    for (std::size_t I = 0; I < Bytes.size(); ++I) {
        if (I > 0 && I % 32 == 0) Out << "\"\n    \"";
        char Hex[5];
        std::snprintf(Hex, sizeof Hex, "\\x%02x", static_cast<unsigned char>(Bytes[I]));
        Out << Hex;
    }
    Out << "\";\n\nconst TResourceRegistration Registration(\"16\", \"1\", Data, " << Bytes.size()
        << ");\n\n} // namespace\n";
    std::ofstream File(argv[2], std::ios::binary | std::ios::trunc);
    File << Out.str();
    return File ? 0 : 1;
}
