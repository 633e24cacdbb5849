#include "AppServerXmlWriter.h"

namespace {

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
                out += std::to_string(int(*p));
                out += ';';
            } else {
                out += *p;
            }
            break;
        default:
            out += *p;
        }
    }
}

class Writer
{
public:
    explicit Writer(bool formatted) : m_formatted(formatted) {}

    std::string out;

    void node(const pugi::xml_node &n, int depth)
    {
        switch (n.type()) {
        case pugi::node_document:
            for (const pugi::xml_node &c : n.children())
                node(c, depth);
            break;
        case pugi::node_declaration:
            indent(depth);
            out += "<?";
            out += n.name();
            attributes(n);
            out += "?>";
            eol();
            break;
        case pugi::node_element:
            element(n, depth);
            break;
        case pugi::node_pcdata:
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
        case pugi::node_null:
            break;
        }
    }

private:
    bool m_formatted;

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
        out += "<![CDATA[";
        out += n.value();
        out += "]]>";
    }

    void element(const pugi::xml_node &n, int depth)
    {
        indent(depth);
        out += '<';
        out += n.name();
        attributes(n);
        pugi::xml_node first = n.first_child();
        if (!first) {
            out += "/>";
            eol();
            return;
        }
        bool textOnly = true;
        for (const pugi::xml_node &c : n.children())
            if (c.type() != pugi::node_pcdata && c.type() != pugi::node_cdata) {
                textOnly = false;
                break;
            }
        out += '>';
        if (textOnly) {
            for (const pugi::xml_node &c : n.children()) {
                if (c.type() == pugi::node_pcdata)
                    appendEscaped(out, c.value(), false);
                else
                    cdata(c);
            }
        } else {
            eol();
            for (const pugi::xml_node &c : n.children())
                node(c, depth + 1);
            indent(depth);
        }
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
    w.node(node, 0);
    return std::move(w.out);
}

QString vaqXmlText(const pugi::xml_node &node, bool formatted)
{
    const std::string text = vaqXmlTextUtf8(node, formatted);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}
