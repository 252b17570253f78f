// Prints the hash of the engine's float functions over their table, one line a
// function: two builds whose lines are the same compute the same bits.
#include "crossbuild/FloatTable.h"

#include <cstdio>

int main() {
    std::fputs(float_table::hashes().c_str(), stdout);
    return 0;
}
