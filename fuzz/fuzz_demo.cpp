// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the game's demo reader over a file of the input's bytes: a demo it takes must come back
// the same after writing it out and reading it again, and a refusal must name a line of the file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/demo_file.h"
#include "fuzz/fuzz_support.h"

namespace {

// Runs one input through parseDemo and follows either the refusal, whose message must begin with a
// line number, or the accepted demo. An accepted demo has its key passes checked, then goes
// through formatDemo and parseDemo again, and same compares the two results. The comparison covers
// seeds, answer texts and keys; the line kept with an answer is left out, as it belongs to the
// layout of the text.
bool same(const Demo& a, const Demo& b) {
    if (a.seeds[0] != b.seeds[0] || a.seeds[1] != b.seeds[1]) return false;
    if (a.answers.size() != b.answers.size() || a.keys.size() != b.keys.size()) return false;
    for (std::size_t i = 0; i < a.answers.size(); ++i)
        if (a.answers[i].text != b.answers[i].text) return false;
    for (std::size_t i = 0; i < a.keys.size(); ++i)
        if (a.keys[i].pass != b.keys[i].pass || a.keys[i].code != b.keys[i].code) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Demo demo;
    std::string error;
    if (!readDemoText(text, demo, error)) {
        const std::size_t lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
        if (error.rfind("line ", 0) != 0) fuzzFault("a refusal does not name its line");
        const long line = std::stol(error.substr(5));
        if (line < 0 || static_cast<std::size_t>(line) > lines) fuzzFault("a refusal names a line past the end");
        return 0;
    }
    for (const DemoKey& k : demo.keys)
        if (k.pass < 1 || k.pass > maxDemoPass) fuzzFault("a key's pass is out of range");
    for (std::size_t i = 1; i < demo.keys.size(); ++i)
        if (demo.keys[i].pass < demo.keys[i - 1].pass) fuzzFault("the passes decrease");
    Demo again;
    std::string error2;
    if (!readDemoText(formatDemo(demo), again, error2)) fuzzFault("a written demo is refused");
    if (!same(demo, again)) fuzzFault("a written demo reads back differently");
    return 0;
}
