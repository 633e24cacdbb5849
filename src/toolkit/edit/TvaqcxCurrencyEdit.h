#pragma once

#include "TvaqCustomVorLabelEditProperties.h"
#include "VaqEdit.h"
#include "vaqEditConstTypes.h"

#include <QLineEdit>

#include <optional>

class TvaqCurrencyEditProperties : public TvaqVorLableEditProperties
{
public:
    bool MemoCalc = false;
    QString MemoCalcDataField;
    QString MemoCalcWert;

    void DoMemoCalcClick() {}
    // F2 without modifiers is swallowed.
    void DoKeyDown(int &Key, Qt::KeyboardModifiers Shift) override;
    void DoOnValidate(QVariant &ADisplayValue, QString &AErrorText, bool &AError) override;
};

// A number edit for quantities and weights: right-aligned, shown with the display format
// (",0.00;- ,0.00": two decimals, grouping, "- " before negatives) also while it is
// edited, read with the user's separators ("1.234,50") when it is left. Typing takes no
// more digits after the decimal point than the decimal places (or than the text shown,
// where the display format shows more; a negative count sets no limit); a value set in
// code or from a field keeps all its decimals, the format only rounds what is shown.
// Arrow keys and the mouse wheel do not change it. Empty means no value (NULL).
// A value wider than the field is never shown as its tail: its leading digits show, cut at
// the right with the mark "…" (as the grid's cells do); while it is typed into the text
// scrolls as usual.
class TvaqcxCurrencyEdit : public VaqEdit<QLineEdit>, public IvaqCustomEdit
{
    Q_OBJECT
public:
    explicit TvaqcxCurrencyEdit(QWidget *parent = nullptr);

    TvaqCurrencyEditProperties *vaqProperties() const
    {
        return static_cast<TvaqCurrencyEditProperties *>(vaqPropertiesObject());
    }

    // Reads a number with the locale's separators; blanks are ignored. nullopt when unreadable.
    static std::optional<double> parseNumber(const QString &text, const QLocale &locale);

    QString displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &format);
    int decimalPlaces() const { return m_decimalPlaces; }
    void setDecimalPlaces(int value) { m_decimalPlaces = value; }
    // Digits typing may put after the decimal point; -1 for any number.
    int typedDecimalsLimit() const;

    double value() const { return m_value.isValid() ? m_value.toDouble() : 0.0; }
    void setValue(double value) { setEditValue(value); }
    // A double, or an invalid QVariant for no value.
    QVariant editValue() const { return m_value; }
    void setEditValue(const QVariant &value);
    bool isNull() const { return !m_value.isValid(); }

    // 0 in design mode, else the value.
    double vaqValue() const;

    bool EditCapability1() const override { return true; }
    bool EditCapability2() const override { return true; }
    bool EditCapability3() const override { return true; }

    QVariant vaqDisplayValue() const override;
    void vaqSetDisplayValue(const QVariant &value) override;
    void vaqRevertDisplay() override { showValue(); }
    QString vaqEditText() const override { return text(); }
    // Told the value under validation; the data-bound edit keeps it.
    virtual void vaqStoreValidateValue(double) {}

    // The text as the field shows it: whole when it fits; else cut with the mark while the
    // field shows its value, or the part that is scrolled into view while it is typed into.
    QString shownText() const;
    // The value shown does not fit: it is cut and marked.
    bool showsMark() const;

Q_SIGNALS:
    void valueChanged();

protected:
    void showValue();
    void paintEvent(QPaintEvent *event) override;

private:
    QVariant m_value;
    QString m_displayFormat = QStringLiteral(",0.00;- ,0.00");
    int m_decimalPlaces = 2;
    int m_shownDecimals = 0;
    // The text showValue set; typing makes the text differ from it.
    QString m_valueText;

    // Where the text is drawn, as QLineEdit lays it out.
    QRect textBox() const;
};
