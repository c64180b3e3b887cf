// Compiled by the build's layer checks with one layer's include path: REACH names a header of the
// layer itself (which must compile) or of a layer above it (which must not be found).
#include REACH

int main() { return 0; }
