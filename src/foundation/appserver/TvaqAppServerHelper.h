#pragma once

#include "TvaqAppServerFunctions.h"
#include "TvaqAppServerTypes.h"

#include <QString>

#include <functional>
#include <memory>

#include <pugixml.hpp>

class Table;

// Request and answer envelopes and answer tables of the application server.
// Stateless; every member may run on any thread unless it touches a table.
class TvaqAppServerHelper
{
public:
    // Outcome of checking an answer or parsing a request.
    struct TvaqParseCommandResult
    {
        bool Success = false;
        QString ErrorCode;
        QString ErrorText;
        TvaqASCmdType CmdType = ctUnknown;
        QString Command;
        QString DataString;
        TvaqAppServerLogging Logging = aslServer;
        // The answer could not be read (C01, C02, C03, W05); an error envelope is readable.
        bool Unreadable = false;

        void ErrorCodeTextToRecord(const QString &AErrorCodeText);
    };

    // --- envelopes ---

    // Declaration (version 1.0, UTF-8) and the root element vaqDaten.
    static std::unique_ptr<pugi::xml_document> MakeNewXmlDocument();
    // Adds Cmd (with Logging) and Automatik/Mode under the root; returns Params
    // when AWithParams (the caller adds the parameter elements), else Cmd.
    static pugi::xml_node MakeCmdForAppServerAsXml(pugi::xml_document &AXml, const QString &ACmd, bool AWithParams,
                                                   TvaqASAutmatikModus AAutomatikModus, TvaqAppServerLogging ALogging);
    // The request body of a command: the current AutomatikModus, the parameters
    // in list order, stream values as Base64, lines joined by CR LF.
    static QString MakeRequestXmlString(const TvaqAppServerFunctions::TvaqAppServerCmdParams &ACmdParams);
    // The answer check.
    static TvaqParseCommandResult ParseCommandResult(const QString &ADataString);
    // The same, keeping the loaded document of an XML answer in ADocument.
    static TvaqParseCommandResult ParseCommandResult(const QString &ADataString, pugi::xml_document &ADocument);
    // Only the XML steps of the answer check, without the format test (so an
    // empty text gives C01); the loaded document stays in ADocument.
    static TvaqParseCommandResult ParseXmlCommandResult(const QString &ADataString, pugi::xml_document &ADocument);

    // --- answering side (building answers, reading requests) ---

    static QString MakeErrorString(const QString &AErrorCode, const QString &AErrorText, TvaqASCmdType ACmdType,
                                   bool AFormatedString = true);
    static QString MakeErrorString(const QString &AErrorCodeText, TvaqASCmdType ACmdType, bool AFormatedString = true);
    static QString MakeOkString(const QString &AInfo, TvaqASCmdType ACmdType, const QString &ACmdName,
                                bool AFormatedString = true);
    static QString MakeCmdForAppServerAsString(const QString &ACmd, TvaqASCmdType ACmdType, bool AWithParams,
                                               bool AFormatedString, TvaqASAutmatikModus AAutomatikModus,
                                               TvaqAppServerLogging ALogging);
    static QString MakeFormatedCommandString(const QString &AData, TvaqASCmdType ACmdType);
    static TvaqParseCommandResult ParseCommand(const QString &ADataString);
    // As ParseCommand, keeping the loaded document of an XML request in ADocument.
    static TvaqParseCommandResult ParseCommand(const QString &ADataString, pugi::xml_document &ADocument);
    static TvaqASCmdType String2vaqASCmdType(const QString &ACmdTypeString);
    static QString GetCommandTypeFromString(const QString &ACommandTypeName);
    static QString GetCommandNameFromString(const QString &ACommandTypeName);
    static QString GetCommandTypeAndName(const QString &ACommandType, const QString &ACommandName);
    // Renames every vaqData, vaqBlob, vaqTemplate and Bugreport element (any letter case) to
    // its name + "_CLEARED" without its attributes and text, and returns the document as one
    // line; a text that does not load comes back unchanged. Any depth, any thread.
    static QString RemoveDataFieldsFromXml(const QString &AXmlString);

    // --- answer tables ---

    // Fills ADataSet from the dataset element under Result (or under the root
    // when AWithoutResultNode). False without document, table, root, Result or
    // dataset; a malformed table throws (the table may be left partly filled).
    static bool XMLToDataSet(const pugi::xml_document *AXML, Table *ADataSet, bool ACreateFields,
                             bool AWithoutResultNode);
    // Answer check, then the above. False when the check fails; throws
    // EvaqAppServerFehler "Fehler bei XmlToDataSet" when loading or filling fails.
    static bool XMLToDataSet(const QString &AXMLString, Table *ADataSet, bool ACreateFields);
    // Parses on a worker thread, fills ADataSet on the main thread with its
    // controls disabled, then calls AFinishedHandler (always, once, on the main
    // thread) with whether the table was filled. Returns at once. The table must
    // stay alive and unused by others until the handler runs. What the handler throws
    // goes to the error reporter.
    static void XMLToDataSetAsync(const QString &AXMLString, Table *ADataSet, bool ACreateFields,
                                  std::function<void(bool)> AFinishedHandler);
    // Writes the table's rows from the first record on: with AUseVaqFormat into
    // a dataset child of AXMLNode (FieldDefs and data), else only data.
    static void DataSetToXmlNode(Table *ADataSet, pugi::xml_node AXMLNode, bool AWriteNullValues,
                                 bool AUseVaqFormat);
};
