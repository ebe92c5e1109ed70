// SPDX-License-Identifier: GPL-3.0-or-later
// The F12 picture: the visible rows of the surface stretched to the 4:3 picture (640 x 480 for
// both modes), each picture row a copy of the surface row it falls on.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

std::vector<std::uint8_t> screenshotPixels(int& width, int& height);
// "duorace-2026-12-22-183000.png" for that local time.
std::string screenshotFileName(const std::string& program, std::int64_t unixTime);
