#include "TGuiSystem.h"

#include "log/VaqLog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringDecoder>

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void initGuiResources()
{
    Q_INIT_RESOURCE(vaqTarnGui);
}

namespace {

TGuiSystem *g_guiSystem = nullptr;

const QString kFontFamily = QStringLiteral("Segoe UI");

QFont segoe(int pixels, bool bold = false)
{
    // Segoe UI is a Windows font; elsewhere the nearest sans serif stands in.
    static const bool substituted = [] {
        QFont::insertSubstitutions(kFontFamily, {QStringLiteral("Noto Sans"), QStringLiteral("Liberation Sans"),
                                                 QStringLiteral("DejaVu Sans")});
        return true;
    }();
    Q_UNUSED(substituted);
    QFont font(kFontFamily);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

GridStyle gridStyle(const char *name, int pixels, bool bold, const QColor &background = QColor())
{
    GridStyle style;
    style.name = QString::fromLatin1(name);
    style.font = segoe(pixels, bold);
    if (background.isValid())
        style.background = background;
    return style;
}

QStringList pictures(bool list32)
{
    static const char *const names[] = {
        "arrow_left", "arrow_right", "mark_complete", "delete", "flag_green",
        "flag_purple", "flag_red", "flag_yellow", "search", "note",
        "warning", "high_importance", "question", "add", "product_group",
        "track_changes", "reject", "group_header", "finish_merge", "print"};
    static const bool resources = (initGuiResources(), true);
    Q_UNUSED(resources);
    QStringList list;
    for (const char *name : names)
        list << QStringLiteral(":/vaqTarnGui/icons/%1.svg").arg(QString::fromLatin1(name));
    if (list32) {
        list[2] = QStringLiteral(":/vaqTarnGui/icons/check.svg");
        list[5] = QStringLiteral(":/vaqTarnGui/icons/flag_outline.svg");
    }
    return list;
}

} // namespace

TGuiSystem::TGuiSystem()
    : esc_Header(segoe(27, true)),
      esc_HeaderSub(segoe(20)),
      ecs_Groß_Schwarz(segoe(27)),
      ecs_Groß_Weiß(segoe(27), Qt::white),
      ecs_Normal_Schwarz(segoe(21)),
      cxDefaultEditStyleController1(segoe(16)),
      st_Content_2Zeilen(gridStyle("st_Content_2Zeilen", 24, false)),
      st_Content_Bold(gridStyle("st_Content_Bold", 16, true)),
      st_Row_SubPos(gridStyle("st_Row_SubPos", 24, false, QColor(255, 251, 240))),
      Img16(16, pictures(false)),
      Img32(32, pictures(true)),
      Img64(64, pictures(false))
{
    Q_ASSERT(!g_guiSystem);
    setObjectName(QStringLiteral("GuiSystem"));
    g_guiSystem = this;
    for (const char *edit : {"QLineEdit", "QAbstractSpinBox", "QComboBox", "QTextEdit", "QPlainTextEdit"})
        QApplication::setFont(cxDefaultEditStyleController1.font(), edit);
    LoadSkin();
    LoadDevExpressLanguage();
}

TGuiSystem::~TGuiSystem()
{
    if (g_guiSystem == this)
        g_guiSystem = nullptr;
}

TGuiSystem *GuiSystem()
{
    return g_guiSystem;
}

QString TGuiSystem::SkinFilePath()
{
    // Beside the executable, whatever the working folder.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("vaqErpSkins.skinres"));
}

void TGuiSystem::LoadSkin()
{
    const QString path = SkinFilePath();
    if (!QFileInfo::exists(path))
        return;
    QFile file(path);
    QString sheet;
    QString problem;
    if (!file.open(QIODevice::ReadOnly)) {
        problem = file.errorString();
    } else {
        const QByteArray data = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            problem = file.errorString();
        } else {
            QStringDecoder utf8(QStringDecoder::Utf8);
            sheet = utf8.decode(data);
            if (utf8.hasError() || data.contains('\0'))
                problem = QStringLiteral("kein Style Sheet");
        }
    }
    if (!problem.isEmpty()) {
        siMain().logWarning(QStringLiteral("Skin %1 nicht geladen: %2").arg(QDir::toNativeSeparators(path), problem));
        return;
    }
    if (sheet.trimmed().isEmpty())
        return;
    qApp->setStyleSheet(sheet);
    siMain().logMessage(QStringLiteral("Skin %1 geladen").arg(QDir::toNativeSeparators(path)));
}

void TGuiSystem::LoadDevExpressLanguage()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString name = QStringLiteral("qtbase_de");
    const QStringList folders = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                 QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"))};
    for (const QString &folder : folders) {
        if (m_translator.load(name, folder)) {
            QCoreApplication::installTranslator(&m_translator);
            return;
        }
    }
    siMain().logWarning(QStringLiteral("%1.qm nicht gefunden in %2").arg(name, folders.join(QStringLiteral(", "))));
}
