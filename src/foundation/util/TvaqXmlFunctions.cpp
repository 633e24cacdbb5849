/*
 * Reads and writes pugixml trees with QString names and values. The readers get their text from
 * attributeText, childText or ownText, which also tell whether the node or attribute exists, and
 * then convert it; a default stands in for something missing, but what happens to unreadable text
 * differs from reader to reader. The typed attribute and child writers turn the value into text
 * and pass it to WriteAttributeString or WriteNodeValueAsString. Attributes are overwritten, child
 * elements are appended each time. Nodes are mere handles, valid as long as their document lives.
 */
#include "TvaqXmlFunctions.h"

#include "TextConvert.h"
#include "TextEncoding.h"
#include "TvaqDateTimeFunctions.h"
#include "TvaqStreamFunctions.h"
#include "TvaqTypUmwandlungFunction.h"
#include "foundation/log/VaqLog.h"

#include <QDir>
#include <QFileInfo>

#include <sstream>

namespace {

// Returns a temporary, so a c_str() taken from the call holds until the end of that statement.
// This is enough because pugixml copies the names and values it is given.
std::string utf8(const QString &text)
{
    return text.toStdString();
}

QString fromUtf8(const char *text)
{
    return QString::fromUtf8(text);
}

QString boolText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// Present attribute's text, or nullptr when the node or attribute is missing.
bool attributeText(pugi::xml_node node, const QString &name, QString &text)
{
    if (!node)
        return false;
    const pugi::xml_attribute attr = node.attribute(utf8(name).c_str());
    if (!attr)
        return false;
    // An attribute that is present but empty counts as found, so callers that want the default for
    // it must test the text themselves.
    text = fromUtf8(attr.value());
    return true;
}

bool childText(pugi::xml_node node, const QString &name, QString &text)
{
    if (!node)
        return false;
    // Looks at direct children and takes the first with this name; the name is compared in full,
    // with its prefix and in exact case.
    const pugi::xml_node child = node.child(utf8(name).c_str());
    if (!child)
        return false;
    text = TvaqXmlFunctions::NodeText(child);
    return true;
}

// Just a null node counts as missing; an empty element gives true and an empty text.
bool ownText(pugi::xml_node node, QString &text)
{
    if (!node)
        return false;
    text = TvaqXmlFunctions::NodeText(node);
    return true;
}

TDateTime dateTimeOrZero(const QString &text, bool asUtc)
{
    // Turns EConvertError into 0. Readers that call XmlTimeToDateTime directly let the exception
    // through to their caller.
    try {
        return TvaqDateTimeFunctions::XmlTimeToDateTime(text, asUtc);
    } catch (const EConvertError &) {
        return 0;
    }
}

void setText(pugi::xml_node node, const QString &text)
{
    // Overwrites the first text child or adds one if there is none; child elements stay as they
    // are.
    node.text().set(utf8(text).c_str());
}

pugi::xml_node appendElement(pugi::xml_node node, const QString &name, const QString &text)
{
    pugi::xml_node child = node.append_child(utf8(name).c_str());
    // For an empty text no text node is created, so the element stays without children.
    if (!text.isEmpty())
        setText(child, text);
    return child;
}

bool streamFrom(const QString &text, QIODevice *stream)
{
    // An empty text is reported as false and leaves the stream untouched.
    if (!stream || text.isEmpty())
        return false;
    return TvaqStreamFunctions::Base64StringToStream(text, stream);
}

// Namespace URI bound to a prefix ("" for the default namespace) at a node.
QString namespaceUri(pugi::xml_node node, const QString &prefix)
{
    const std::string attrName = prefix.isEmpty() ? std::string("xmlns") : "xmlns:" + utf8(prefix);
    // Walks outwards from the node itself, so the nearest declaration wins, as XML scoping
    // demands. If no ancestor declares the prefix, the URI is empty.
    for (pugi::xml_node n = node; n; n = n.parent()) {
        if (const pugi::xml_attribute a = n.attribute(attrName.c_str()))
            return fromUtf8(a.value());
    }
    return {};
}

} // namespace

// Does not look for an existing child: two calls with the same name give two elements.
pugi::xml_node TvaqXmlFunctions::AddNode(pugi::xml_node ANode, const QString &AName)
{
    if (!ANode)
        return {};
    return ANode.append_child(utf8(AName).c_str());
}

