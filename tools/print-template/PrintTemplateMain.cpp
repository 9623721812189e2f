// Writes the print form's template resource: keldro_print_template FILE
// (resources/RCDATA/PRINTTEMPLATE.bin).
#include "print-template/PrintTemplateAuthor.h"

#include "report/engine/frGlobals.h"

#include "platform/vcl/Forms.h"
#include "platform/win/Backend.h"

#include <cstdio>
#include <vector>

// Authors the template between InitApplication and DoneApplication and writes the bytes to the
// file named by the single argument. It exits with 2 for wrong usage, 1 for a failed write and 0
// on success.
int main(int Argc, char** Argv) {
    if (Argc != 2) {
        std::fprintf(stderr, "usage: %s FILE\n", Argv[0]);
        return 2;
    }
    InitApplication();
    std::vector<Byte> Bytes;
    {
        // The block ends the globals' life before DoneApplication runs.
        TfrGlobals Globals;
        Bytes = PrintTemplateFormData();
    }
    DoneApplication();
    std::FILE* Out = std::fopen(Argv[1], "wb");
    if (!Out || std::fwrite(Bytes.data(), 1, Bytes.size(), Out) != Bytes.size() || std::fclose(Out) != 0) {
        std::perror(Argv[1]);
        return 1;
    }
    std::printf("%s: %zu bytes\n", Argv[1], Bytes.size());
    return 0;
}
