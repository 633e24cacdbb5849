/*
 * Turns a pugixml node or whole document into UTF-8 text, or into a QString through the second
 * entry point. Writer moves through the tree in a loop: open writes a node's start and tells
 * whether to go down into its children, and the loop writes the missing end tags on its way back
 * up. Text and attribute values go through one escaping function. The pieces are appended to a
 * single string, which the entry point moves out when the walk is done.
 */
#include "AppServerXmlWriter.h"

namespace {

// Works byte by byte up to the terminating null. With attribute set, a"b<c becomes a&quot;b&lt;c;
// as element text it becomes a"b&lt;c.
void appendEscaped(std::string &out, const char *text, bool attribute)
{
    for (const char *p = text; *p; ++p) {
        switch (*p) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            // Only attribute values are delimited by double quotes, so in text the quote can stay
            // as it is.
            if (attribute)
                out += "&quot;";
            else
                out += '"';
            break;
        case '\r':
        case '\n':
        case '\t':
            // Line breaks in attributes would be normalised away by the reader.
            if (attribute) {
                out += "&#";
                // The character's code becomes a decimal reference: a line feed gives &#10;, a tab
                // &#9;.
                out += std::to_string(int(*p));
                out += ';';
            } else {
                out += *p;
            }
            break;
        default:
            // The bytes of multi-byte UTF-8 sequences match no case above and pass through
            // unchanged.
            out += *p;
        }
    }
}

// Walks the tree in document order without recursion, so that a deeply nested document
// cannot exhaust the stack.
class Writer
{
public:
    explicit Writer(bool formatted) : m_formatted(formatted) {}

    std::string out;

    // For <a><b>x</b><c/></a> with a as top: open writes the start of a and depth becomes 1, b and
    // c are written whole, then c has no next sibling, so the loop climbs to a, returns to depth
    // 0, writes its end tag and stops.
    void write(const pugi::xml_node &top)
    {
        pugi::xml_node n = top;
        int depth = 0;
        for (;;) {
            if (open(n, depth)) {
                // A document node adds no depth, so its root element starts unindented.
                if (n.type() == pugi::node_element)
                    ++depth;
                // open returns true only for a node that has a first child, so n is never null
                // here.
                n = n.first_child();
                continue;
            }
            // n is written: close the elements it was the last child of.
            while (n != top && !n.next_sibling()) {
                // The test against top comes before the sibling test, so when top is a node inside
                // a larger document its own siblings are not written.
                n = n.parent();
                if (n.type() == pugi::node_element) {
                    --depth;
                    endTag(n, depth);
                }
            }
            if (n == top)
                return;
            n = n.next_sibling();
        }
    }

private:
    bool m_formatted;

    // Writes n, or for a node whose children follow only its start; true when its children
    // are to be written next.
    bool open(const pugi::xml_node &n, int depth)
    {
        switch (n.type()) {
        case pugi::node_document:
            // An empty document produces no output.
            return bool(n.first_child());
        case pugi::node_declaration:
            indent(depth);
            out += "<?";
            out += n.name();
            attributes(n);
            out += "?>";
            eol();
            break;
        case pugi::node_element:
            return element(n, depth);
        case pugi::node_pcdata:
            // Reached only for text beside other kinds of nodes, or for a text node passed as top;
            // with formatting on, such text gets a line of its own.
            indent(depth);
            appendEscaped(out, n.value(), false);
            eol();
            break;
        case pugi::node_cdata:
            indent(depth);
            cdata(n);
            eol();
            break;
        case pugi::node_comment:
            indent(depth);
            out += "<!--";
            out += n.value();
            out += "-->";
            eol();
            break;
        case pugi::node_pi:
            indent(depth);
            out += "<?";
            out += n.name();
            // An instruction without a value is written without the separating space.
            if (*n.value()) {
                out += ' ';
                out += n.value();
            }
            out += "?>";
            eol();
            break;
        case pugi::node_doctype:
            indent(depth);
            out += "<!DOCTYPE ";
            out += n.value();
            out += '>';
            eol();
            break;
        // A null node passed as top ends here and gives an empty string.
        case pugi::node_null:
            break;
        }
        return false;
    }

    // depth must not be negative, because it is cast to an unsigned size; endTag checks this
    // before calling.
    void indent(int depth)
    {
        if (m_formatted)
            out.append(std::size_t(depth) * 2, ' ');
    }

    void eol()
    {
        if (m_formatted)
            out += "\r\n";
    }

    void attributes(const pugi::xml_node &n)
    {
        for (const pugi::xml_attribute &a : n.attributes()) {
            out += ' ';
            out += a.name();
            out += "=\"";
            appendEscaped(out, a.value(), true);
            out += '"';
        }
    }

    void cdata(const pugi::xml_node &n)
    {
        // Markup characters are literal inside a CDATA section, so the value is not escaped.
        out += "<![CDATA[";
        out += n.value();
        out += "]]>";
    }

    // An empty or text-only element whole; of any other only the start tag (true).
    bool element(const pugi::xml_node &n, int depth)
    {
        indent(depth);
        out += '<';
        out += n.name();
        attributes(n);
        if (!n.first_child()) {
            out += "/>";
            eol();
            return false;
        }
        // Added whitespace would become part of the value, so an element with only text and CDATA
        // is kept on one line. A single child of another kind, even a comment, switches to the
        // layout with separate lines.
        bool textOnly = true;
        for (const pugi::xml_node &c : n.children())
            if (c.type() != pugi::node_pcdata && c.type() != pugi::node_cdata) {
                textOnly = false;
                break;
            }
        out += '>';
        if (!textOnly) {
            // The children and the end tag are left to the loop in write.
            eol();
            return true;
        }
        for (const pugi::xml_node &c : n.children()) {
            if (c.type() == pugi::node_pcdata)
                appendEscaped(out, c.value(), false);
            else
                cdata(c);
        }
        endTag(n, -1);
        return false;
    }

    // The end tag; indented unless it follows the element's text (depth < 0).
    void endTag(const pugi::xml_node &n, int depth)
    {
        if (depth >= 0)
            indent(depth);
        out += "</";
        out += n.name();
        out += '>';
        eol();
    }
};

} // namespace

std::string vaqXmlTextUtf8(const pugi::xml_node &node, bool formatted)
{
    Writer w(formatted);
    w.write(node);
    // A member is not moved implicitly on return; without std::move the whole text would be
    // copied.
    return std::move(w.out);
}

QString vaqXmlText(const pugi::xml_node &node, bool formatted)
{
    const std::string text = vaqXmlTextUtf8(node, formatted);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}
