#include "TvaqcxCurrencyEdit.h"

#include "util/DisplayFormat.h"
#include "util/TvaqVariantFunctions.h"

#include <QLocale>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <cmath>

void TvaqCurrencyEditProperties::DoKeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    if (Key == Qt::Key_F2 && (Shift & ~Qt::KeypadModifier) == Qt::NoModifier)
        Key = 0;
    TvaqVorLableEditProperties::DoKeyDown(Key, Shift);
}

void TvaqCurrencyEditProperties::DoOnValidate(QVariant &ADisplayValue, QString &, bool &)
{
    if (auto *edit = qobject_cast<TvaqcxCurrencyEdit *>(MasterControl()))
        edit->vaqStoreValidateValue(TvaqVariantFunctions::vaqVarToFloatDef(ADisplayValue, 0));
}

namespace {

qsizetype digitsAfterDecimalPoint(const QString &text)
{
    const qsizetype point = text.indexOf(QLocale().decimalPoint());
    if (point < 0)
        return 0;
    qsizetype digits = 0;
    for (qsizetype i = point + 1; i < text.size(); ++i)
        digits += text.at(i).isDigit() ? 1 : 0;
    return digits;
}

// The characters of a number, with no more digits after the decimal point than the edit
// allows while typing.
class CurrencyValidator : public QRegularExpressionValidator
{
public:
    explicit CurrencyValidator(TvaqcxCurrencyEdit *edit)
        : QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-+ 0-9.,]*")), edit), m_edit(edit)
    {
    }

    State validate(QString &input, int &pos) const override
    {
        const State state = QRegularExpressionValidator::validate(input, pos);
        if (state == Invalid || m_edit->typedDecimalsLimit() < 0)
            return state;
        return digitsAfterDecimalPoint(input) > m_edit->typedDecimalsLimit() ? Invalid : state;
    }

private:
    const TvaqcxCurrencyEdit *m_edit;
};

} // namespace

TvaqcxCurrencyEdit::TvaqcxCurrencyEdit(QWidget *parent) : VaqEdit<QLineEdit>(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new CurrencyValidator(this));
    setvaqPropertiesObject(new TvaqCurrencyEditProperties);
    vaqProperties()->SetMasterControl(this);
}

std::optional<double> TvaqcxCurrencyEdit::parseNumber(const QString &text, const QLocale &locale)
{
    QString compact = text;
    compact.remove(QLatin1Char(' '));
    if (compact.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = locale.toDouble(compact, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

void TvaqcxCurrencyEdit::setDisplayFormat(const QString &format)
{
    m_displayFormat = format;
    showValue();
}

void TvaqcxCurrencyEdit::setEditValue(const QVariant &value)
{
    QVariant stored;
    if (value.isValid() && !value.isNull()) {
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (ok && std::isfinite(number))
            stored = number;
    }
    const bool changed = stored != m_value;
    m_value = stored;
    showValue();
    if (changed)
        Q_EMIT valueChanged();
}

void TvaqcxCurrencyEdit::showValue()
{
    if (!m_value.isValid()) {
        setText(QString());
        m_valueText.clear();
        m_shownDecimals = 0;
        return;
    }
    const QLocale locale;
    DisplaySeparators separators;
    separators.decimal = locale.decimalPoint().at(0);
    separators.thousands = locale.groupSeparator().isEmpty() ? QChar() : locale.groupSeparator().at(0);
    const double number = m_value.toDouble();
    setText(m_displayFormat.isEmpty() ? DisplayFormat::formatFixed(number, m_decimalPlaces, false, separators)
                                      : DisplayFormat::formatFloat(m_displayFormat, number, separators));
    m_shownDecimals = int(digitsAfterDecimalPoint(text()));
    m_valueText = text();
}

namespace {

// QLineEdit's own space between its contents rectangle and the text.
constexpr int cLineEditMargin = 2;

} // namespace

QRect TvaqcxCurrencyEdit::textBox() const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    return contents.marginsRemoved(textMargins()).adjusted(cLineEditMargin, 0, -cLineEditMargin, 0);
}

bool TvaqcxCurrencyEdit::showsMark() const
{
    return !text().isEmpty() && text() == m_valueText
           && fontMetrics().horizontalAdvance(text()) > textBox().width();
}

QString TvaqcxCurrencyEdit::shownText() const
{
    const QFontMetrics metrics = fontMetrics();
    const QRect box = textBox();
    if (metrics.horizontalAdvance(text()) <= box.width())
        return text();
    if (showsMark())
        return metrics.elidedText(text(), Qt::ElideRight, box.width());
    // Scrolled as QLineEdit scrolls it: the characters wholly inside the box.
    const int cursorX = inputMethodQuery(Qt::ImCursorRectangle).toRect().x();
    const int start = cursorX - metrics.horizontalAdvance(text().left(cursorPosition()));
    QString shown;
    for (qsizetype i = 0; i < text().size(); ++i) {
        const int left = start + metrics.horizontalAdvance(text().left(i));
        const int right = start + metrics.horizontalAdvance(text().left(i + 1));
        if (left >= box.left() && right <= box.right() + 1)
            shown += text().at(i);
    }
    return shown;
}

void TvaqcxCurrencyEdit::paintEvent(QPaintEvent *event)
{
    if (!showsMark()) {
        VaqEdit<QLineEdit>::paintEvent(event);
        return;
    }
    // The frame as QLineEdit draws it, then the value's head and the mark.
    QPainter painter(this);
    QStyleOptionFrame option;
    initStyleOption(&option);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    const QRect box = textBox();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, box.width());
    const QPalette::ColorGroup group = isEnabled() ? (hasFocus() ? QPalette::Active : QPalette::Inactive)
                                                   : QPalette::Disabled;
    QColor color = palette().color(group, QPalette::Text);
    if (hasSelectedText()) {
        // All of it selected (the usual case after a focus from the program): the head as well.
        painter.fillRect(box.intersected(QRect(box.left(), box.top(), fontMetrics().horizontalAdvance(shown),
                                               box.height())),
                         palette().brush(group, QPalette::Highlight));
        color = palette().color(group, QPalette::HighlightedText);
    }
    painter.setPen(color);
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, shown);
}

int TvaqcxCurrencyEdit::typedDecimalsLimit() const
{
    return m_decimalPlaces < 0 ? -1 : std::max(m_decimalPlaces, m_shownDecimals);
}

double TvaqcxCurrencyEdit::vaqValue() const
{
    if (vaqProperties() && vaqProperties()->vaqDesignModus())
        return 0;
    return value();
}

QVariant TvaqcxCurrencyEdit::vaqDisplayValue() const
{
    if (text().trimmed().isEmpty())
        return QVariant();
    const auto number = parseNumber(text(), QLocale());
    if (!number)
        return text();
    return *number;
}

void TvaqcxCurrencyEdit::vaqSetDisplayValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        setEditValue(QVariant());
        return;
    }
    if (value.typeId() == QMetaType::QString) {
        const auto number = parseNumber(value.toString(), QLocale());
        if (!number) {
            showValue();
            return;
        }
        setEditValue(*number);
        return;
    }
    setEditValue(value);
}
