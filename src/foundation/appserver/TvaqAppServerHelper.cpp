/*
 * Writes and reads the vaqDaten envelopes exchanged with the application server, as XML through
 * pugixml and as JSON through nlohmann. A reader picks the format from the first characters, loads
 * the text and checks the envelope from the outside in, noting the first problem as a code and
 * text in its result record. XML goes through one loader that encodes large texts on several
 * threads into a buffer the document takes over. Answers carry their status on Result in XML but
 * directly below vaqDaten in JSON, so writers and readers must be changed together.
 */
#include "TvaqAppServerHelper.h"

#include "AnswerXmlLoad.h"
#include "AppServerXmlWriter.h"
#include "log/VaqLog.h"
#include "types/vaqSharedTypes.h"
#include "util/TvaqStreamFunctions.h"
#include "util/VaqParallel.h"

#include <QStringEncoder>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

const QString kOk = QStringLiteral("OK");
// Only written, never compared: the readers treat a status other than OK as a failure.
const QString kError = QStringLiteral("ERROR");


QByteArray utf8(const QString &s) { return s.toUtf8(); }

bool loadXml(pugi::xml_document &doc, const QString &text)
{
    return AnswerXmlLoad::load(doc, text);
}

QString nodeText(const pugi::xml_node &node) { return QString::fromUtf8(node.text().get()); }

// Only a text that begins directly with an XML declaration qualifies, in upper or lower case.
// Leading blanks, a byte order mark or a bare <vaqDaten> root are not recognised as XML.
bool startsAsXml(const QString &text) { return text.left(6).toUpper() == QLatin1String("<?XML "); }

bool startsAsJson(const QString &text) { return text.startsWith(QLatin1Char('{')); }

void setText(pugi::xml_node node, const QString &text)
{
    // An empty text adds no text node, so the element stays without content.
    if (!text.isEmpty())
        node.text().set(utf8(text).constData());
}

QString jsonText(const nlohmann::json &j, bool formatted)
{
    // An indent of -1 makes nlohmann write everything on one line; 2 is the number of blanks per
    // level.
    return QString::fromStdString(j.dump(formatted ? 2 : -1));
}

QString jsonString(const nlohmann::json &object, const char *member)
{
    const auto it = object.find(member);
    // A member of another type counts as missing: an errorCode sent as the number 5 is read as an
    // empty string.
    if (it == object.end() || !it->is_string())
        return QString();
    return QString::fromStdString(it->get<std::string>());
}

// Parses a JSON envelope and gives its vaqDaten object, or records C02/C03 and gives nullptr.
const nlohmann::json *jsonDaten(const QString &text, nlohmann::json &holder,
                                TvaqAppServerHelper::TvaqParseCommandResult &r)
{
    // With exceptions turned off, a syntax error comes back as a discarded value. The returned
    // pointer refers into holder, so the caller must keep holder alive and unchanged while using
    // it.
    holder = nlohmann::json::parse(text.toStdString(), nullptr, false);
    if (holder.is_discarded()) {
        r.Unreadable = true;
        r.ErrorCodeTextToRecord(QStringLiteral("C02|Invalid Json"));
        return nullptr;
    }
    const auto daten = holder.find("vaqDaten");
    if (daten == holder.end() || !daten->is_object()) {
        r.Unreadable = true;
        r.ErrorCodeTextToRecord(QStringLiteral("C03|No vaqDaten Object found"));
        return nullptr;
    }
    return &*daten;
}

} // namespace

void TvaqAppServerHelper::TvaqParseCommandResult::ErrorCodeTextToRecord(const QString &AErrorCodeText)
{
    vaqSplitErrorCodeText(AErrorCodeText, ErrorCode, ErrorText);
}

// The declaration has to be the first node. The vaqDaten element is the root to which the other
// writers attach their nodes, and those node handles are valid only as long as the returned
// document lives.
std::unique_ptr<pugi::xml_document> TvaqAppServerHelper::MakeNewXmlDocument()
{
    auto doc = std::make_unique<pugi::xml_document>();
    pugi::xml_node decl = doc->append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    doc->append_child("vaqDaten");
    return doc;
}

