/*
 * Hands the command line to exe_main and returns its status.
 */
#include "shell/exe_main.h"

int main(int argc, char** argv) {
    return exe_main(argc, argv);
}
