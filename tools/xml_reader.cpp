// SPDX-License-Identifier: GPL-3.0-or-later
// A small XML reader: a recursive descent over the text, one element a call.
#include "tools/xml_reader.h"

#include <cstdint>

namespace {

// A cursor over the borrowed text: at is the next unread character, and the reading methods move
// it forward as they accept input. They return false on failure, which each caller passes up at
// once. The text must outlive the reader, since s is only a reference.
struct Reader {
    const std::string& s;
    std::size_t at = 0;
    std::string error;

    // Counted afresh from the start of the text, so the cost falls only on a failing parse. With
    // two newlines before at the result is 3.
    int line() const {
        int n = 1;
        for (std::size_t i = 0; i < at && i < s.size(); ++i) n += s[i] == '\n';
        return n;
    }
    // Keeps only the first error. It returns false so that a caller can report and leave in one
    // statement.
    bool fail(const std::string& what) {
        if (error.empty()) error = "line " + std::to_string(line()) + ": " + what;
        return false;
    }
    // Near the end of the text the comparison covers fewer characters and comes out unequal. at
    // may equal the size but must not pass it, or compare throws.
    bool starts(const char* text) const { return s.compare(at, std::char_traits<char>::length(text), text) == 0; }
    void skipBlanks() {
        while (at < s.size() && (s[at] == ' ' || s[at] == '\t' || s[at] == '\n' || s[at] == '\r')) ++at;
    }
    // Skips "<!-- ... -->", "<? ... ?>" and "<!DOCTYPE ...>" where one starts.
    bool skipMarkup(bool& skipped) {
        skipped = true;
        // The order matters: "<!--" also begins with "<!", and tested the other way round a
        // comment would end at the first '>' inside it.
        const char* end = starts("<!--") ? "-->" : starts("<?") ? "?>" : starts("<!") ? ">" : nullptr;
        if (!end) {
            skipped = false;
            return true;
        }
        const std::size_t close = s.find(end, at);
        if (close == std::string::npos) return fail("markup that never ends");
        at = close + std::char_traits<char>::length(end);
        return true;
    }
    static bool nameCharacter(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == '.' || c == ':';
    }
    bool readName(std::string& name) {
        const std::size_t from = at;
        while (at < s.size() && nameCharacter(s[at])) ++at;
        if (at == from) return fail("a name was expected");
        name = s.substr(from, at - from);
        return true;
    }
    // Replaces the character references in raw text.
    bool decode(const std::string& raw, std::string& out) {
        out.clear();
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '&') {
                out += raw[i];
                continue;
            }
            const std::size_t semi = raw.find(';', i);
            if (semi == std::string::npos) return fail("an '&' without its ';'");
            const std::string ref = raw.substr(i + 1, semi - i - 1);
            static const struct {
                const char* name;
                char c;
            } named[] = {{"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
            bool known = false;
            for (const auto& n : named)
                if (ref == n.name) out += n.c, known = true;
            // The size test keeps ref[1] within the reference's own characters.
            if (!known && ref.size() > 1 && ref[0] == '#') {
                unsigned long code = 0;
                try {
                    code = ref[1] == 'x' ? std::stoul(ref.substr(2), nullptr, 16) : std::stoul(ref.substr(1));
                } catch (...) {
                    return fail("the reference &" + ref + "; is not a number");
                }
                if (code == 0 || code > 0x10FFFF) return fail("the reference &" + ref + "; is no character");
                // Written out as UTF-8.
                if (code < 0x80) {
                    out += static_cast<char>(code);
                } else if (code < 0x800) {
                    // Two bytes: 0xE9 gives 0xC3 0xA9.
                    out += static_cast<char>(0xC0 | (code >> 6));
                    out += static_cast<char>(0x80 | (code & 0x3F));
                } else if (code < 0x10000) {
                    // Three bytes: 0x20AC gives 0xE2 0x82 0xAC.
                    out += static_cast<char>(0xE0 | (code >> 12));
                    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                    out += static_cast<char>(0x80 | (code & 0x3F));
                } else {
                    out += static_cast<char>(0xF0 | (code >> 18));
                    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
                    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                    out += static_cast<char>(0x80 | (code & 0x3F));
                }
                known = true;
            }
            if (!known) return fail("unknown reference &" + ref + ";");
            // The loop's own increment then steps past the ';'.
            i = semi;
        }
        return true;
    }
    // Reads one element starting at its '<', children and all.
    bool element(XmlElement& e, int depth) {
        // The root has depth 0, so 65 levels are accepted and the 66th fails. This bounds the
        // recursion.
        if (depth > 64) return fail("elements nested too deep");
        ++at;  // '<'
        if (!readName(e.name)) return false;
        for (;;) {
            skipBlanks();
            if (at >= s.size()) return fail("<" + e.name + "> never ends");
            // An empty element ends here, with no text or children.
            if (starts("/>")) {
                at += 2;
                return true;
            }
            if (s[at] == '>') {
                ++at;
                break;
            }
            std::string key, value;
            if (!readName(key)) return false;
            skipBlanks();
            if (at >= s.size() || s[at] != '=') return fail("attribute " + key + " has no '='");
            ++at;
            skipBlanks();
            if (at >= s.size() || (s[at] != '"' && s[at] != '\'')) return fail("attribute " + key + " has no quotes");
            const char quote = s[at++];
            // The closing quote is sought in the raw text, before decoding, so a &quot; inside the
            // value doesn't end it. The other kind of quote may appear as it is.
            const std::size_t close = s.find(quote, at);
            if (close == std::string::npos) return fail("attribute " + key + " never ends");
            if (!decode(s.substr(at, close - at), value)) return false;
            at = close + 1;
            e.attributes.emplace_back(key, value);
        }
        for (;;) {
            const std::size_t lt = s.find('<', at);
            if (lt == std::string::npos) return fail("<" + e.name + "> is never closed");
            std::string piece;
            if (!decode(s.substr(at, lt - at), piece)) return false;
            // Text on both sides of a child or comment is joined: "ab<!-- x -->cd" gives "abcd".
            // Blanks are kept.
            e.text += piece;
            at = lt;
            bool skipped = false;
            if (!skipMarkup(skipped)) return false;
            if (skipped) continue;
            if (starts("</")) {
                at += 2;
                std::string name;
                if (!readName(name)) return false;
                if (name != e.name) return fail("</" + name + "> closes <" + e.name + ">");
                skipBlanks();
                if (at >= s.size() || s[at] != '>') return fail("</" + name + " has no '>'");
                ++at;
                return true;
            }
            e.children.emplace_back();
            // The reference to the new child stays valid, because the nested call adds only to
            // that child's own list.
            if (!element(e.children.back(), depth + 1)) return false;
        }
    }
};

}  // namespace

// Returns the first match if a key is repeated. The pointer leads into this element's attributes,
// so it lasts only until they change.
const std::string* XmlElement::attribute(const std::string& key) const {
    for (const auto& [k, v] : attributes)
        if (k == key) return &v;
    return nullptr;
}

// Each way out of the loop is a break, and the recorded error alone decides the result. After a
// failure root may hold a partly read tree.
bool parseXml(const std::string& document, XmlElement& root, std::string& error) {
    Reader r{document, 0, {}};
    root = XmlElement{};
    bool haveRoot = false;
    for (;;) {
        r.skipBlanks();
        if (r.at >= document.size()) break;
        bool skipped = false;
        if (!r.skipMarkup(skipped)) break;
        if (skipped) continue;
        // Once the root is read, only blanks and skipped markup may follow; a second element is
        // refused here too.
        if (document[r.at] != '<' || haveRoot) {
            r.fail(haveRoot ? "text after the root element" : "a document starts with '<'");
            break;
        }
        if (!r.element(root, 0)) break;
        haveRoot = true;
    }
    // An empty document, or one with nothing but comments, ends the loop without an error and is
    // caught here.
    if (r.error.empty() && !haveRoot) r.fail("no root element");
    error = r.error;
    return error.empty();
}
