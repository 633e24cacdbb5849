#pragma once

#include <QString>

#include <pugixml.hpp>

#include <string>

// Writes a document (or one node) as the application server exchanges it:
// formatted with two-space indentation and CR LF line ends, text-only elements
// on one line, empty elements as <name/>. Text is written as it stands apart
// from the markup characters, so a CR LF inside a value stays a CR LF.
std::string vaqXmlTextUtf8(const pugi::xml_node &node, bool formatted = true);
QString vaqXmlText(const pugi::xml_node &node, bool formatted = true);
