// SPDX-License-Identifier: GPL-3.0-or-later
// Message bytes: a kind byte, then the fields little-endian. The reader checks each field
// against what is left before it reads it, and each value against its range after.
#include "net/messages.h"

#include <type_traits>

namespace {

// Turns each message type into bytes and back. encodeMessage picks the write overload for the type
// held, and decodeMessage picks the read overload by the leading kind byte, through readAs. A
// write and its read must name the same fields in the same order and width, since nothing in the
// bytes marks where a field starts. Reader carries the position and the first fault through all
// the reads, so a read function can go on after a failure and the whole message is still refused.
enum class Kind : std::uint8_t {
    Hello = 1,
    Setup = 2,
    Ready = 3,
    Start = 4,
    Keys = 5,
    State = 6,
    Leave = 7,
    Rematch = 8,
    Hidden = 9
};

// Values are cast to the width of their field without a range check, so counts and sizes must be
// within the reader's limits before they are encoded.
struct Writer {
    std::vector<std::uint8_t> bytes;

    void u8(std::uint8_t v) { bytes.push_back(v); }
    void u16(std::uint16_t v) { unsignedBytes(v, 2); }
    void u32(std::uint32_t v) { unsignedBytes(v, 4); }
    void u64(std::uint64_t v) { unsignedBytes(v, 8); }
    void i64(std::int64_t v) { u64(static_cast<std::uint64_t>(v)); }
    void text(const std::string& s) {
        // The length goes out as one byte, and maxNetText is the largest value that fits; a longer
        // text is cut, not refused.
        const std::size_t n = s.size() < maxNetText ? s.size() : maxNetText;
        u8(static_cast<std::uint8_t>(n));
        bytes.insert(bytes.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
    }
    void unsignedBytes(std::uint64_t v, int n) {
        // The lowest byte goes first: 0x1234 in two bytes becomes 0x34, 0x12.
        for (int i = 0; i < n; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
};

// Every read checks what is left first; after the first failure every read gives 0, and the
// message is refused as a whole with the first fault found.
struct Reader {
    const std::uint8_t* at;
    std::size_t left;
    std::string error;

    // Setting left to 0 is what makes the later reads fail their length test, and the test of
    // error keeps their complaints from replacing the first one.
    bool fail(const std::string& what) {
        if (error.empty()) error = what;
        left = 0;
        return false;
    }
    bool ok() const { return error.empty(); }
    std::uint64_t unsignedBytes(int n, const char* field) {
        if (left < static_cast<std::size_t>(n)) {
            fail(std::string("the message ends inside its ") + field);
            return 0;
        }
        std::uint64_t v = 0;
        // The byte is widened before the shift, as it would otherwise be shifted as an int, too
        // narrow for the upper bytes of a 64-bit field.
        for (int i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(at[i]) << (8 * i);
        at += n;
        left -= static_cast<std::size_t>(n);
        return v;
    }
    std::uint8_t u8(const char* field) { return static_cast<std::uint8_t>(unsignedBytes(1, field)); }
    std::uint16_t u16(const char* field) { return static_cast<std::uint16_t>(unsignedBytes(2, field)); }
    std::uint32_t u32(const char* field) { return static_cast<std::uint32_t>(unsignedBytes(4, field)); }
    std::uint64_t u64(const char* field) { return unsignedBytes(8, field); }
    // A pass number from 0 to maxNetPass.
    std::int64_t pass(const char* field) {
        const std::uint64_t v = u64(field);
        // The comparison is unsigned and comes before the cast, so a negative pass, which arrives
        // as a huge number, is refused too.
        if (v > static_cast<std::uint64_t>(maxNetPass)) {
            fail(std::string("the ") + field + " is out of range");
            return 0;
        }
        return static_cast<std::int64_t>(v);
    }
    std::string text(const char* field) {
        // If the length byte itself cannot be read, n and left are both 0, and the result is an
        // empty text with the first fault kept.
        const std::size_t n = u8(field);
        if (left < n) {
            fail(std::string("the message ends inside its ") + field);
            return {};
        }
        std::string s(reinterpret_cast<const char*>(at), n);
        at += n;
        left -= n;
        return s;
    }
};

void write(Writer& w, const HelloMessage& m) {
    w.u8(static_cast<std::uint8_t>(Kind::Hello));
    w.u16(m.protocol);
    w.u8(static_cast<std::uint8_t>(m.role));
}

// The protocol number must stay the first field, because the reader decides by it whether it can
// read the rest.
void write(Writer& w, const SetupMessage& m) {
    w.u8(static_cast<std::uint8_t>(Kind::Setup));
    w.u16(m.protocol);
    w.text(m.programVersion);
    w.u32(m.seeds[0]);
    w.u32(m.seeds[1]);
    w.u16(static_cast<std::uint16_t>(m.answers.playerCount));
    w.u8(m.answers.showArrow ? 1 : 0);
    w.text(m.answers.trackName);
    w.u16(static_cast<std::uint16_t>(m.answers.speed));
    w.u8(static_cast<std::uint8_t>(m.answers.weather));
    w.u8(m.timeTrial ? 1 : 0);
    w.u16(static_cast<std::uint16_t>(m.laps));
    w.u8(m.trackPresent ? 1 : 0);
    // The size goes before the bytes so that the reader knows how many to take; maxNetTrackBytes
    // fits in 16 bits.
    w.u16(static_cast<std::uint16_t>(m.trackBytes.size()));
    w.bytes.insert(w.bytes.end(), m.trackBytes.begin(), m.trackBytes.end());
    w.u64(m.dataHash);
}

void write(Writer& w, const ReadyMessage& m) {
    w.u8(static_cast<std::uint8_t>(Kind::Ready));
    w.text(m.programVersion);
    w.u64(m.dataHash);
}

void write(Writer& w, const StartMessage&) { w.u8(static_cast<std::uint8_t>(Kind::Start)); }

void write(Writer& w, const KeysMessage& m) {
    w.u8(static_cast<std::uint8_t>(Kind::Keys));
    w.u8(static_cast<std::uint8_t>(m.side));
    w.i64(m.ack);
    w.i64(m.first);
    w.i64(m.through);
    w.u16(static_cast<std::uint16_t>(m.entries.size()));
    for (const PassKeys& e : m.entries) {
        w.i64(e.pass);
        // The key count must be from 1 to maxKeysPerPass, or the reader refuses the whole message.
        w.u8(static_cast<std::uint8_t>(e.keys.size()));
        for (NetKey k : e.keys) w.u8(static_cast<std::uint8_t>(k));
    }
    w.u32(m.race);
}

void write(Writer& w, const StateMessage& m) {
    w.u8(static_cast<std::uint8_t>(Kind::State));
    w.i64(m.pass);
    w.u64(m.hash);
}

void write(Writer& w, const RematchMessage& m) {
    w.u8(static_cast<std::uint8_t>(Kind::Rematch));
    w.u32(m.race);
}

void write(Writer& w, const HiddenMessage& m) {
    w.u8(static_cast<std::uint8_t>(Kind::Hidden));
    w.u8(m.hidden ? 1 : 0);
}

void write(Writer& w, const LeaveMessage& m) {
    w.u8(static_cast<std::uint8_t>(Kind::Leave));
    w.u8(static_cast<std::uint8_t>(m.reason));
    w.i64(m.pass);
}

void read(Reader& r, HelloMessage& m) {
    m.protocol = r.u16("protocol version");
    const std::uint8_t role = r.u8("role");
    if (r.ok() && role != 1 && role != 2) r.fail("the role is out of range");
    m.role = static_cast<NetRole>(role);
}

void read(Reader& r, SetupMessage& m) {
    m.protocol = r.u16("protocol version");
    // The rest is read only in a message of this form: another version lays it out otherwise.
    if (r.ok() && m.protocol != netProtocolVersion) {
        // Dropping the rest without a fault lets readAs accept the message, so the caller gets the
        // other side's protocol number and can tell the versions apart. The other fields keep
        // their defaults.
        r.left = 0;
        return;
    }
    m.programVersion = r.text("program version");
    m.seeds[0] = r.u32("seeds");
    m.seeds[1] = r.u32("seeds");
    Answers& a = m.answers;
    a.playerCount = static_cast<std::int16_t>(r.u16("player count"));
    const std::uint8_t arrow = r.u8("arrow answer");
    a.trackName = r.text("track name");
    a.speed = static_cast<std::int16_t>(r.u16("speed"));
    a.weather = static_cast<char>(r.u8("weather"));
    // The answers are judged only once all of them have been read, not on the zeros of failed
    // reads.
    if (!r.ok()) return;
    // The checks from here on do not return one by one: several may fail, and the first fault is
    // the one reported.
    if (a.playerCount != 2) r.fail("the player count is not 2");
    if (arrow > 1) r.fail("the arrow answer is out of range");
    a.showArrow = arrow == 1;
    if (a.speed < 0) r.fail("the speed is negative");
    if (!weatherAccepted(static_cast<unsigned char>(a.weather))) r.fail("the weather is out of range");
    const std::uint8_t trial = r.u8("time trial flag");
    m.laps = static_cast<std::int16_t>(r.u16("laps"));
    if (trial > 1) r.fail("the time trial flag is out of range");
    m.timeTrial = trial == 1;
    // A time trial needs at least one lap and any other race exactly 0. A count of 40000 turns
    // negative in 16 bits, so it is refused as well.
    if (m.timeTrial ? m.laps <= 0 : m.laps != 0) r.fail("the laps do not fit the race");
    const std::uint8_t present = r.u8("track flag");
    if (present > 1) r.fail("the track flag is out of range");
    m.trackPresent = present == 1;
    const std::size_t size = r.u16("track size");
    if (size > maxNetTrackBytes) r.fail("the track size is out of range");
    if (!m.trackPresent && size != 0) r.fail("a track that is not there has bytes");
    // The size must have passed its checks, and then the test against left, before that many bytes
    // are copied.
    if (!r.ok()) return;
    if (r.left < size) {
        r.fail("the message ends inside its track");
        return;
    }
    m.trackBytes.assign(r.at, r.at + size);
    r.at += size;
    r.left -= size;
    m.dataHash = r.u64("picture hash");
}

void read(Reader& r, ReadyMessage& m) {
    m.programVersion = r.text("program version");
    m.dataHash = r.u64("picture hash");
}

// There are no fields to read, but readAs still refuses bytes after the kind.
void read(Reader&, StartMessage&) {}

void read(Reader& r, KeysMessage& m) {
    const std::uint8_t side = r.u8("side");
    if (r.ok() && side > 1) r.fail("the side is out of range");
    m.side = static_cast<NetSide>(side);
    m.ack = r.pass("acknowledged pass");
    m.first = r.pass("first pass");
    m.through = r.pass("last pass");
    if (!r.ok()) return;
    // first may be one past through, which is a message without passes: first 8 with through 7
    // carries only the acknowledgement.
    if (m.first < 1 || m.first > m.through + 1) r.fail("the passes run backwards");
    const std::size_t count = r.u16("entry count");
    if (count > maxKeyEntries) r.fail("the entry count is out of range");
    // Starting one below first lets an entry sit on first itself. With first 5 and through 9,
    // entries for 5, 7 and 9 are taken, while a second 7 or a 10 is refused.
    std::int64_t last = m.first - 1;
    for (std::size_t i = 0; i < count && r.ok(); ++i) {
        PassKeys e;
        e.pass = r.pass("key pass");
        const std::uint8_t n = r.u8("key count");
        if (!r.ok()) break;
        if (e.pass <= last || e.pass > m.through) {
            r.fail("a key's pass is out of order or outside the message's passes");
            break;
        }
        // An entry without keys is refused because a pass without keys is simply not listed.
        if (n < 1 || n > maxKeysPerPass) {
            r.fail("a pass's key count is out of range");
            break;
        }
        for (int k = 0; k < n && r.ok(); ++k) {
            const std::uint8_t code = r.u8("keys");
            if (r.ok() && (code < 1 || code > 3)) r.fail("a key code is out of range");
            e.keys.push_back(static_cast<NetKey>(code));
        }
        last = e.pass;
        m.entries.push_back(std::move(e));
    }
    // The loop may have ended on a fault; this read then gives 0 and the earlier fault stays.
    m.race = r.u32("race");
    if (r.ok() && m.race == 0) r.fail("the race number is 0");
}

void read(Reader& r, StateMessage& m) {
    m.pass = r.pass("pass");
    m.hash = r.u64("state hash");
}

void read(Reader& r, LeaveMessage& m) {
    const std::uint8_t reason = r.u8("reason");
    if (r.ok() && (reason < 1 || reason > 6)) r.fail("the reason is out of range");
    m.reason = static_cast<LeaveReason>(reason);
    m.pass = r.pass("pass");
}

void read(Reader& r, RematchMessage& m) {
    m.race = r.u32("race");
    // Race 1 is the one a session starts with, so a rematch can only ask for a later one.
    if (r.ok() && m.race < 2) r.fail("a rematch asks for race 2 or later");
}

void read(Reader& r, HiddenMessage& m) {
    const std::uint8_t hidden = r.u8("hidden flag");
    if (r.ok() && hidden > 1) r.fail("the hidden flag is not 0 or 1");
    m.hidden = hidden == 1;
}

// Reads the fields into a fresh M, so that what a read skips holds its default. Bytes left over
// are a fault, since they mean the two sides disagree on the layout. The result is moved out even
// after a fault, which is why the caller must look at the return value first.
template <typename M>
bool readAs(Reader& r, NetMessage& message) {
    M m;
    read(r, m);
    if (r.ok() && r.left != 0) r.fail("the message has bytes past its end");
    message = std::move(m);
    return r.ok();
}

}  // namespace

std::vector<std::uint8_t> encodeMessage(const NetMessage& message) {
    Writer w;
    // The overload is chosen by the type held, so a type added to NetMessage without its own write
    // does not compile.
    std::visit([&](const auto& m) { write(w, m); }, message);
    // bytes is a member of w, so it would be copied without the move.
    return std::move(w.bytes);
}

bool decodeMessage(const std::uint8_t* data, std::size_t size, NetMessage& message, std::string& error) {
    Reader r{data, size, {}};
    bool ok = false;
    // Empty input makes this read fail and give 0, which is no kind. It lands in the default case,
    // where the test of ok keeps the fault already noted.
    switch (static_cast<Kind>(r.u8("kind"))) {
        case Kind::Hello: ok = readAs<HelloMessage>(r, message); break;
        case Kind::Setup: ok = readAs<SetupMessage>(r, message); break;
        case Kind::Ready: ok = readAs<ReadyMessage>(r, message); break;
        case Kind::Start: ok = readAs<StartMessage>(r, message); break;
        case Kind::Keys: ok = readAs<KeysMessage>(r, message); break;
        case Kind::State: ok = readAs<StateMessage>(r, message); break;
        case Kind::Leave: ok = readAs<LeaveMessage>(r, message); break;
        case Kind::Rematch: ok = readAs<RematchMessage>(r, message); break;
        case Kind::Hidden: ok = readAs<HiddenMessage>(r, message); break;
        default:
            if (r.ok()) r.fail("the message is of an unknown kind");
            break;
    }
    // error is written only on failure, so after a success it still holds whatever the caller had
    // in it.
    if (!ok) error = r.error;
    return ok;
}