bool TvaqXmlFunctions::GetNode(pugi::xml_node AXml, const QString &AName, pugi::xml_node &AXmlNode)
{
    // AXmlNode is set on failure too, so the caller is not left with a handle from an earlier
    // search.
    AXmlNode = AXml ? AXml.child(utf8(AName).c_str()) : pugi::xml_node();
    return static_cast<bool>(AXmlNode);
}

// Finds the first direct child element whose name and namespace both fit. AName is compared with
// the full and the local name, so "x:Item" is found as "Item" too; the URI always comes from the
// prefix the child itself carries.
bool TvaqXmlFunctions::GetNodeNameSpaceURI(pugi::xml_node AXml, const QString &AName, const QString &ANameSpaceURI,
                                           pugi::xml_node &AXmlNode)
{
    AXmlNode = pugi::xml_node();
    if (!AXml)
        return false;
    for (pugi::xml_node child : AXml.children()) {
        if (child.type() != pugi::node_element)
            continue;
        const QString name = fromUtf8(child.name());
        const qsizetype colon = name.indexOf(QLatin1Char(':'));
        const QString localName = colon < 0 ? name : name.mid(colon + 1);
        if (name != AName && localName != AName)
            continue;
        // A child with the right name but another namespace does not end the search, since a later
        // sibling may still fit.
        if (namespaceUri(child, colon < 0 ? QString() : name.left(colon)) == ANameSpaceURI) {
            AXmlNode = child;
            return true;
        }
    }
    return false;
}

QString TvaqXmlFunctions::GetNodeName(pugi::xml_node ANode)
{
    return ANode ? fromUtf8(ANode.name()) : QString();
}

// Searches depth first in document order, starting with ANode itself, so the first match may lie
// deep below an earlier sibling. Unlike GetNode it ignores case. The recursion goes as deep as the
// tree.
pugi::xml_node TvaqXmlFunctions::RecursiveFindNode(pugi::xml_node ANode, const QString &SearchNodeName)
{
    if (!ANode)
        return {};
    if (GetNodeName(ANode).compare(SearchNodeName, Qt::CaseInsensitive) == 0)
        return ANode;
    for (pugi::xml_node child : ANode.children()) {
        if (pugi::xml_node found = RecursiveFindNode(child, SearchNodeName))
            return found;
    }
    return {};
}

// Puts a new node with the new name in the place of ANode, moves the children over and removes the
// old one. The caller's handle to ANode is dead afterwards, so work must go on with the returned
// node. A node without a parent, such as the document, gives a null node.
pugi::xml_node TvaqXmlFunctions::RenameNode(pugi::xml_node ANode, const QString &ANewName, bool AEmptyValue)
{
    if (!ANode)
        return {};
    pugi::xml_node parent = ANode.parent();
    if (!parent)
        return {};
    // Inserted directly before the old node, which keeps the position among the siblings.
    pugi::xml_node renamed = parent.insert_child_before(ANode.type(), ANode);
    renamed.set_name(utf8(ANewName).c_str());
    if (ANode.type() == pugi::node_element) {
        if (AEmptyValue) {
            for (pugi::xml_node child = ANode.first_child(); child;) {
                // The next sibling is fetched before the removal, because remove_child destroys
                // the child it would be read from. Texts inside child elements are kept.
                pugi::xml_node next = child.next_sibling();
                if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
                    ANode.remove_child(child);
                child = next;
            }
        }
        // append_move takes the child out of ANode, so first_child yields the next one each time
        // until none is left, and the order is preserved.
        while (pugi::xml_node child = ANode.first_child())
            renamed.append_move(child);
    } else {
        renamed.set_value(AEmptyValue ? "" : ANode.value());
    }
    parent.remove_child(ANode);
    return renamed;
}

void TvaqXmlFunctions::AddNodesToNode(pugi::xml_node AParentNode, pugi::xml_node AFromNode)
{
    // append_copy makes a deep copy, so AFromNode stays where it is and may belong to another
    // document.
    if (AParentNode && AFromNode)
        AParentNode.append_copy(AFromNode);
}

std::unique_ptr<pugi::xml_document> TvaqXmlFunctions::MakeNewXmlDocument(const QString &ARootName)
{
    auto doc = std::make_unique<pugi::xml_document>();
    // Added before the root, since XML allows the declaration only at the very start. The returned
    // pointer owns the whole tree, and handles taken from it end with it.
    pugi::xml_node decl = doc->append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    doc->append_child(utf8(ARootName).c_str());
    return doc;
}

