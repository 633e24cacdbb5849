#pragma once

#include "TvaqAppServerHelper.h"

#include <pugixml.hpp>

class QString;

namespace AnswerXmlLoad {

// pugixml options of every answer and request document.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single;
// For answer tables: element text is kept as the element's own value instead of a
// child node, which halves the nodes of a large answer. Readers of such a document
// take text through xml_node::text() or the element's value.
constexpr unsigned kTableParseOptions = kParseOptions | pugi::parse_embed_pcdata;

// Loads text as UTF-8 into doc; the document takes over the one encoded copy.
bool load(pugi::xml_document &doc, const QString &text, unsigned options = kParseOptions);

// The XML steps of the answer check, loading with the given options.
TvaqAppServerHelper::TvaqParseCommandResult checkXmlAnswer(const QString &text, pugi::xml_document &doc,
                                                           unsigned options);

} // namespace AnswerXmlLoad
