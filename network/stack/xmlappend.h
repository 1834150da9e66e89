// Adding an element to an XML file in the file's own text, so that what the parsed document does not
// hold (the declaration, comments, processing instructions, the layout) stays where it was.
#pragma once

#include <optional>
#include <string>

#include "platform/zelcommon/xmlobject.h"

// Whether the text holds an XML declaration or a comment, which a document written afresh would lose.
bool HoldsNotes(const std::string& text);

// `text` parses to `root` less its last child, which the caller has just appended. Gives the text with
// that child written in after the root's last child, on a line of its own when the children stand on
// lines of their own. Nothing when the root cannot be found in the text or the result would not parse
// to `root`: the caller then writes the document afresh.
std::optional<std::string> WithLastChildWrittenIn(const std::string& text, const XmlObject& root);