bool TvaqXmlFunctions::LoadFromString(const QString &AXmlString, pugi::xml_document &AXmlDocument)
{
    const QByteArray bytes = AXmlString.toUtf8();
    // The encoding is given explicitly because the text has just been turned into UTF-8, so an
    // encoding named in its declaration must not decide. load_buffer copies the data, which lets
    // bytes go at the end of the function.
    const pugi::xml_parse_result result =
        AXmlDocument.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()), ParseOptions,
                                 pugi::encoding_utf8);
    // The former content of AXmlDocument is gone either way; after a failure it may hold the part
    // that was parsed before the error.
    return static_cast<bool>(result);
}

QString TvaqXmlFunctions::WriteXmlString(const pugi::xml_document &AXml)
{
    std::ostringstream out;
    // pugixml puts a declaration in front by itself if the document has none.
    AXml.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
    return QString::fromStdString(out.str());
}

bool TvaqXmlFunctions::SaveToFile(const pugi::xml_document &AXml, const QString &AFileName)
{
    const QString title = QStringLiteral("TvaqXmlFunctions.SaveToFile");
    const QFileInfo info(AFileName);
    // save_file does not create folders, so missing ones are made first; mkpath also succeeds when
    // the folder already exists.
    if (!QDir().mkpath(info.absolutePath())) {
        siMain().logException(QStringLiteral("EInOutError"),
                              QStringLiteral("Cannot create folder \"%1\"").arg(info.absolutePath()), title);
        return false;
    }
    if (!AXml.save_file(QFile::encodeName(AFileName).constData(), "  ", pugi::format_indent, pugi::encoding_utf8)) {
        siMain().logException(QStringLiteral("EInOutError"),
                              QStringLiteral("Cannot write file \"%1\"").arg(AFileName), title);
        return false;
    }
    return true;
}

QString TvaqXmlFunctions::DateTimeToString(TDateTime ADateTime)
{
    return TvaqDateTimeFunctions::DateTimeToXmlTime(ADateTime);
}

TDateTime TvaqXmlFunctions::StringToDateTime(const QString &AString)
{
    // Text that cannot be read as a time gives 0 instead of an EConvertError.
    return dateTimeOrZero(AString, true);
}

// Joins the direct text and CDATA parts and leaves out the text of child elements: "a", a child
// element holding "b", then "c" gives "ac". A comment in the middle of a text therefore does not
// cut off what follows.
QString TvaqXmlFunctions::NodeText(pugi::xml_node ANode)
{
    if (!ANode)
        return {};
    // Texts, comments and the like have no children and carry their content as their own value.
    if (ANode.type() != pugi::node_element && ANode.type() != pugi::node_document)
        return fromUtf8(ANode.value());
    QString text;
    for (pugi::xml_node child : ANode.children()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            text += fromUtf8(child.value());
    }
    return text;
}

// ---- attribute readers

QString TvaqXmlFunctions::ReadAttributeString(pugi::xml_node ANode, const QString &AAttributeName,
                                              const QString &ADefault)
{
    QString text;
    // An attribute that is present but empty gives the empty text here, whereas the typed
    // attribute readers below treat it as missing.
    return attributeText(ANode, AAttributeName, text) ? text : ADefault;
}

bool TvaqXmlFunctions::ReadAttributeBoolean(pugi::xml_node ANode, const QString &AAttributeName, bool ADefault)
{
    QString text;
    if (!attributeText(ANode, AAttributeName, text) || text.isEmpty())
        return ADefault;
    // Once there is text, ADefault plays no further part; the result is up to toBoolean.
    return TextConvert::toBoolean(text);
}

int TvaqXmlFunctions::ReadAttributeInteger(pugi::xml_node ANode, const QString &AAttributeName, int ADefault)
{
    QString text;
    if (!attributeText(ANode, AAttributeName, text) || text.isEmpty())
        return ADefault;
    // Uses toInteger, not the try form with ADefault that ReadNodeValueAsInteger uses for
    // unreadable text.
    return TextConvert::toInteger(text);
}

double TvaqXmlFunctions::ReadAttributeFloat(pugi::xml_node ANode, const QString &AAttributeName, double ADefault)
{
    QString text;
    if (!attributeText(ANode, AAttributeName, text) || text.isEmpty())
        return ADefault;
    // ADefault covers unreadable text as well as a missing or empty attribute.
    return TvaqTypUmwandlungFunction::vaqStrToFloatDef(text, ADefault);
}

