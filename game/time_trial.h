// SPDX-License-Identifier: GPL-3.0-or-later
// After a time trial: the splits of each racing car against the record, and the records this
// race sets, kept once its demo has replayed to the same times.
#pragma once
#include <string>
#include <vector>

struct TimeTrialSettings {
    bool keepRecords = true;  // --no-records: neither read nor keep any (a record's own replay)
    int ownCar = 0;           // a network side's car, whose times alone are its records; 0: any
};

extern TimeTrialSettings timeTrialSettings;

// "+00:01.250", "-00:00.500" or "+00:00.000": a time against another.
std::string differenceText(std::int64_t ms, std::int64_t than);
// The results call it after the four lines of a time trial: the splits on the console (each
// lap, the best lap, the total, the difference to the record), then the records taken. A
// record file that is skipped has its line on standard error.
void showTimeTrialResults();
