// Keldro's entry.
#include "core/Program.h"

int main() {
    return RunKeldro();
}