// Expects a document that already has its root, as MakeNewXmlDocument gives it. Returns the node
// to which the caller adds parameters: the new Params element, or Cmd itself when there are none.
pugi::xml_node TvaqAppServerHelper::MakeCmdForAppServerAsXml(pugi::xml_document &AXml, const QString &ACmd,
                                                             bool AWithParams, TvaqASAutmatikModus AAutomatikModus,
                                                             TvaqAppServerLogging ALogging)
{
    pugi::xml_node root = AXml.document_element();
    pugi::xml_node cmd = root.append_child("Cmd");
    cmd.append_attribute("Logging") = int(ALogging);
    setText(cmd, ACmd);
    pugi::xml_node mode = root.append_child("Automatik").append_child("Mode");
    setText(mode, vaqASAutmatikModusText(AAutomatikModus));
    if (AWithParams)
        return root.append_child("Params");
    return cmd;
}

QString TvaqAppServerHelper::MakeRequestXmlString(const TvaqAppServerFunctions::TvaqAppServerCmdParams &ACmdParams)
{
    auto doc = MakeNewXmlDocument();
    const TvaqCmdParamArr &params = ACmdParams.ParamList.FList;
    // The automatic mode is shared and read once per request. Without parameters no Params element
    // is written, and the loop below has nothing to append.
    pugi::xml_node parent = MakeCmdForAppServerAsXml(*doc, ACmdParams.Cmd, !params.empty(), AutomatikModus.load(),
                                                     ACmdParams.Logging);
    for (const TvaqCmdParam &p : params) {
        // The parameter name becomes the element name as it stands, so it has to be a valid XML
        // name.
        pugi::xml_node node = parent.append_child(utf8(p.Name).constData());
        // Stream values are turned into ANSI bytes and then Base64, so the receiver gets bytes
        // rather than XML text; other values are stored directly.
        if (p.FieldType == TvaqCmdParam::ftStream) {
            setText(node, TvaqStreamFunctions::BytesToBase64(encodeText(p.Value, TextEncoding::Ansi)));
        } else {
            setText(node, p.Value);
        }
    }
    return vaqXmlText(*doc);
}

TvaqAppServerHelper::TvaqParseCommandResult TvaqAppServerHelper::ParseCommandResult(const QString &ADataString)
{
    // For callers that need only the status: the parsed tree goes away on return, and the result
    // keeps just its own strings.
    pugi::xml_document doc;
    return ParseCommandResult(ADataString, doc);
}

TvaqAppServerHelper::TvaqParseCommandResult TvaqAppServerHelper::ParseCommandResult(const QString &ADataString,
                                                                                    pugi::xml_document &ADocument)
{
    TvaqParseCommandResult r;
    r.DataString = ADataString;
    // The XML branch builds its own record, and ADocument then holds the tree for the caller. The
    // JSON branch leaves ADocument untouched.
    if (startsAsXml(ADataString))
        return ParseXmlCommandResult(ADataString, ADocument);
    if (startsAsJson(ADataString)) {
        r.CmdType = ctJSON;
        nlohmann::json j;
        const nlohmann::json *daten = jsonDaten(ADataString, j, r);
        if (!daten)
            return r;
        const auto cmd = daten->find("Cmd");
        if (cmd != daten->end() && cmd->is_object())
            r.Command = jsonString(*cmd, "CmdName");
        // In JSON the status alone decides, so {"vaqDaten":{"status":"ok"}} succeeds without a
        // Result object. XML answers need the Result node in either case.
        if (jsonString(*daten, "status").compare(kOk, Qt::CaseInsensitive) == 0) {
            r.Success = true;
            return r;
        }
        const auto result = daten->find("Result");
        if (result == daten->end() || !result->is_object()) {
            // Unreadable marks an answer whose form was not understood, as opposed to an error the
            // server itself reported, which is taken over below without this mark.
            r.Unreadable = true;
            r.ErrorCodeTextToRecord(QStringLiteral("W05|No Result Node found"));
            return r;
        }
        r.ErrorCode = jsonString(*result, "errorCode");
        r.ErrorText = jsonString(*result, "errorText");
        return r;
    }
    r.Success = false;
    r.Unreadable = true;
    r.CmdType = ctUnknown;
    r.ErrorCode = QStringLiteral("???");
    r.ErrorText = QStringLiteral("not implemented");
    return r;
}