TDateTime TvaqXmlFunctions::ReadAttributeDateTime(pugi::xml_node ANode, const QString &AAttributeName,
                                                  TDateTime ADefault)
{
    QString text;
    if (!attributeText(ANode, AAttributeName, text) || text.isEmpty())
        return ADefault;
    // No exception is caught here, so unreadable text reaches the caller as EConvertError instead
    // of turning into ADefault.
    return TvaqDateTimeFunctions::XmlTimeToDateTime(text, false);
}

TDateTime TvaqXmlFunctions::ReadAttributeDateTimeUTC(pugi::xml_node ANode, const QString &AAttributeName,
                                                     TDateTime ADefault)
{
    QString text;
    if (!attributeText(ANode, AAttributeName, text) || text.isEmpty())
        return ADefault;
    return TvaqDateTimeFunctions::XmlTimeToDateTime(text, true);
}

// ---- child-element readers

QString TvaqXmlFunctions::ReadNodeValueAsString(pugi::xml_node ANode, const QString &ANodeName,
                                                const QString &ADefault)
{
    QString text;
    return childText(ANode, ANodeName, text) ? text : ADefault;
}

bool TvaqXmlFunctions::ReadNodeValueAsBoolean(pugi::xml_node ANode, const QString &ANodeName, bool ADefault)
{
    QString text;
    // An empty element is not treated as missing, so its empty text goes to toBoolean.
    return childText(ANode, ANodeName, text) ? TextConvert::toBoolean(text) : ADefault;
}

int TvaqXmlFunctions::ReadNodeValueAsInteger(pugi::xml_node ANode, const QString &ANodeName, int ADefault)
{
    QString text;
    // ADefault serves for a missing child as well as for text that is no integer.
    return childText(ANode, ANodeName, text) ? TextConvert::tryToInteger(text).value_or(ADefault) : ADefault;
}

double TvaqXmlFunctions::ReadNodeValueAsFloat(pugi::xml_node ANode, const QString &ANodeName, double ADefault)
{
    QString text;
    // ADefault is for a missing child; blank or unreadable text in an existing one gives 0.
    return childText(ANode, ANodeName, text) ? TvaqTypUmwandlungFunction::vaqStrToFloatDef(text, 0) : ADefault;
}

TDateTime TvaqXmlFunctions::ReadNodeValueAsDateTime(pugi::xml_node ANode, const QString &ANodeName,
                                                    TDateTime ADefault)
{
    QString text;
    // Three outcomes: ADefault for a missing child, 0 for unreadable text, otherwise the time
    // read.
    return childText(ANode, ANodeName, text) ? dateTimeOrZero(text, false) : ADefault;
}

TDateTime TvaqXmlFunctions::ReadNodeValueAsDateTimeUTC(pugi::xml_node ANode, const QString &ANodeName,
                                                       TDateTime ADefault)
{
    QString text;
    return childText(ANode, ANodeName, text) ? TvaqDateTimeFunctions::XmlTimeToDateTime(text, true) : ADefault;
}

bool TvaqXmlFunctions::ReadNodeValueAsStream(pugi::xml_node ANode, const QString &ANodeName, QIODevice *AStream)
{
    QString text;
    // The stream is not touched unless the child exists and has text; a missing child and an empty
    // one both give false.
    return childText(ANode, ANodeName, text) && streamFrom(text, AStream);
}

QString TvaqXmlFunctions::ReadNodeValueAsBase64(pugi::xml_node ANode, const QString &ANodeName,
                                                const QString &ADefault)
{
    QString text;
    if (!childText(ANode, ANodeName, text))
        return ADefault;
    // An existing but empty element is a valid empty value, so it gives neither ADefault nor a log
    // entry.
    if (text.isEmpty())
        return {};
    QByteArray bytes;
    if (!TvaqStreamFunctions::Base64ToBytes(text, bytes)) {
        siMain().logException(QStringLiteral("EEncodingError"), QStringLiteral("invalid Base64 text"),
                              QStringLiteral("TvaqXmlFunctions.ReadNodeValueAsBase64"));
        return {};
    }
    return QString::fromUtf8(bytes);
}

// ---- own-text readers

QString TvaqXmlFunctions::ReadValueAsString(pugi::xml_node ANode, const QString &ADefault)
{
    QString text;
    // ADefault is for a null node; an empty element gives the empty text.
    return ownText(ANode, text) ? text : ADefault;
}

