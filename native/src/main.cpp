/*
 * Entry point: returns whatever exit status run gives back.
 */
#include "lib/run.h"

int main(int argc, char** argv) { return kelvane::run(argc, argv); }
