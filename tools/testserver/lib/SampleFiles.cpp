#include "SampleFiles.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

namespace SampleFiles {

namespace {

// Keeps a title to printable ASCII without the PDF string delimiters.
QByteArray pdfText(const QString &title)
{
    QByteArray out;
    for (const QChar c : title) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u < 0x7f && u != '(' && u != ')' && u != '\\')
            out += char(u);
        else
            out += '?';
    }
    return out;
}

} // namespace

QByteArray pdf(const QString &title)
{
    const QByteArray content = "BT /F1 18 Tf 72 760 Td (" + pdfText(title) + ") Tj ET\n";
    const QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R "
        "/Resources << /Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    QByteArray out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets << out.size();
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\n";
    out += "startxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

QByteArray jpeg(const QString &seed)
{
    const QByteArray hash = QCryptographicHash::hash(seed.toUtf8(), QCryptographicHash::Sha1);
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(quint8(hash[0]), quint8(hash[1]), quint8(hash[2])));
    QPainter painter(&image);
    painter.fillRect(8, 8, 48, 32, QColor(quint8(hash[3]), quint8(hash[4]), quint8(hash[5])));
    painter.end();
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 80);
    return out;
}

QByteArray forFileName(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == u"pdf")
        return pdf(QFileInfo(fileName).completeBaseName());
    if (suffix == u"jpg" || suffix == u"jpeg")
        return jpeg(fileName);
    return {};
}

} // namespace SampleFiles
