/*
 * Keeps the command and result records consistent: resetting parameters, switching a result
 * between success, failure and unknown outcome, and converting answers between text and pugixml
 * documents. SetSuccess and SetError are the base on which the other result setters build, so
 * flags, error texts and content values change together.
 */
#include "TvaqAppServerFunctions.h"

#include "AppServerXmlWriter.h"

#include <pugixml.hpp>

namespace {
// Keeps the XML declaration as a node, and whitespace-only text only where it is an element's sole
// child: <a> </a> keeps its blank, while indentation between elements is dropped.
constexpr unsigned kParse = pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata_single;
}

using CmdParams = TvaqAppServerFunctions::TvaqAppServerCmdParams;
using CmdResult = TvaqAppServerFunctions::TvaqAppServerCmdResult;

void CmdParams::Init()
{
    Authentication = atIntVaqAppServerToken;
    Cmd.clear();
    Host.clear();
    Token.clear();
    CmdType = ctXml;
    Logging = aslServer;
    Timeout = 0;
    Effect = ceChanges;
}

void CmdParams::InitVaqUserMode()
{
    Init();
    Authentication = atAppServerToken;
}

void CmdResult::SetSuccess()
{
    FSuccess = true;
    FOutcomeUnknown = false;
    FErrorCode.clear();
    FErrorText.clear();
    FContentParamList.Clear();
}

void CmdResult::SetError(const QString &AErrorCode, const QString &AErrorText)
{
    // FData is left alone, so an answer stored earlier stays readable after a failure.
    FSuccess = false;
    FOutcomeUnknown = false;
    FErrorCode = AErrorCode;
    FErrorText = AErrorText;
    FContentParamList.Clear();
}

void CmdResult::SetUnknownOutcome(const QString &AErrorCode, const QString &AErrorText)
{
    SetError(AErrorCode, AErrorText);
    // Must follow SetError, which clears the flag.
    FOutcomeUnknown = true;
}

void CmdResult::SetData(const QString &AData)
{
    // Also empties the content list, so values of an earlier answer do not pile up.
    SetSuccess();
    FData = AData;
    pugi::xml_document doc;
    const QByteArray utf8 = AData.toUtf8();
    // Text that does not parse still leaves a success, only without content values.
    if (!doc.load_buffer(utf8.constData(), std::size_t(utf8.size()), kParse, pugi::encoding_utf8))
        return;
    const pugi::xml_node result = doc.document_element().child("Result");
    for (const pugi::xml_node &child : result.children()) {
        if (child.type() != pugi::node_element)
            continue;
        bool textOnly = true;
        QString text;
        for (const pugi::xml_node &c : child.children()) {
            // Pieces are joined: a<!-- c -->b yields "ab". An element without children yields an
            // empty text.
            if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
                text += QString::fromUtf8(c.value());
            else if (c.type() != pugi::node_comment) {
                textOnly = false;
                break;
            }
        }
        if (textOnly)
            FContentParamList.Add(QString::fromUtf8(child.name()), text, TvaqCmdParam::ftString);
    }
}

bool CmdResult::SaveToXML(pugi::xml_document *AXML) const
{
    if (!AXML)
        return false;
    const QByteArray utf8 = FData.toUtf8();
    return bool(AXML->load_buffer(utf8.constData(), std::size_t(utf8.size()), kParse, pugi::encoding_utf8));
}

bool CmdResult::LoadFromXML(const pugi::xml_document *AXML)
{
    if (!AXML)
        return false;
    FData = vaqXmlText(*AXML);
    return true;
}

QString CmdResult::ErrorCodeText() const
{
    return FErrorCode + QStringLiteral(" - ") + FErrorText;
}
