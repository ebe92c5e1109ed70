// SPDX-License-Identifier: GPL-3.0-or-later
// Text quoted in a message reaches the terminal as text: control bytes and bytes that are no
// part of valid UTF-8 are written \xNN, everything else as it is.
#include "platform/message_text.h"

#include <gtest/gtest.h>

#include <string>

TEST(PrintableText, ControlBytesAreEscapedAndTextIsKept) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"plain name.ort", "plain name.ort"},
        {"\x1b[2J\x1b]0;title\x07", "\\x1b[2J\\x1b]0;title\\x07"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"tab\there\r\n", "tab\\x09here\\x0d\\x0a"},
        {"\x7f", "\\x7f"},
        {"\xc2\x9b"
         "31m",
         "\\xc2\\x9b31m"},  // the C1 control CSI, as UTF-8
        {"\x9b"
         "31m",
         "\\x9b31m"},                        // and as one byte
        {"žluťoučký kůň", "žluťoučký kůň"},  // UTF-8 text as it is
        {"\xe2\x82\xac \xf0\x9f\x8f\x81", "\xe2\x82\xac \xf0\x9f\x8f\x81"},
        {"\xc0\xaf", "\\xc0\\xaf"},           // an overlong slash
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},  // a surrogate
        {"\xe2\x82", "\\xe2\\x82"},           // cut short
        {"\\x1b", "\\x1b"},                   // a backslash is itself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        EXPECT_EQ(printableText(c.in), c.out);
    }
}
