#include "setup/core/setup_main.h"

int main(int argc, char** argv) { return setup_main(argc, argv); }
