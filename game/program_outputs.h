// SPDX-License-Identifier: GPL-3.0-or-later
// What a run writes besides the console: the trace, the screenshot and the recording. They are
// checked before anything starts, and at the end of the race every one of them is tried after
// the results are printed, so one that fails costs none of the others.
#pragma once
#include <string>

struct RequestedOutputs {
    std::string record, trace, screenshot;
    std::string times;  // the lap times, one line a lap
    std::string demo;   // the demo a replay reads, which no output may name
};

// The exit code of a run whose outputs (or stdout) failed.
constexpr int exitOutputFailed = 2;

// Refuses (exit code 2, before the dialogue) an output that names a folder, a file the
// program reads (the demo, the default track) or another output, or whose folder is missing.
void checkOutputs(const RequestedOutputs& outputs);
// Starts the outputs checked: the recording, and the trace's temporary file. A trace that
// cannot be started is refused (exit code 2).
void startOutputs();
// The results on stdout, then every output. Returns 0, or 2 when an output or stdout failed;
// each failure has its line on stderr. Only the first call does anything.
int finishRun();
// The outputs again for the next run in the same program: started anew, finished once more.
void restartOutputs();
