// SPDX-License-Identifier: GPL-3.0-or-later
// The last answers file: one "name value" line an answer.
#include "game/game_flow_answers.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/answers.h"
#include "platform/game_folders.h"

namespace {

// Keeps the answers of a finished dialogue as a small text file in the state folder and reads them
// back for the next one. rememberAnswers writes the lines and readLastAnswers parses them, both
// with the path from answersFile and the labels in names. The position in names is also the index
// into LastAnswers::texts, which text() takes from the Question's value, so these orders must stay
// in step.
constexpr const char* names[5] = {"players", "arrow", "track", "speed", "weather"};

std::filesystem::path answersFile(const char* programName) {
    const std::filesystem::path folder = gameStateFolder();
    return folder.empty() ? folder : folder / (std::string(programName) + ".answers");
}

}  // namespace

const std::string& LastAnswers::text(Question q) const { return texts[static_cast<std::size_t>(q)]; }

LastAnswers readLastAnswers(const char* programName) {
    LastAnswers last;
    // Held until the loop ends, because the time-trial line is written before the laps line that
    // it prefixes.
    bool timeTrial = false;
    const std::filesystem::path file = answersFile(programName);
    if (file.empty()) return last;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        // Only the first space splits the line, so a track name may hold spaces itself.
        const std::size_t space = line.find(' ');
        if (space == std::string::npos) continue;
        const std::string name = line.substr(0, space);
        std::string value = line.substr(space + 1);
        if (value.size() > 255) continue;
        if (name == "laps") last.laps = value;
        if (name == "time-trial" && value == "a") timeTrial = true;
        for (std::size_t i = 0; i < 5; ++i)
            if (name == names[i]) last.texts[i] = value;
    }
    // Recalled as typed: "t 3" for a time trial of 3 laps.
    if (timeTrial) last.laps = "t " + last.laps;
    return last;
}

void rememberAnswers(const char* programName, const Answers& a, int laps, bool timeTrial) {
    const std::filesystem::path file = answersFile(programName);
    if (file.empty()) return;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    const std::vector<std::string> lines = answerLines(a);
    std::ostringstream text;
    for (std::size_t i = 0; i < 5 && i < lines.size(); ++i) text << names[i] << ' ' << lines[i] << '\n';
    text << "time-trial " << (timeTrial ? "a" : "n") << '\n';
    // With no laps the value is empty; the line still has its space, so it reads back as an empty
    // string.
    text << "laps " << (laps > 0 ? std::to_string(laps) : std::string()) << '\n';
    // Written whole beside the file and moved over it, so a game that ends half-way through
    // never leaves half a file.
    const std::filesystem::path part = file.string() + ".part";
    {
        // The block closes the stream before the rename.
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << text.str();
        if (!out.flush()) {
            std::filesystem::remove(part, ec);
            return;
        }
    }
    // If the rename fails, only the new part file is removed.
    std::filesystem::rename(part, file, ec);
    if (ec) std::filesystem::remove(part, ec);
}
