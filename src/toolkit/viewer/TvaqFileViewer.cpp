/*
 * Shows a file read-only on one of four stacked pages, chosen by its first bytes. Open empties the
 * pages, samples the head, lets sniff name the kind and calls the matching show method, which
 * opens the file again from the start. A show method switches the page and FMode only after its
 * content has loaded; when it returns false, Open falls back to the hex page. The accessors for
 * the shown content go by FMode.
 */
#include "TvaqFileViewer.h"

#include "log/VaqLog.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImageReader>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfView>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStringDecoder>
#include <QVBoxLayout>

namespace {

constexpr qint64 cSniffBytes = 64 * 1024;

struct Magic
{
    // A view made from a plain literal ends at the first zero byte, so signatures that contain one
    // need the explicit length of 4.
    QByteArrayView bytes;
    qsizetype offset;
    const char *format;
};

// Raster formats only: no format whose decoder follows references.
const Magic cImageMagics[] = {
    {"\xFF\xD8\xFF", 0, "jpeg"},
    {"\x89PNG\r\n\x1A\n", 0, "png"},
    {"GIF87a", 0, "gif"},
    {"GIF89a", 0, "gif"},
    {"BM", 0, "bmp"},
    {QByteArrayView("II*\0", 4), 0, "tiff"},
    {QByteArrayView("MM\0*", 4), 0, "tiff"},
    {QByteArrayView("\0\0\1\0", 4), 0, "ico"},
};

const char *imageFormat(const QByteArray &head)
{
    for (const Magic &magic : cImageMagics) {
        // The length is compared first because sliced requires the range to lie within the head.
        if (head.size() >= magic.offset + magic.bytes.size()
            && QByteArrayView(head).sliced(magic.offset, magic.bytes.size()) == magic.bytes)
            return magic.format;
    }
    // RIFF is a container for several formats, so the tag at offset 8 decides; the four bytes
    // between hold a size.
    if (head.size() >= 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WEBP")
        return "webp";
    return nullptr;
}

bool isPdf(const QByteArray &head)
{
    // The header may follow some leading bytes, within the first kilobyte.
    return head.left(1024).contains("%PDF-");
}

bool hasUnicodeBom(const QByteArray &head)
{
    return head.startsWith("\xEF\xBB\xBF") || head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF");
}

bool looksLikeText(const QByteArray &head)
{
    // Comes before the byte loop, since UTF-16 text is full of zero bytes, which the loop rejects.
    if (hasUnicodeBom(head))
        return true;
    qsizetype controls = 0;
    for (const char c : head) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0)
            return false;
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f' && byte != '\v'
            && byte != 0x1A && byte != 0x1B)
            ++controls;
    }
    // At most one percent of control bytes: in 200 bytes 2 pass (200 <= 200) and 3 do not (300 >
    // 200). An empty head passes as well, so an empty file gets an empty text page.
    return controls * 100 <= head.size();
}

QString decodeText(const QByteArray &data)
{
    if (std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(data)) {
        QStringDecoder decoder(*bom);
        return decoder.decode(data);
    }
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString text = utf8.decode(data);
    if (!utf8.hasError())
        return text;
    // Latin-1 gives each byte a character, so this last resort cannot fail.
    return QString::fromLatin1(data);
}

QPlainTextEdit *makeTextPage(QWidget *parent, bool fixedFont)
{
    auto *page = new QPlainTextEdit(parent);
    page->setReadOnly(true);
    page->setLineWrapMode(QPlainTextEdit::NoWrap);
    page->setUndoRedoEnabled(false);
    if (fixedFont)
        page->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    return page;
}

} // namespace

TvaqFileViewer::TvaqFileViewer(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    FAtViewer = new QStackedWidget(this);
    FTextPage = makeTextPage(FAtViewer, false);
    FImagePage = new QScrollArea(FAtViewer);
    FImageLabel = new QLabel(FImagePage);
    FImageLabel->setAlignment(Qt::AlignCenter);
    FImagePage->setWidget(FImageLabel);
    // The label fills the viewport, so a small image sits in the centre; one larger than the
    // viewport scrolls.
    FImagePage->setWidgetResizable(true);
    FPdfDocument = new QPdfDocument(this);
    FPdfPage = new QPdfView(FAtViewer);
    FPdfPage->setPageMode(QPdfView::PageMode::MultiPage);
    FPdfPage->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    FPdfPage->setDocument(FPdfDocument);
    FHexPage = makeTextPage(FAtViewer, true);

    FAtViewer->addWidget(FTextPage);
    FAtViewer->addWidget(FImagePage);
    FAtViewer->addWidget(FPdfPage);
    FAtViewer->addWidget(FHexPage);
    layout->addWidget(FAtViewer);
    FAtViewer->hide();
}

TvaqFileViewer::~TvaqFileViewer()
{
    // The view must let go of the document before it goes.
    FPdfPage->setDocument(nullptr);
}

QWidget *TvaqFileViewer::viewer() const
{
    return FAtViewer;
}

