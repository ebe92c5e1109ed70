// SPDX-License-Identifier: GPL-3.0-or-later
// Messages quote what the user gave (file names, demo lines, track names); a control byte in
// them must reach the terminal as text, never as a command to it.
#pragma once
#include <string>
#include <string_view>

// The text with every control byte (below 32, 127, the C1 controls U+0080..U+009F) and every
// byte that is no part of valid UTF-8 written as \xNN; all else as it is.
std::string printableText(std::string_view text);
