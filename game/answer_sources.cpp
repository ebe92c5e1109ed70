// SPDX-License-Identifier: GPL-3.0-or-later
// The console's and a demo's answers, for the dialogue.
#include "game/answer_sources.h"

#include "platform/console.h"
#include "platform/runtime_error.h"

void ConsoleSource::write(std::string_view text) { consoleWrite(text); }

void ConsoleSource::writeLn() { consoleWriteLn(); }

std::int16_t ConsoleSource::readNumber() { return consoleReadInt(); }

std::string ConsoleSource::readLine() { return consoleReadLine(); }

std::uint8_t ConsoleSource::readKey() { return consoleReadKey(); }

// Prompts go to the real console even in a replay; only the answers come from the demo.
void DemoSource::write(std::string_view text) { consoleWrite(text); }

void DemoSource::writeLn() { consoleWriteLn(); }

void DemoSource::ended() {
    fatalError(2, demo_.demoName + ": line " + std::to_string(demo_.lastLine) +
                      ": the demo has no answer left for the set-up dialogue");
}

// Unlike ended, this names neither demo nor line.
void DemoSource::notANumber() { runtimeError(106, "reading a whole number from the console"); }
