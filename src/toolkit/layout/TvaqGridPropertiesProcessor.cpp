#include "TvaqGridPropertiesProcessor.h"

#include "log/VaqLog.h"
#include "table/Table.h"
#include "table/TableCsv.h"
#include "table/TableTypes.h"

#include <QFont>
#include <QHash>
#include <QRegularExpression>

#include <cmath>

const QString TvaqGridPropertiesProcessor::GroupRowStyle = QStringLiteral("vaq_GroupRowStyle");
const QString TvaqGridPropertiesProcessor::GroupSummaryLayout = QStringLiteral("vaq_GroupSummaryLayout");
const QString TvaqGridPropertiesProcessor::ColDesign = QStringLiteral("vaq_ColDesign");
const QString TvaqGridPropertiesProcessor::FindPanelDisplayMode = QStringLiteral("vaq_FindPanel_DisplayMode");
const QString TvaqGridPropertiesProcessor::FilterRowVisible = QStringLiteral("vaq_FilterRow_Visible");
const QString TvaqGridPropertiesProcessor::DBFieldName = QStringLiteral("vaqDBFieldName");

namespace {

const QString CustomStylePrefix = QStringLiteral("_CUSTOMSTYLE_");
const QString ColumnSeparator = QStringLiteral("__4711__");

bool same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

void openDesignTable(Table &table)
{
    table.addFieldDef(QStringLiteral("Name"), FieldType::String, 100);
    table.addFieldDef(QStringLiteral("Data"), FieldType::Memo);
    table.open();
}

// Colours in the text form are numbers of the form $00BBGGRR (or decimal), or a few names.
QString colorText(const QColor &c)
{
    return QString::number((c.blue() << 16) | (c.green() << 8) | c.red());
}

std::optional<QColor> colorFromText(const QString &text)
{
    static const QHash<QString, QColor> names{
        {QStringLiteral("clblack"), QColor(0, 0, 0)},     {QStringLiteral("clwhite"), QColor(255, 255, 255)},
        {QStringLiteral("clred"), QColor(255, 0, 0)},     {QStringLiteral("clgreen"), QColor(0, 128, 0)},
        {QStringLiteral("clblue"), QColor(0, 0, 255)},    {QStringLiteral("clyellow"), QColor(255, 255, 0)},
        {QStringLiteral("clgray"), QColor(128, 128, 128)}, {QStringLiteral("clsilver"), QColor(192, 192, 192)},
        {QStringLiteral("clnavy"), QColor(0, 0, 128)},    {QStringLiteral("clmaroon"), QColor(128, 0, 0)},
    };
    const QString t = text.trimmed();
    if (names.contains(t.toLower()))
        return names.value(t.toLower());
    bool ok = false;
    const qlonglong v = t.startsWith(QLatin1Char('$')) ? t.mid(1).toLongLong(&ok, 16) : t.toLongLong(&ok);
    if (!ok || v < 0 || v > 0xFFFFFF)
        return std::nullopt; // system colours and anything else: not set
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

QString unquote(const QString &text, bool &ok)
{
    const QString t = text.trimmed();
    ok = t.size() >= 2 && t.front() == QLatin1Char('\'') && t.back() == QLatin1Char('\'');
    return ok ? t.mid(1, t.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'")) : QString();
}

} // namespace

// ---- view and column properties

void TvaqGridPropertiesProcessor::GridViewGetStoredProperties(const GridView &, QStringList &AProperties) const
{
    AProperties << GroupRowStyle << GroupSummaryLayout << ColDesign << FindPanelDisplayMode << FilterRowVisible;
}

void TvaqGridPropertiesProcessor::GridViewGetStoredPropertyValue(const GridView &Sender, const QString &AName,
                                                                 QVariant &AValue) const
{
    if (same(AName, GroupRowStyle))
        AValue = Sender.groupRowStyle();
    else if (same(AName, GroupSummaryLayout))
        AValue = Sender.groupSummaryLayout();
    else if (same(AName, ColDesign))
        AValue = ColumnDesignText(Sender);
    else if (same(AName, FindPanelDisplayMode))
        AValue = Sender.findPanelDisplayMode();
    else if (same(AName, FilterRowVisible))
        AValue = Sender.filterRowVisible();
}

void TvaqGridPropertiesProcessor::GridViewSetStoredPropertyValue(GridView &Sender, const QString &AName,
                                                                 const QVariant &AValue)
{
    if (same(AName, GroupRowStyle))
        Sender.setGroupRowStyle(AValue.toInt());
    else if (same(AName, GroupSummaryLayout))
        Sender.setGroupSummaryLayout(AValue.toInt());
    else if (same(AName, ColDesign))
        ApplyColumnDesignText(Sender, AValue.toString());
    else if (same(AName, FindPanelDisplayMode))
        Sender.setFindPanelDisplayMode(qBound(0, AValue.toInt(), 2));
    else if (same(AName, FilterRowVisible))
        Sender.setFilterRowVisible(AValue.toBool());
}

void TvaqGridPropertiesProcessor::GridColumnGetStoredProperties(const GridColumn &Sender, QStringList &AProperties) const
{
    const GridView *view = Sender.view();
    if (view && view->kind() == GridViewKind::Table && IsDataBoundView(*view))
        AProperties << DBFieldName;
}

void TvaqGridPropertiesProcessor::GridColumnGetStoredPropertiesValue(const GridColumn &Sender, const QString &AName,
                                                                     QVariant &AValue) const
{
    const GridView *view = Sender.view();
    if (AName == DBFieldName && view && view->kind() == GridViewKind::Table && IsDataBoundView(*view))
        AValue = Sender.fieldName();
}

void TvaqGridPropertiesProcessor::GridColumnSetStoredPropertiesValue(GridColumn &Sender, const QString &AName,
                                                                     const QVariant &AValue)
{
    const GridView *view = Sender.view();
    if (AName == DBFieldName && view && view->kind() == GridViewKind::Table && IsDataBoundView(*view))
        Sender.setFieldName(AValue.toString());
}

bool TvaqGridPropertiesProcessor::IsDataBoundView(const GridView &AView)
{
    return AView.table() != nullptr || AView.tableModel() != nullptr;
}

// ---- custom styles

bool TvaqGridPropertiesProcessor::IsCustomStyle(const QString &AName)
{
    return AName.left(13).toUpper() == CustomStylePrefix;
}

bool TvaqGridPropertiesProcessor::IsCustomStyleForView(const QString &AName, const GridView &AView)
{
    return IsCustomStyle(AName)
           && AName.toUpper().contains(CustomStylePrefix + AView.objectName().toUpper() + ColumnSeparator);
}

QString TvaqGridPropertiesProcessor::CustomStyleName(const GridView &AView, const GridColumn &AColumn)
{
    return CustomStylePrefix.toLower() + AView.objectName() + ColumnSeparator + AColumn.name();
}

void TvaqGridPropertiesProcessor::KillOldStyles(GridView &AView)
{
    for (GridColumn *c : AView.columns()) {
        const std::optional<GridStyle> style = c->contentStyle();
        if (style && IsCustomStyleForView(style->name, AView))
            c->setContentStyle(std::nullopt);
    }
}

GridColumn *TvaqGridPropertiesProcessor::GetColumnFromStyleName(const GridView &AView, const QString &AName)
{
    const qsizetype at = AName.indexOf(ColumnSeparator, 0, Qt::CaseInsensitive);
    if (at < 0)
        return nullptr;
    return AView.column(AName.mid(at + ColumnSeparator.size()));
}

QString TvaqGridPropertiesProcessor::ColumnDesignText(const GridView &AView)
{
    Table table;
    openDesignTable(table);
    // Only the view's own styles: a style of another view would collide with that view's
    // styles when this layout is restored.
    for (GridColumn *c : AView.columns()) {
        const std::optional<GridStyle> style = c->contentStyle();
        if (!style || !IsCustomStyleForView(style->name, AView))
            continue;
        const QString text = StyleToText(*style);
        if (text.isEmpty())
            continue;
        table.append();
        table.field(QStringLiteral("Name"))->setAsString(style->name);
        table.field(QStringLiteral("Data"))->setAsString(text);
        table.post();
    }
    return TableCsv::saveToString(table);
}

void TvaqGridPropertiesProcessor::ApplyColumnDesignText(GridView &AView, const QString &AText)
{
    Table table;
    openDesignTable(table);
    try {
        TableCsv::loadFromString(table, AText);
    } catch (const std::exception &e) {
        siMain().logException(e, QStringLiteral("vaq_ColDesign"));
        return; // unreadable: the view keeps its styles
    }
    KillOldStyles(AView);
    for (table.first(); !table.eof(); table.next()) {
        const QString name = table.field(QStringLiteral("Name"))->asString();
        std::optional<GridStyle> style = StyleFromText(table.field(QStringLiteral("Data"))->asString());
        if (!style || style->name.compare(name, Qt::CaseInsensitive) != 0 || !IsCustomStyleForView(name, AView)) {
            siMain().logError(QStringLiteral("vaq_ColDesign: Stil %1 übergangen").arg(name));
            continue;
        }
        if (GridColumn *column = GetColumnFromStyleName(AView, name))
            column->setContentStyle(style);
    }
}

QString TvaqGridPropertiesProcessor::StyleToText(const GridStyle &AStyle)
{
    if (AStyle.name.isEmpty())
        return QString();
    QStringList assigned;
    QStringList lines{QStringLiteral("object %1: TcxStyle").arg(AStyle.name)};
    if (AStyle.background)
        assigned << QStringLiteral("svColor");
    if (AStyle.font)
        assigned << QStringLiteral("svFont");
    if (AStyle.textColor)
        assigned << QStringLiteral("svTextColor");
    lines << QStringLiteral("  AssignedValues = [%1]").arg(assigned.join(QStringLiteral(", ")));
    if (AStyle.background)
        lines << QStringLiteral("  Color = %1").arg(colorText(*AStyle.background));
    if (AStyle.font) {
        const QFont &f = *AStyle.font;
        QStringList styles;
        if (f.bold())
            styles << QStringLiteral("fsBold");
        if (f.italic())
            styles << QStringLiteral("fsItalic");
        if (f.underline())
            styles << QStringLiteral("fsUnderline");
        if (f.strikeOut())
            styles << QStringLiteral("fsStrikeOut");
        lines << QStringLiteral("  Font.Height = %1").arg(-qRound(f.pointSizeF() * 96.0 / 72.0));
        lines << QStringLiteral("  Font.Name = '%1'").arg(QString(f.family()).replace(QStringLiteral("'"), QStringLiteral("''")));
        lines << QStringLiteral("  Font.Style = [%1]").arg(styles.join(QStringLiteral(", ")));
    }
    if (AStyle.textColor)
        lines << QStringLiteral("  TextColor = %1").arg(colorText(*AStyle.textColor));
    lines << QStringLiteral("end");
    return lines.join(QStringLiteral("\r\n"));
}

std::optional<GridStyle> TvaqGridPropertiesProcessor::StyleFromText(const QString &AText)
{
    static const QRegularExpression head(QStringLiteral("^object ([A-Za-z_][A-Za-z0-9_]*): TcxStyle$"));
    static const QRegularExpression assignment(QStringLiteral("^([A-Za-z.]+) = (.*)$"));
    const QStringList lines = AText.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
    if (lines.size() < 2 || lines.back().trimmed() != u"end")
        return std::nullopt;
    const QRegularExpressionMatch m = head.match(lines.front().trimmed());
    if (!m.hasMatch())
        return std::nullopt;

    GridStyle style;
    style.name = m.captured(1);
    QStringList assigned;
    std::optional<QColor> color, textColor;
    QFont font;
    bool fontSeen = false;
    for (qsizetype i = 1; i + 1 < lines.size(); ++i) {
        const QRegularExpressionMatch a = assignment.match(lines.at(i).trimmed());
        if (!a.hasMatch())
            return std::nullopt;
        const QString key = a.captured(1);
        const QString value = a.captured(2).trimmed();
        auto list = [&value] {
            QString inner = value;
            inner.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
            QStringList items = inner.split(QLatin1Char(','), Qt::SkipEmptyParts);
            for (QString &s : items)
                s = s.trimmed();
            return items;
        };
        if (key == u"AssignedValues") {
            assigned = list();
        } else if (key == u"Color") {
            color = colorFromText(value);
        } else if (key == u"TextColor") {
            textColor = colorFromText(value);
        } else if (key == u"Font.Name") {
            bool ok = false;
            const QString family = unquote(value, ok);
            if (!ok)
                return std::nullopt;
            font.setFamily(family);
            fontSeen = true;
        } else if (key == u"Font.Height") {
            bool ok = false;
            const int height = value.toInt(&ok);
            if (!ok || height == 0 || std::abs(height) > 500)
                return std::nullopt;
            font.setPointSizeF(std::abs(height) * 72.0 / 96.0);
            fontSeen = true;
        } else if (key == u"Font.Style") {
            const QStringList s = list();
            font.setBold(s.contains(QStringLiteral("fsBold")));
            font.setItalic(s.contains(QStringLiteral("fsItalic")));
            font.setUnderline(s.contains(QStringLiteral("fsUnderline")));
            font.setStrikeOut(s.contains(QStringLiteral("fsStrikeOut")));
            fontSeen = true;
        }
        // other properties of the style are not used here
    }
    if (color && (assigned.isEmpty() || assigned.contains(QStringLiteral("svColor"))))
        style.background = color;
    if (textColor && (assigned.isEmpty() || assigned.contains(QStringLiteral("svTextColor"))))
        style.textColor = textColor;
    if (fontSeen && (assigned.isEmpty() || assigned.contains(QStringLiteral("svFont"))))
        style.font = font;
    return style;
}

// ---- GridStoredProperties

QStringList TvaqGridPropertiesProcessor::viewProperties(const GridView &view) const
{
    QStringList names;
    GridViewGetStoredProperties(view, names);
    return names;
}

QVariant TvaqGridPropertiesProcessor::viewProperty(const GridView &view, const QString &name) const
{
    QVariant value;
    GridViewGetStoredPropertyValue(view, name, value);
    return value;
}

void TvaqGridPropertiesProcessor::setViewProperty(GridView &view, const QString &name, const QVariant &value)
{
    GridViewSetStoredPropertyValue(view, name, value);
}

QStringList TvaqGridPropertiesProcessor::columnProperties(const GridColumn &column) const
{
    QStringList names;
    GridColumnGetStoredProperties(column, names);
    return names;
}

QVariant TvaqGridPropertiesProcessor::columnProperty(const GridColumn &column, const QString &name) const
{
    QVariant value;
    GridColumnGetStoredPropertiesValue(column, name, value);
    return value;
}

void TvaqGridPropertiesProcessor::setColumnProperty(GridColumn &column, const QString &name, const QVariant &value)
{
    GridColumnSetStoredPropertiesValue(column, name, value);
}