QString TvaqFileViewer::shownText() const
{
    if (FMode == vmodeText)
        return FTextPage->toPlainText();
    if (FMode == vmodeHex)
        return FHexPage->toPlainText();
    return QString();
}

QSize TvaqFileViewer::shownImageSize() const
{
    return FMode == vmodeImage ? FImageLabel->pixmap().size() : QSize();
}

int TvaqFileViewer::shownPdfPageCount() const
{
    return FMode == vmodePdf ? FPdfDocument->pageCount() : 0;
}

// Resets the mode along with the pages, so the accessors report nothing until a show method
// succeeds.
void TvaqFileViewer::clearPages()
{
    FAtViewer->hide();
    FMode = vmodeNone;
    FTextPage->clear();
    FHexPage->clear();
    FImageLabel->clear();
    FPdfDocument->close();
}

void TvaqFileViewer::Open(const QString &AFileName)
{
    // Done before the checks, so that a refused name does not leave the previous file on view.
    clearPages();

    const QString fileName = AFileName.trimmed();
    if (fileName.isEmpty())
        return;
    const QFileInfo info(fileName); // follows links
    if (!info.exists() || !info.isFile())
        return;

    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        siMain().logError(QStringLiteral("TvaqFileViewer.Open: ") + file.errorString());
        return;
    }
    const QByteArray head = file.read(cSniffBytes);
    file.close();

    bool shown = false;
    switch (sniff(head)) {
    case vmodePdf:
        shown = showPdf(fileName);
        break;
    case vmodeImage:
        shown = showImage(fileName);
        break;
    case vmodeText:
        shown = showText(fileName);
        break;
    default:
        break;
    }
    // What no page recognizes, or a page could not decode, is shown as data.
    if (!shown && !showHex(fileName))
        return;
    FAtViewer->show();
}

TvaqFileViewer::TvaqViewerMode TvaqFileViewer::sniff(const QByteArray &head)
{
    // PDF is tested before text because the start of a PDF can be plain enough to pass
    // looksLikeText.
    if (isPdf(head))
        return vmodePdf;
    if (imageFormat(head))
        return vmodeImage;
    if (looksLikeText(head))
        return vmodeText;
    return vmodeHex;
}

QString TvaqFileViewer::hexDump(const QByteArray &data)
{
    QString dump;
    // A line takes 77 characters: 10 for the offset, 48 for the bytes, 2 gaps, 16 for the text and
    // the line end. The extra 80 cover a last, partial line.
    dump.reserve(data.size() / 16 * 78 + 80);
    for (qsizetype offset = 0; offset < data.size(); offset += 16) {
        const QByteArray line = data.mid(offset, 16);
        dump += QStringLiteral("%1  ").arg(offset, 8, 16, QLatin1Char('0')).toUpper();
        for (qsizetype i = 0; i < 16; ++i) {
            // Missing bytes become three blanks, which keeps the text column aligned. With 20
            // bytes the second line starts at 00000010, has 4 values and 12 blanks.
            if (i < line.size())
                dump += QStringLiteral("%1 ").arg(static_cast<unsigned char>(line[i]), 2, 16, QLatin1Char('0')).toUpper();
            else
                dump += QLatin1String("   ");
            if (i == 7)
                dump += QLatin1Char(' ');
        }
        dump += QLatin1Char(' ');
        for (const char c : line) {
            const auto byte = static_cast<unsigned char>(c);
            dump += (byte >= 0x20 && byte < 0x7F) ? QLatin1Char(c) : QLatin1Char('.');
        }
        dump += QLatin1Char('\n');
    }
    return dump;
}

bool TvaqFileViewer::showText(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    FTextPage->setPlainText(decodeText(file.read(cMaxTextBytes)));
    FAtViewer->setCurrentWidget(FTextPage);
    FMode = vmodeText;
    return true;
}

bool TvaqFileViewer::showImage(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // peek leaves the read position at the start for the reader; 16 bytes cover the longest
    // signature check, which needs 12.
    QImageReader reader(&file, imageFormat(file.peek(16)));
    // Applies the orientation stored in the image, so shownImageSize gives the size after
    // rotation.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    FImageLabel->setPixmap(QPixmap::fromImage(image));
    FAtViewer->setCurrentWidget(FImagePage);
    FMode = vmodeImage;
    return true;
}

bool TvaqFileViewer::showPdf(const QString &fileName)
{
    // A document that loads without pages counts as failed too; it is closed again before Open
    // turns to the hex page.
    if (FPdfDocument->load(fileName) != QPdfDocument::Error::None || FPdfDocument->pageCount() <= 0) {
        FPdfDocument->close();
        return false;
    }
    FAtViewer->setCurrentWidget(FPdfPage);
    FMode = vmodePdf;
    return true;
}

bool TvaqFileViewer::showHex(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    FHexPage->setPlainText(hexDump(file.read(cMaxHexBytes)));
    FAtViewer->setCurrentWidget(FHexPage);
    FMode = vmodeHex;
    return true;
}
