/*
 * Turns request documents into Request values and command answers into XML bytes. parseRequest
 * works in stages and reports a failure in the returned struct, with ok still false, so the caller
 * can hand its code and text to errorAnswer. okAnswer builds a document tree, the single values
 * first and then the table, which passes through a temporary Table. malformedAnswer joins plain
 * text instead, because a tree would be written with all its end tags.
 */
#include "ServerProtocol.h"

#include "appserver/AppServerXmlWriter.h"
#include "appserver/TvaqAppServerHelper.h"
#include "table/Table.h"
#include "util/TvaqXmlFunctions.h"

#include <QStringDecoder>

namespace ServerProtocol {

namespace {

QString childText(pugi::xml_node node, const char *name)
{
    return TvaqXmlFunctions::NodeText(node.child(name));
}

// The answer table in the table layer, so that the foundation's writer puts it on the wire.
std::unique_ptr<Table> toTable(const AnswerTable &answer)
{
    auto table = std::make_unique<Table>();
    for (const AnswerTable::Column &column : answer.columns)
        table->addField(column.name, TableTypes::fieldTypeFromName(column.type), column.size);
    table->open();
    for (const QVariantList &row : answer.rows) {
        table->append();
        // A short row leaves its remaining fields as append() made them, and surplus values are
        // dropped. An invalid QVariant stands for no value, so its field is not set.
        for (int i = 0; i < answer.columns.size() && i < row.size(); ++i)
            if (row[i].isValid())
                table->fieldAt(i)->setValue(row[i]);
        table->post();
    }
    table->first();
    return table;
}

} // namespace

Request parseRequest(const QByteArray &body)
{
    Request request;
    pugi::xml_document document;
    // A byte-order mark stays a character, so such a request fails like any other text that
    // does not start with the XML declaration.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder(body);
    const auto parsed = TvaqAppServerHelper::ParseCommand(text, document);
    // Copied before the success check, so a refused request still carries what the parser filled
    // in.
    request.command = parsed.Command;
    request.logging = int(parsed.Logging);
    if (!parsed.Success) {
        request.errorCode = parsed.ErrorCode;
        request.errorText = parsed.ErrorText;
        return request;
    }
    if (parsed.CmdType != ctXml) {
        request.errorCode = QStringLiteral("???");
        request.errorText = QStringLiteral("not implemented");
        return request;
    }
    // In pugixml a lookup on a missing node gives an empty node, so a document without Params
    // yields an empty list and is still ok.
    const pugi::xml_node root = document.child("vaqDaten");
    request.mode = childText(root.child("Automatik"), "Mode");
    // Comments and text between the elements are skipped. Parameters keep their document order,
    // and a repeated name stays in the list as often as it occurs.
    for (pugi::xml_node param = root.child("Params").first_child(); param; param = param.next_sibling())
        if (param.type() == pugi::node_element)
            request.params.list.append({QString::fromUtf8(param.name()), TvaqXmlFunctions::NodeText(param)});
    request.ok = true;
    return request;
}

QByteArray okAnswer(const QString &command, const CommandAnswer &answer)
{
    auto document = TvaqAppServerHelper::MakeNewXmlDocument();
    pugi::xml_node root = document->child("vaqDaten");
    root.append_child("Cmd").append_child("CmdName").text().set(command.toUtf8().constData());
    pugi::xml_node result = root.append_child("Result");
    result.append_attribute("status") = "OK";
    for (const auto &[name, value] : answer.values)
        result.append_child(name.toUtf8().constData()).text().set(value.toUtf8().constData());
    if (answer.table) {
        const std::unique_ptr<Table> table = toTable(*answer.table);
        TvaqAppServerHelper::DataSetToXmlNode(table.get(), result, false, true);
    }
    return QByteArray::fromStdString(vaqXmlTextUtf8(*document));
}

QByteArray errorAnswer(const QString &code, const QString &text)
{
    return TvaqAppServerHelper::MakeErrorString(code, text, ctXml).toUtf8();
}

QByteArray malformedAnswer(const QString &command)
{
    // Cmd, Result, Info and the root stay open. The command is escaped, so the missing end tags
    // are what breaks the document, whatever characters the command holds.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<vaqDaten>\r\n  <Cmd>\r\n    <CmdName>"
           + command.toHtmlEscaped().toUtf8() + "</CmdName>\r\n  <Result status=\"OK\">\r\n    <Info>";
}

} // namespace ServerProtocol
