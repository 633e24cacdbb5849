#pragma once

#include "TDateTime.h"

#include <QIODevice>
#include <QString>

#include <pugixml.hpp>

#include <memory>

// Typed reading and writing of XML attributes, child elements and node
// texts in the wire forms of the application server. An empty pugi node
// stands for "no node" and is tolerated wherever a node is taken.
// Readers marked "raises" throw EConvertError for an unreadable text.
class TvaqXmlFunctions
{
public:
    TvaqXmlFunctions() = delete;

    // Options every document is parsed with: whitespace-only element text is kept.
    static constexpr unsigned int ParseOptions = pugi::parse_default | pugi::parse_ws_pcdata_single;

    // Documents and nodes
    static pugi::xml_node AddNode(pugi::xml_node ANode, const QString &AName);
    static bool GetNode(pugi::xml_node AXml, const QString &AName, pugi::xml_node &AXmlNode);
    static bool GetNodeNameSpaceURI(pugi::xml_node AXml, const QString &AName, const QString &ANameSpaceURI,
                                    pugi::xml_node &AXmlNode);
    static QString GetNodeName(pugi::xml_node ANode);
    static pugi::xml_node RecursiveFindNode(pugi::xml_node ANode, const QString &SearchNodeName);
    static pugi::xml_node RenameNode(pugi::xml_node ANode, const QString &ANewName, bool AEmptyValue);
    static void AddNodesToNode(pugi::xml_node AParentNode, pugi::xml_node AFromNode);
    static std::unique_ptr<pugi::xml_document> MakeNewXmlDocument(const QString &ARootName);
    static bool LoadFromString(const QString &AXmlString, pugi::xml_document &AXmlDocument);
    static QString WriteXmlString(const pugi::xml_document &AXml);  // indented by two spaces
    static bool SaveToFile(const pugi::xml_document &AXml, const QString &AFileName);
    static QString DateTimeToString(TDateTime ADateTime);
    static TDateTime StringToDateTime(const QString &AString);  // as UTC; 0 when unreadable

    // The text of an element (its text and CDATA children) or of a text node.
    static QString NodeText(pugi::xml_node ANode);

    // Attribute readers
    static QString ReadAttributeString(pugi::xml_node ANode, const QString &AAttributeName, const QString &ADefault);
    static bool ReadAttributeBoolean(pugi::xml_node ANode, const QString &AAttributeName, bool ADefault);    // raises
    static int ReadAttributeInteger(pugi::xml_node ANode, const QString &AAttributeName, int ADefault);      // raises
    static double ReadAttributeFloat(pugi::xml_node ANode, const QString &AAttributeName, double ADefault);
    static TDateTime ReadAttributeDateTime(pugi::xml_node ANode, const QString &AAttributeName,
                                           TDateTime ADefault);  // raises
    static TDateTime ReadAttributeDateTimeUTC(pugi::xml_node ANode, const QString &AAttributeName,
                                              TDateTime ADefault);  // raises

    // Child-element readers (the first child of that name)
    static QString ReadNodeValueAsString(pugi::xml_node ANode, const QString &ANodeName, const QString &ADefault);
    static bool ReadNodeValueAsBoolean(pugi::xml_node ANode, const QString &ANodeName, bool ADefault);  // raises
    static int ReadNodeValueAsInteger(pugi::xml_node ANode, const QString &ANodeName, int ADefault);
    static double ReadNodeValueAsFloat(pugi::xml_node ANode, const QString &ANodeName, double ADefault);
    static TDateTime ReadNodeValueAsDateTime(pugi::xml_node ANode, const QString &ANodeName, TDateTime ADefault);
    static TDateTime ReadNodeValueAsDateTimeUTC(pugi::xml_node ANode, const QString &ANodeName,
                                                TDateTime ADefault);  // raises
    static bool ReadNodeValueAsStream(pugi::xml_node ANode, const QString &ANodeName, QIODevice *AStream);
    static QString ReadNodeValueAsBase64(pugi::xml_node ANode, const QString &ANodeName, const QString &ADefault);

    // Own-text readers
    static QString ReadValueAsString(pugi::xml_node ANode, const QString &ADefault);
    static bool ReadValueAsBoolean(pugi::xml_node ANode, bool ADefault);  // raises
    static int ReadValueAsInteger(pugi::xml_node ANode, int ADefault);
    static double ReadValueAsFloat(pugi::xml_node ANode, double ADefault);
    static double ReadValueAsFloatExt(pugi::xml_node ANode, QChar ADecimalSeparator, QChar AThousandSeparator,
                                      double ADefault);
    static TDateTime ReadValueAsDateTime(pugi::xml_node ANode, TDateTime ADefault);     // raises
    static TDateTime ReadValueAsDateTimeUTC(pugi::xml_node ANode, TDateTime ADefault);  // raises
    static TDateTime ReadValueAsDate(pugi::xml_node ANode, TDateTime ADefault);
    static bool ReadValueAsStream(pugi::xml_node ANode, QIODevice *AStream);

    // Attribute writers
    static void WriteAttributeString(pugi::xml_node ANode, const QString &AAttributeName, const QString &AValue,
                                     const QString &ADefault = QString());
    static void WriteAttributeBoolean(pugi::xml_node ANode, const QString &AAttributeName, bool AValue);
    static void WriteAttributeInteger(pugi::xml_node ANode, const QString &AAttributeName, qint64 AValue);
    static void WriteAttributeFloat(pugi::xml_node ANode, const QString &AAttributeName, double AValue);
    static void WriteAttributeDateTime(pugi::xml_node ANode, const QString &AAttributeName, TDateTime AValue);

    // Child-element writers: each appends a new element
    static void WriteNodeValueAsString(pugi::xml_node ANode, const QString &ANodeName, const QString &AValue);
    static void WriteNodeValueAsBoolean(pugi::xml_node ANode, const QString &ANodeName, bool AValue);
    static void WriteNodeValueAsInteger(pugi::xml_node ANode, const QString &ANodeName, qint64 AValue);
    static void WriteNodeValueAsFloat(pugi::xml_node ANode, const QString &ANodeName, double AValue);
    static void WriteNodeValueAsDateTime(pugi::xml_node ANode, const QString &ANodeName, TDateTime AValue);
    static void WriteNodeValueAsDate(pugi::xml_node ANode, const QString &ANodeName, TDateTime AValue,
                                     bool AIgnoreIfNull);
    static void WriteNodeValueAsStream(pugi::xml_node ANode, const QString &ANodeName, QIODevice *AStream);
    // The text's code-page 1252 bytes in Base64.
    static void WriteNodeValueAsBase64(pugi::xml_node ANode, const QString &ANodeName, const QString &AValue);
    static void WriteNodeValueAsBytes(pugi::xml_node ANode, const QString &ANodeName, const QByteArray &AValue);
    static pugi::xml_node WriteNodeValueAsCDATA(pugi::xml_node ANode, const QString &ANodeName,
                                                const QString &AValue);

    // Own-text writers
    static void WriteValueAsString(pugi::xml_node ANode, const QString &AValue, const QString &ADefault = QString());
    static void WriteValueAsFloat(pugi::xml_node ANode, double AValue);
    static void WriteValueAsComment(pugi::xml_node ANode, const QString &AValue);
};
