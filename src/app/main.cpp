#include <cstdio>

int main() {
    std::puts("Keldro: the program is not built yet; only its platform layer exists so far.");
    return 0;
}