namespace {

// The UTF-8 size of UTF-16 units, and whether any is a surrogate.
std::size_t utf8Size(const char16_t *units, qsizetype count, bool &surrogates)
{
    std::size_t size = 0;
    unsigned found = 0;
    auto countUnit = [&](unsigned c) {
        // One byte, plus one from 0x80 and one more from 0x800: A takes 1, ä (0xE4) takes 2 and €
        // (0x20AC) takes 3. Each half of a surrogate pair counts 3 although the pair encodes to 4
        // bytes, so the size is exact only without surrogates.
        size += 1 + (c >= 0x80) + (c >= 0x800);
        // The unsigned subtraction wraps for units below 0xD800, so a single comparison covers the
        // range 0xD800 to 0xDFFF.
        found |= unsigned(c - 0xD800 < 0x800);
    };
    qsizetype i = 0;
    for (; i + 8 <= count; i += 8) {
        quint64 words[2];
        std::memcpy(words, units + i, sizeof words);
        // The mask keeps the bits from 0x80 upward in each 16-bit unit; if none is set in either
        // word, all eight units are ASCII. An é (0xE9) sets bit 0x80 and sends the block to the
        // count by unit.
        if (!((words[0] | words[1]) & 0xFF80FF80FF80FF80ULL)) {
            size += 8; // eight ASCII units
            continue;
        }
        for (int k = 0; k < 8; ++k)
            countUnit(units[i + k]);
    }
    // Counts the remaining units, at most seven.
    for (; i < count; ++i)
        countUnit(units[i]);
    surrogates = found != 0;
    return size;
}

// 4,194,304 UTF-16 units, about 8 MiB of text. A shorter text forms a single piece.
constexpr qsizetype kUnitsPerPiece = 4 << 20;

} // namespace

