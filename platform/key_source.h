// SPDX-License-Identifier: GPL-3.0-or-later
// Where the race's keys come from: the keys typed in the window, or a replay's keys of each
// pass; and a recording around either that notes every key the race read with its pass.
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

struct ScriptedKey {
    std::int64_t pass;  // the pass whose poll finds this key waiting
    std::uint8_t code;
};

struct RecordedKey {
    std::int64_t pass;
    std::uint8_t code;
};

// The keyboard asks its source at the start of every pass and whenever the buffer is empty.
// The keys typed in the window are no source's: the window pushes them (keyboardPush), and the
// source says whether they count.
class KeySource {
public:
    virtual ~KeySource() = default;
    // Keys typed in the window reach the buffer.
    virtual bool takesTyped() const { return true; }
    // The next key due by this pass, when there is one: the pass's poll finds it waiting.
    virtual bool keyDue(std::int64_t /*pass*/, std::uint8_t& /*code*/) { return false; }
    // The next key whatever its pass, for a read that would wait: false when none is kept.
    virtual bool nextKey(std::uint8_t& /*code*/) { return false; }
    // Every key kept was given: the race ends as Esc ends it.
    virtual bool usedUp() const { return false; }
    // The race read this key in this pass; waited: none was waiting, the read had to wait.
    virtual void keyRead(std::int64_t /*pass*/, std::uint8_t /*code*/, bool /*waited*/) {}
};

// The keys typed in the window and nothing else: the keyboard's source unless one is given.
KeySource& typedKeys();

// A replay's keys, each given at its pass. Keys typed in its window would change the race, so
// they do not count.
class ScriptedKeys final : public KeySource {
public:
    explicit ScriptedKeys(std::vector<ScriptedKey> keys) : keys_(std::move(keys)) {}
    bool takesTyped() const override { return false; }
    bool keyDue(std::int64_t pass, std::uint8_t& code) override;
    bool nextKey(std::uint8_t& code) override;
    bool usedUp() const override { return next_ >= keys_.size(); }

private:
    std::vector<ScriptedKey> keys_;
    std::size_t next_ = 0;
};

// Another source, every key the race read noted in a recording with the pass a replay of it
// gives the key at.
class KeyRecording final : public KeySource {
public:
    KeyRecording(KeySource& inner, std::vector<RecordedKey>& into) : inner_(inner), into_(into) {}
    bool takesTyped() const override { return inner_.takesTyped(); }
    bool keyDue(std::int64_t pass, std::uint8_t& code) override { return inner_.keyDue(pass, code); }
    bool nextKey(std::uint8_t& code) override { return inner_.nextKey(code); }
    bool usedUp() const override { return inner_.usedUp(); }
    void keyRead(std::int64_t pass, std::uint8_t code, bool waited) override;

private:
    KeySource& inner_;
    std::vector<RecordedKey>& into_;
};
