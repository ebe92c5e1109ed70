// SPDX-License-Identifier: GPL-3.0-or-later
// What the fuzz targets share: a private working directory holding plain pictures and a
// default track, and a clean program-wide state on the headless surface.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct Demo;
struct Edition;

// Makes a fresh directory (the test kit's TempDir) the working directory, once per process,
// and writes into it the test kit's "s" tile pictures and car pictures and "zakl.ort" (all road).
void enterFuzzDirectory();
// Rebuilds every program-wide record for the edition and selects the headless surface.
void resetForFuzz(const Edition& ed);
void writeBytes(const std::string& name, const std::uint8_t* data, std::size_t size);
// Reads the text as the game reads a demo file: written to a file in the fuzz directory and
// read back by readDemoFile, so its line splitting and its limits are the game's.
bool readDemoText(const std::string& text, Demo& demo, std::string& error);
// Stops the run with a report libFuzzer keeps as a finding.
[[noreturn]] void fuzzFault(const char* what);