bool AnswerXmlLoad::load(pugi::xml_document &doc, const QString &text, unsigned options)
{
    // Exact UTF-8 size first, so that one buffer of that size is all the document
    // needs. Large texts are measured and encoded in pieces on several threads.
    // Without surrogates no piece boundary splits a character.
    struct Piece
    {
        // A view into the caller's text, which stays in place until load returns.
        QStringView units;
        std::size_t size = 0;
        // Byte offset at which this piece's UTF-8 begins in the common buffer.
        std::size_t at = 0;
        bool surrogates = false;
        bool encoded = false;
    };
    std::vector<Piece> pieces;
    for (qsizetype from = 0; from < text.size(); from += kUnitsPerPiece)
        pieces.push_back(Piece{QStringView(text).mid(from, std::min(kUnitsPerPiece, text.size() - from))});
    // Each task writes only to its own Piece, so no lock is needed.
    vaqParallelFor(pieces.size(), [&pieces](std::size_t p) {
        pieces[p].size = utf8Size(pieces[p].units.utf16(), pieces[p].units.size(), pieces[p].surrogates);
    });
    std::size_t size = 0;
    bool surrogates = false;
    // Turns the sizes into offsets, which must happen after all pieces are measured and before one
    // is encoded. Sizes 10, 7 and 5 give the offsets 0, 10 and 17 and a total of 22.
    for (Piece &piece : pieces) {
        piece.at = size;
        size += piece.size;
        surrogates = surrogates || piece.surrogates;
    }
    // With surrogates the counted size is too large and a boundary may fall inside a pair, so such
    // texts take the single-threaded way at the end.
    if (!surrogates) {
        // The document takes the buffer over; until then it is freed on every way out.
        std::unique_ptr<char, void (*)(void *)> buffer(
            static_cast<char *>(pugi::get_memory_allocation_function()(size + 1)),
            pugi::get_memory_deallocation_function());
        if (buffer) {
            char *const start = buffer.get();
            // The pieces write to separate ranges of the buffer, each with an encoder of its own
            // since an encoder carries state.
            vaqParallelFor(pieces.size(), [&pieces, start](std::size_t p) {
                QStringEncoder encoder(QStringEncoder::Utf8);
                char *out = start + pieces[p].at;
                const char *end = encoder.appendToBuffer(out, pieces[p].units);
                // If the written length differs from the measured one, the neighbouring ranges no
                // longer fit together; the whole buffer is then given up for the fallback.
                pieces[p].encoded = std::size_t(end - out) == pieces[p].size && !encoder.hasError();
            });
            if (std::all_of(pieces.begin(), pieces.end(), [](const Piece &piece) { return piece.encoded; })) {
                start[size] = '\0';
                // release() passes ownership on, and the document keeps the buffer even when
                // parsing fails, so it must not be freed here. The terminator is not counted in
                // size.
                return bool(doc.load_buffer_inplace_own(buffer.release(), size, options, pugi::encoding_utf8));
            }
        }
    }
    // The plain way for surrogates, a failed allocation or a failed encoding. load_buffer makes
    // its own copy, so bytes may go away on return.
    const QByteArray bytes = text.toUtf8();
    return bool(doc.load_buffer(bytes.constData(), std::size_t(bytes.size()), options, pugi::encoding_utf8));
}

TvaqAppServerHelper::TvaqParseCommandResult TvaqAppServerHelper::ParseXmlCommandResult(const QString &ADataString,
                                                                                       pugi::xml_document &ADocument)
{
    return AnswerXmlLoad::checkXmlAnswer(ADataString, ADocument, AnswerXmlLoad::kParseOptions);
}

// Checks an XML answer from the outside in: content, syntax, root, Result, status. The first
// failing step decides the code, and the steps before the status also set Unreadable. Whatever was
// parsed stays in ADocument.
TvaqAppServerHelper::TvaqParseCommandResult AnswerXmlLoad::checkXmlAnswer(const QString &ADataString,
                                                                          pugi::xml_document &ADocument,
                                                                          unsigned options)
{
    using TvaqParseCommandResult = TvaqAppServerHelper::TvaqParseCommandResult;
    TvaqParseCommandResult r;
    r.DataString = ADataString;
    r.CmdType = ctXml;
    r.Success = false;
    if (ADataString.isEmpty()) {
        r.Unreadable = true;
        r.ErrorCodeTextToRecord(QStringLiteral("C01|No content"));
        return r;
    }
    if (!AnswerXmlLoad::load(ADocument, ADataString, options)) {
        r.Unreadable = true;
        r.ErrorCodeTextToRecord(QStringLiteral("C02|Invalid XML"));
        return r;
    }
    const pugi::xml_node root = ADocument.document_element();
    // An empty pugixml handle has the name "", so a document without a root element also ends
    // here.
    if (std::strcmp(root.name(), "vaqDaten") != 0) {
        r.Unreadable = true;
        r.ErrorCodeTextToRecord(QStringLiteral("C03|No vaqDaten Root-Tag in XML!"));
        return r;
    }
    // Cmd is optional; without it Command stays empty and the check goes on.
    if (const pugi::xml_node cmd = root.child("Cmd"))
        r.Command = nodeText(cmd.child("CmdName"));
    const pugi::xml_node result = root.child("Result");
    if (!result) {
        r.Unreadable = true;
        r.ErrorCodeTextToRecord(QStringLiteral("W05|No Result Node found"));
        return r;
    }
    // A missing status attribute reads as "" and therefore counts as a failure, with whatever
    // errorCode and errorText can be found.
    if (QString::fromUtf8(result.attribute("status").value()).compare(kOk, Qt::CaseInsensitive) == 0) {
        r.Success = true;
        r.ErrorCode.clear();
        r.ErrorText.clear();
    } else {
        r.ErrorCode = nodeText(result.child("errorCode"));
        r.ErrorText = nodeText(result.child("errorText"));
    }
    return r;
}

