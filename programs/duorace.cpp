// SPDX-License-Identifier: GPL-3.0-or-later
// duorace: up to two players on a split screen.
#include "core/program.h"
#include "core/split_edition.h"

int main(int argc, char** argv) { return runProgram(splitEdition, argc, argv); }
