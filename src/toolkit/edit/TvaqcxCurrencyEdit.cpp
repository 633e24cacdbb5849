#include "TvaqcxCurrencyEdit.h"

#include "util/DisplayFormat.h"
#include "util/TvaqVariantFunctions.h"

#include <QLocale>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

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

TvaqcxCurrencyEdit::TvaqcxCurrencyEdit(QWidget *parent) : VaqEdit<QLineEdit>(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-+ 0-9.,]*")), this));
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
        return;
    }
    const QLocale locale;
    DisplaySeparators separators;
    separators.decimal = locale.decimalPoint().at(0);
    separators.thousands = locale.groupSeparator().isEmpty() ? QChar() : locale.groupSeparator().at(0);
    const double number = m_value.toDouble();
    setText(m_displayFormat.isEmpty() ? DisplayFormat::formatFixed(number, m_decimalPlaces, false, separators)
                                      : DisplayFormat::formatFloat(m_displayFormat, number, separators));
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