bool TvaqXmlFunctions::ReadValueAsBoolean(pugi::xml_node ANode, bool ADefault)
{
    QString text;
    return ownText(ANode, text) ? TextConvert::toBoolean(text) : ADefault;
}

int TvaqXmlFunctions::ReadValueAsInteger(pugi::xml_node ANode, int ADefault)
{
    QString text;
    // Text that is no integer gives ADefault, just like a null node.
    return ownText(ANode, text) ? TextConvert::tryToInteger(text).value_or(ADefault) : ADefault;
}

double TvaqXmlFunctions::ReadValueAsFloat(pugi::xml_node ANode, double ADefault)
{
    QString text;
    // As with the child reader, unreadable text gives 0 and only a null node gives ADefault.
    return ownText(ANode, text) ? TvaqTypUmwandlungFunction::vaqStrToFloatDef(text, 0) : ADefault;
}

double TvaqXmlFunctions::ReadValueAsFloatExt(pugi::xml_node ANode, QChar ADecimalSeparator, QChar AThousandSeparator,
                                             double ADefault)
{
    QString text;
    // Here ADefault is handed on to the conversion, so blank or unreadable text gives it too,
    // unlike ReadValueAsFloat.
    return ownText(ANode, text) ? TvaqTypUmwandlungFunction::vaqStrToFloatDefExt(text, ADefault, ADecimalSeparator,
                                                                                  AThousandSeparator)
                                : ADefault;
}

TDateTime TvaqXmlFunctions::ReadValueAsDateTime(pugi::xml_node ANode, TDateTime ADefault)
{
    QString text;
    // EConvertError for unreadable text is passed on to the caller.
    return ownText(ANode, text) ? TvaqDateTimeFunctions::XmlTimeToDateTime(text, false) : ADefault;
}

TDateTime TvaqXmlFunctions::ReadValueAsDateTimeUTC(pugi::xml_node ANode, TDateTime ADefault)
{
    QString text;
    return ownText(ANode, text) ? TvaqDateTimeFunctions::XmlTimeToDateTime(text, true) : ADefault;
}

TDateTime TvaqXmlFunctions::ReadValueAsDate(pugi::xml_node ANode, TDateTime ADefault)
{
    QString text;
    // Uses just the first ten characters, so a full XML time such as "2024-03-05T10:00:00" gives
    // its date. Text that is no date gives 0, not ADefault.
    return ownText(ANode, text) ? TvaqTypUmwandlungFunction::StrToDateYYYY_MM_DD(text) : ADefault;
}

bool TvaqXmlFunctions::ReadValueAsStream(pugi::xml_node ANode, QIODevice *AStream)
{
    QString text;
    return ownText(ANode, text) && streamFrom(text, AStream);
}

// ---- attribute writers

void TvaqXmlFunctions::WriteAttributeString(pugi::xml_node ANode, const QString &AAttributeName,
                                            const QString &AValue, const QString &ADefault)
{
    if (!ANode)
        return;
    const std::string name = utf8(AAttributeName);
    // An existing attribute is reused, because XML forbids two attributes of the same name on one
    // element.
    pugi::xml_attribute attr = ANode.attribute(name.c_str());
    if (!attr)
        attr = ANode.append_attribute(name.c_str());
    // An empty AValue is replaced by ADefault. The attribute is written even if both are empty.
    attr.set_value(utf8(AValue.isEmpty() ? ADefault : AValue).c_str());
}

void TvaqXmlFunctions::WriteAttributeBoolean(pugi::xml_node ANode, const QString &AAttributeName, bool AValue)
{
    WriteAttributeString(ANode, AAttributeName, boolText(AValue));
}

// Takes 64 bits, while ReadAttributeInteger returns an int, so larger values have to be read as
// text.
void TvaqXmlFunctions::WriteAttributeInteger(pugi::xml_node ANode, const QString &AAttributeName, qint64 AValue)
{
    WriteAttributeString(ANode, AAttributeName, QString::number(AValue));
}

void TvaqXmlFunctions::WriteAttributeFloat(pugi::xml_node ANode, const QString &AAttributeName, double AValue)
{
    // vaqFloatToStr keeps 15 significant digits, so a double may not come back bit for bit: the
    // sum of 0.1 and 0.2 is written as "0.3".
    WriteAttributeString(ANode, AAttributeName, TvaqTypUmwandlungFunction::vaqFloatToStr(AValue));
}

void TvaqXmlFunctions::WriteAttributeDateTime(pugi::xml_node ANode, const QString &AAttributeName, TDateTime AValue)
{
    WriteAttributeString(ANode, AAttributeName, DateTimeToString(AValue));
}

