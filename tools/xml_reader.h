// SPDX-License-Identifier: GPL-3.0-or-later
// Just enough XML for the map files of Tiled: elements, attributes, text and the five named
// character references and numeric ones. Comments, processing instructions, the declaration
// and a document type are skipped; CDATA, namespaces and entity definitions are not read.
#pragma once
#include <string>
#include <vector>

struct XmlElement {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<XmlElement> children;
    std::string text;  // the text directly inside, all pieces joined

    // The value of an attribute, or nullptr when it is missing.
    const std::string* attribute(const std::string& key) const;
};

// Parses a whole document into its root element. Returns false with "line L: ..." in error.
bool parseXml(const std::string& document, XmlElement& root, std::string& error);