// The counterpart of ParseCommandResult for failures. The untyped form joins code and text with a
// colon, as in "C02:Invalid XML"; the REST types yield an empty string.
QString TvaqAppServerHelper::MakeErrorString(const QString &AErrorCode, const QString &AErrorText,
                                             TvaqASCmdType ACmdType, bool AFormatedString)
{
    switch (ACmdType) {
    case ctUnknown:
        return AErrorCode + QLatin1Char(':') + AErrorText;
    case ctXml: {
        auto doc = MakeNewXmlDocument();
        pugi::xml_node result = doc->document_element().append_child("Result");
        result.append_attribute("status") = utf8(kError).constData();
        setText(result.append_child("errorCode"), AErrorCode);
        setText(result.append_child("errorText"), AErrorText);
        return vaqXmlText(*doc, AFormatedString);
    }
    case ctJSON: {
        nlohmann::json j;
        // The status belongs on vaqDaten, not on Result, because that is where the JSON reader
        // looks. The assignments create the nested objects as they go.
        j["vaqDaten"]["status"] = kError.toStdString();
        j["vaqDaten"]["Result"]["errorCode"] = AErrorCode.toStdString();
        j["vaqDaten"]["Result"]["errorText"] = AErrorText.toStdString();
        return jsonText(j, AFormatedString);
    }
    case ctRestJSON:
    case ctRestXml:
        break;
    }
    return QString();
}

QString TvaqAppServerHelper::MakeErrorString(const QString &AErrorCodeText, TvaqASCmdType ACmdType,
                                             bool AFormatedString)
{
    QString code;
    QString text;
    vaqSplitErrorCodeText(AErrorCodeText, code, text);
    return MakeErrorString(code, text, ACmdType, AFormatedString);
}

// The counterpart of MakeErrorString for success. AInfo is written only in XML; the JSON form
// consists of the command name and the status.
QString TvaqAppServerHelper::MakeOkString(const QString &AInfo, TvaqASCmdType ACmdType, const QString &ACmdName,
                                          bool AFormatedString)
{
    switch (ACmdType) {
    case ctUnknown:
        return QStringLiteral("not implemented");
    case ctXml: {
        auto doc = MakeNewXmlDocument();
        pugi::xml_node root = doc->document_element();
        setText(root.append_child("Cmd").append_child("CmdName"), ACmdName);
        pugi::xml_node result = root.append_child("Result");
        result.append_attribute("status") = utf8(kOk).constData();
        setText(result.append_child("Info"), AInfo);
        return vaqXmlText(*doc, AFormatedString);
    }
    case ctJSON: {
        nlohmann::json j;
        j["vaqDaten"]["Cmd"]["CmdName"] = ACmdName.toStdString();
        j["vaqDaten"]["status"] = kOk.toStdString();
        return jsonText(j, AFormatedString);
    }
    case ctRestJSON:
    case ctRestXml:
        break;
    }
    return QString();
}

QString TvaqAppServerHelper::MakeCmdForAppServerAsString(const QString &ACmd, TvaqASCmdType ACmdType,
                                                         bool AWithParams, bool AFormatedString,
                                                         TvaqASAutmatikModus AAutomatikModus,
                                                         TvaqAppServerLogging ALogging)
{
    switch (ACmdType) {
    case ctXml: {
        auto doc = MakeNewXmlDocument();
        // The returned node is not needed: with AWithParams the document simply keeps an empty
        // Params element.
        MakeCmdForAppServerAsXml(*doc, ACmd, AWithParams, AAutomatikModus, ALogging);
        return vaqXmlText(*doc, AFormatedString);
    }
    case ctJSON:
        return QStringLiteral("not implemented");
    default:
        return QStringLiteral("unknown command type");
    }
}