// ---- child-element writers

void TvaqXmlFunctions::WriteNodeValueAsString(pugi::xml_node ANode, const QString &ANodeName, const QString &AValue)
{
    // Always appends, even if a child of this name exists. The child readers take the first match,
    // so they would still see the older value.
    if (ANode)
        appendElement(ANode, ANodeName, AValue);
}

void TvaqXmlFunctions::WriteNodeValueAsBoolean(pugi::xml_node ANode, const QString &ANodeName, bool AValue)
{
    WriteNodeValueAsString(ANode, ANodeName, boolText(AValue));
}

void TvaqXmlFunctions::WriteNodeValueAsInteger(pugi::xml_node ANode, const QString &ANodeName, qint64 AValue)
{
    WriteNodeValueAsString(ANode, ANodeName, QString::number(AValue));
}

void TvaqXmlFunctions::WriteNodeValueAsFloat(pugi::xml_node ANode, const QString &ANodeName, double AValue)
{
    WriteNodeValueAsString(ANode, ANodeName, TvaqTypUmwandlungFunction::vaqFloatToStr(AValue));
}

void TvaqXmlFunctions::WriteNodeValueAsDateTime(pugi::xml_node ANode, const QString &ANodeName, TDateTime AValue)
{
    WriteNodeValueAsString(ANode, ANodeName, DateTimeToString(AValue));
}

void TvaqXmlFunctions::WriteNodeValueAsDate(pugi::xml_node ANode, const QString &ANodeName, TDateTime AValue,
                                            bool AIgnoreIfNull)
{
    // Only a value of exactly 0 is left out, and only on request.
    if (!ANode || (AIgnoreIfNull && AValue == 0))
        return;
    // The date as it is, so the zero date is written as 1899-12-30.
    WriteNodeValueAsString(ANode, ANodeName, DateTimeValue::toQDate(AValue).toString(QStringLiteral("yyyy-MM-dd")));
}

void TvaqXmlFunctions::WriteNodeValueAsStream(pugi::xml_node ANode, const QString &ANodeName, QIODevice *AStream)
{
    // The Base64 text is broken into lines, so the element contains line breaks;
    // Base64StringToStream skips them when reading back.
    WriteNodeValueAsString(ANode, ANodeName, TvaqStreamFunctions::StreamToBase64String(AStream));
}

void TvaqXmlFunctions::WriteNodeValueAsBase64(pugi::xml_node ANode, const QString &ANodeName, const QString &AValue)
{
    WriteNodeValueAsBytes(ANode, ANodeName, Cp1252::encode(AValue));
}

void TvaqXmlFunctions::WriteNodeValueAsBytes(pugi::xml_node ANode, const QString &ANodeName, const QByteArray &AValue)
{
    WriteNodeValueAsString(ANode, ANodeName, TvaqStreamFunctions::BytesToBase64(AValue));
}

pugi::xml_node TvaqXmlFunctions::WriteNodeValueAsCDATA(pugi::xml_node ANode, const QString &ANodeName,
                                                       const QString &AValue)
{
    if (!ANode)
        return {};
    // appendElement would store AValue as ordinary text, so the element is built by hand around a
    // CDATA node. NodeText reads both kinds alike. An empty AValue still gets its CDATA node.
    pugi::xml_node element = ANode.append_child(utf8(ANodeName).c_str());
    element.append_child(pugi::node_cdata).set_value(utf8(AValue).c_str());
    return element;
}

// ---- own-text writers

void TvaqXmlFunctions::WriteValueAsString(pugi::xml_node ANode, const QString &AValue, const QString &ADefault)
{
    // Unlike the child writers this changes ANode itself: a second call overwrites the first text
    // instead of adding to it.
    if (ANode)
        setText(ANode, AValue.isEmpty() ? ADefault : AValue);
}

void TvaqXmlFunctions::WriteValueAsFloat(pugi::xml_node ANode, double AValue)
{
    if (ANode)
        setText(ANode, TvaqTypUmwandlungFunction::vaqFloatToStr(AValue));
}

void TvaqXmlFunctions::WriteValueAsComment(pugi::xml_node ANode, const QString &AValue)
{
    // The comment goes behind the existing children. NodeText passes over comments, so the value
    // read from ANode does not change.
    if (ANode)
        ANode.append_child(pugi::node_comment).set_value(utf8(AValue).c_str());
}
