// SPDX-License-Identifier: GPL-3.0-or-later
// The records of the time trials: for each program, track (by the content of its file), speed,
// weather and laps, the best total and the best lap, each with the demo of the race that set
// it. A record is never taken on trust: the demo is replayed headless in a child run of the
// program and must give the same time, before it is stored and whenever it is read.
//
// A record file, in the records folder (platform/game_folders.h):
//     duorace record 1
//     program duorace
//     track HASH          (16 hex digits: the track file's content)
//     speed N
//     weather s
//     laps N
//     kind total|lap
//     car K               (the car whose time it is)
//     ms MS               (its total, or its best lap, in race time)
//     demo                (the rest of the file is the demo of the race)
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct RecordKey {
    std::string program;
    std::string track;  // the hash of the track file's content
    std::int16_t speed;
    char weather;
    std::int16_t laps;
    // The cars on the track: every car's turn counts in race time, so a trial of two cars is
    // slower than one car's and its records are its own.
    std::int16_t cars = 1;
    bool operator==(const RecordKey&) const = default;
};

enum class RecordKind : std::uint8_t { Total, Lap };

struct Record {
    RecordKey key;
    RecordKind kind;
    int car;
    std::int64_t ms;
    std::string demo;  // empty for a shipped default time, which has no race behind it
};

// 16 hex digits of the FNV-1a hash of the bytes.
std::string contentHash(const std::string& bytes);
// The key of the race just set up, or none when its track file cannot be read.
std::optional<RecordKey> currentRecordKey();
// "duorace-0123456789abcdef-100-s-3.total": the file name of a record.
std::string recordFileName(const RecordKey& key, RecordKind kind);
std::string formatRecord(const Record& r);
// Reads the text of a record file; false with why when it is damaged.
bool parseRecord(const std::string& text, Record& out, std::string& why);
// Replays the record's demo in a child run and compares: true when the demo is a time trial of
// the record's key and gives its time. why says what disagreed.
bool replayConfirms(const Record& r, std::string& why);
// The record of this key and kind: the stored one when it is sound (a damaged or foreign file,
// or one its replay refutes, is skipped with a line in notes), else the shipped default time
// of the track, else none.
std::optional<Record> loadRecord(const RecordKey& key, RecordKind kind, std::vector<std::string>& notes);
// The shipped default time of a track, in race time; none for a track without one.
std::optional<Record> defaultRecord(const RecordKey& key, RecordKind kind);
// Stores r when its replay confirms it; false with why otherwise (nothing is written then).
bool storeRecord(const Record& r, std::string& why);