// Formats by parsing and writing again. An error comes back in place of the formatted text, so
// callers must be prepared for a string that is not XML.
QString TvaqAppServerHelper::MakeFormatedCommandString(const QString &AData, TvaqASCmdType ACmdType)
{
    switch (ACmdType) {
    case ctXml: {
        pugi::xml_document doc;
        if (!loadXml(doc, AData))
            return QStringLiteral("C02|Invalid XML");
        return vaqXmlText(doc);
    }
    case ctJSON:
        return QStringLiteral("not implemented");
    case ctUnknown:
        return QStringLiteral("unknown command type");
    case ctRestJSON:
    case ctRestXml:
        break;
    }
    return QString();
}

TvaqAppServerHelper::TvaqParseCommandResult TvaqAppServerHelper::ParseCommand(const QString &ADataString)
{
    pugi::xml_document doc;
    return ParseCommand(ADataString, doc);
}

// Reads a command, not an answer: there is no status, and Success means that the envelope and its
// Cmd were found.
TvaqAppServerHelper::TvaqParseCommandResult TvaqAppServerHelper::ParseCommand(const QString &ADataString,
                                                                              pugi::xml_document &ADocument)
{
    TvaqParseCommandResult r;
    r.DataString = ADataString;
    const auto toLogging = [](long long value) {
        // Accepts 1 up to aslNone; zero, negative and larger numbers fall back to aslServer.
        return value > 0 && value <= aslNone ? TvaqAppServerLogging(value) : aslServer;
    };
    if (startsAsXml(ADataString)) {
        r.CmdType = ctXml;
        if (!loadXml(ADocument, ADataString)) {
            r.ErrorCodeTextToRecord(QStringLiteral("C02|Invalid XML"));
            return r;
        }
        const pugi::xml_node root = ADocument.document_element();
        if (std::strcmp(root.name(), "vaqDaten") != 0) {
            r.ErrorCodeTextToRecord(QStringLiteral("C03|No vaqDaten Root-Tag in XML!"));
            return r;
        }
        // pugixml compares names with their case, so both spellings are tried.
        pugi::xml_node cmd = root.child("Cmd");
        if (!cmd)
            cmd = root.child("CMD");
        if (!cmd) {
            r.ErrorCodeTextToRecord(QStringLiteral("C04|No CMD Node found"));
            return r;
        }
        // In an XML command the name is the text of Cmd itself, as MakeCmdForAppServerAsXml writes
        // it, whereas answers keep it in CmdName below Cmd.
        r.Command = nodeText(cmd);
        if (r.Command.isEmpty()) {
            r.ErrorCodeTextToRecord(QStringLiteral("C05|No CMD Value found"));
            return r;
        }
        bool ok = false;
        // A missing or non-numeric attribute fails the conversion and gives aslServer.
        const int logging = QString::fromUtf8(cmd.attribute("Logging").value()).toInt(&ok);
        r.Logging = ok ? toLogging(logging) : aslServer;
        r.Success = true;
        return r;
    }
    if (startsAsJson(ADataString)) {
        r.CmdType = ctJSON;
        nlohmann::json j;
        const nlohmann::json *daten = jsonDaten(ADataString, j, r);
        if (!daten)
            return r;
        const auto cmd = daten->find("Cmd");
        if (cmd == daten->end() || !cmd->is_object()) {
            r.ErrorCodeTextToRecord(QStringLiteral("C04|No CMD Value found"));
            return r;
        }
        r.Command = jsonString(*cmd, "CmdName");
        const auto logging = daten->find("Logging");
        // Logging stands beside Cmd in JSON, not inside it. It is read as long long so that
        // 4294967297 fails the range test instead of wrapping to 1 in an int.
        if (logging != daten->end() && logging->is_number_integer())
            r.Logging = toLogging(logging->get<long long>());
        r.Success = true;
        return r;
    }
    r.CmdType = ctUnknown;
    r.ErrorCode = QStringLiteral("???");
    r.ErrorText = QStringLiteral("unknown command type");
    return r;
}

TvaqASCmdType TvaqAppServerHelper::String2vaqASCmdType(const QString &ACmdTypeString)
{
    // Only the input is converted to upper case, so a type is found only if its own text is upper
    // case. Unmatched names end as ctUnknown.
    const QString upper = ACmdTypeString.toUpper();
    for (TvaqASCmdType t : {ctUnknown, ctXml, ctJSON, ctRestJSON, ctRestXml})
        if (vaqASCmdTypeText(t) == upper)
            return t;
    return ctUnknown;
}

QString TvaqAppServerHelper::GetCommandTypeFromString(const QString &ACommandTypeName)
{
    // For "XML|Login" this gives "XML"; without a bar the whole string is the type.
    return ACommandTypeName.section(QLatin1Char('|'), 0, 0);
}

QString TvaqAppServerHelper::GetCommandNameFromString(const QString &ACommandTypeName)
{
    // For "XML|Login" this gives "Login". Without a bar the name is empty, and anything after a
    // second bar is dropped.
    return ACommandTypeName.section(QLatin1Char('|'), 1, 1);
}

QString TvaqAppServerHelper::GetCommandTypeAndName(const QString &ACommandType, const QString &ACommandName)
{
    // Only the type is converted to upper case; the name keeps its spelling.
    return ACommandType.toUpper() + QLatin1Char('|') + ACommandName;
}


namespace {

bool isDataField(const pugi::xml_node &ANode)
{
    if (ANode.type() != pugi::node_element)
        return false;
    // Compares the UTF-8 name with the UTF-16 list entries directly, without building a string for
    // every node visited.
    const QUtf8StringView name(ANode.name());
    return std::any_of(cDataFieldNames.begin(), cDataFieldNames.end(), [name](QStringView AName) {
        return QAnyStringView::compare(name, AName, Qt::CaseInsensitive) == 0;
    });
}

// As RenameNode with an emptied value: the new name, no attributes, no text; the child
// elements stay.
void clearDataField(pugi::xml_node ANode)
{
    // The new name is put together in a separate string because name() points at the one being
    // replaced. A field <X a="1">abc<b/></X> ends as <X_CLEARED><b/></X_CLEARED>.
    ANode.set_name((std::string(ANode.name()) + "_CLEARED").c_str());
    ANode.remove_attributes();
    for (pugi::xml_node child = ANode.first_child(); child;) {
        // The successor is fetched first, since removing a child invalidates its handle.
        const pugi::xml_node next = child.next_sibling();
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            ANode.remove_child(child);
        child = next;
    }
}

} // namespace

QString TvaqAppServerHelper::RemoveDataFieldsFromXml(const QString &AXmlString)
{
    pugi::xml_document doc;
    if (!loadXml(doc, AXmlString)) {
        siAppServerUtils().logError(QStringLiteral("RemoveDataFieldsFromXml - LoadFromXML"));
        return AXmlString;
    }
    // One walk in document order, without recursion: the nesting depth is the sender's choice.
    const pugi::xml_node root = doc.document_element();
    for (pugi::xml_node node = root; node;) {
        // Clearing comes before the descent, so the walk goes on through the child elements that
        // remain and also clears data fields nested in them.
        if (isDataField(node))
            clearDataField(node);
        if (pugi::xml_node child = node.first_child()) {
            node = child;
            continue;
        }
        // Climbs to the nearest ancestor with a following sibling, but never above the root. With
        // R holding A and B, and A holding a, the walk goes R, A, a, back over A to B, then up to
        // R, where it ends.
        while (node != root && !node.next_sibling())
            node = node.parent();
        node = node == root ? pugi::xml_node() : node.next_sibling();
    }
    // Without indentation: it would grow with the square of the depth.
    return vaqXmlText(doc, false);
}
