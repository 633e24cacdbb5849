#include "TvaqcxDBEdits.h"

#include "table/Table.h"
#include "util/TvaqVariantFunctions.h"


namespace {

// Sets the flag for the scope, also when a handler throws.
class FlagScope
{
public:
    explicit FlagScope(bool &flag) : m_flag(flag) { m_flag = true; }
    ~FlagScope() { m_flag = false; }
    FlagScope(const FlagScope &) = delete;
    FlagScope &operator=(const FlagScope &) = delete;

private:
    bool &m_flag;
};

// Wires a link to its edit: reload on data changes, read-only from the link's state.
template <class Edit, class Base>
void wire(Edit *edit, FieldLink *link, void (Edit::*load)())
{
    QObject::connect(link, &FieldLink::dataChanged, edit, [edit, load] {
        (edit->*load)();
        if (edit->hasFocus())
            edit->vaqResetModified();
    });
    QObject::connect(link, &FieldLink::stateChanged, edit,
                     [edit, link] { edit->Base::setReadOnly(!link->canModify()); });
    edit->Base::setReadOnly(true);
}

// The field's value as grids show it.
QString fieldDisplayText(const TableField *field)
{
    return field ? TableTypes::displayText(field->value()) : QString();
}

} // namespace

// ---- text

TvaqcxDBTextEdit::TvaqcxDBTextEdit(QWidget *parent) : DBFieldEdit(parent)
{
    wire<TvaqcxDBTextEdit, QLineEdit>(this, m_link, &TvaqcxDBTextEdit::load);
    connect(this, &QLineEdit::textEdited, m_link, &FieldLink::edit);
}

void TvaqcxDBTextEdit::load()
{
    setText(fieldDisplayText(m_link->field()));
}

void TvaqcxDBTextEdit::vaqPostEditValue()
{
    const TableField *field = m_link->field();
    QVariant value = text();
    if (field && TableTypes::isFloatType(field->dataType()) && !text().trimmed().isEmpty()) {
        bool ok = false;
        const double number = TableTypes::displayLocale().toDouble(text().trimmed(), &ok);
        if (ok)
            value = number;
    }
    if (!m_link->updateRecord(value))
        load();
}

// ---- currency

TvaqcxDBCurrencyEdit::TvaqcxDBCurrencyEdit(QWidget *parent) : DBFieldEdit(parent)
{
    setDecimalPlaces(2);
    wire<TvaqcxDBCurrencyEdit, QLineEdit>(this, m_link, &TvaqcxDBCurrencyEdit::load);
    connect(this, &QLineEdit::textEdited, m_link, &FieldLink::edit);
}

void TvaqcxDBCurrencyEdit::load()
{
    const TableField *field = m_link->field();
    setEditValue(field && !field->isNull() ? QVariant(field->asFloat()) : QVariant());
}

double TvaqcxDBCurrencyEdit::vaqValidateValue() const
{
    if (vaqProperties()->vaqDesignModus())
        return 0;
    return FbOnDoValidate ? FvaqValidateValue : vaqValue();
}

void TvaqcxDBCurrencyEdit::vaqValidateChain(QVariant &displayValue, QString &errorText, bool &error)
{
    FlagScope scope(FbOnDoValidate);
    TvaqcxCurrencyEdit::vaqValidateChain(displayValue, errorText, error);
}

void TvaqcxDBCurrencyEdit::vaqPostEditValue()
{
    if (!m_link->updateRecord(editValue()))
        load();
}

// ---- date

TvaqcxDBDateEdit::TvaqcxDBDateEdit(QWidget *parent) : DBFieldEdit(parent)
{
    wire<TvaqcxDBDateEdit, QLineEdit>(this, m_link, &TvaqcxDBDateEdit::load);
    connect(this, &QLineEdit::textEdited, m_link, &FieldLink::edit);
}

void TvaqcxDBDateEdit::load()
{
    const TableField *field = m_link->field();
    setvaqDate(field && !field->isNull() ? TvaqVariantFunctions::vaqVarToDateTimeDef(field->value(), 0) : 0);
}

TDateTime TvaqcxDBDateEdit::vaqValidateDate() const
{
    if (vaqProperties()->vaqDesignModus())
        return 0;
    return FbOnDoValidate ? FvaqValidateDate : vaqDate();
}

void TvaqcxDBDateEdit::vaqValidateChain(QVariant &displayValue, QString &errorText, bool &error)
{
    FlagScope scope(FbOnDoValidate);
    TvaqcxDateEdit::vaqValidateChain(displayValue, errorText, error);
}

void TvaqcxDBDateEdit::vaqPostEditValue()
{
    const TableField *field = m_link->field();
    QVariant value;
    if (!isEmpty()) {
        const QDateTime dateTime = DateTimeValue::toQDateTime(vaqDate());
        value = field && field->dataType() == FieldType::Date ? QVariant(dateTime.date()) : QVariant(dateTime);
    }
    if (!m_link->updateRecord(value))
        load();
}

// ---- rich text

TvaqcxDBRichEdit::TvaqcxDBRichEdit(QWidget *parent) : DBFieldEdit(parent)
{
    wire<TvaqcxDBRichEdit, QTextEdit>(this, m_link, &TvaqcxDBRichEdit::load);
}

void TvaqcxDBRichEdit::load()
{
    const TableField *field = m_link->field();
    setPlainText(field ? field->asString() : QString());
}

void TvaqcxDBRichEdit::vaqPostEditValue()
{
    if (!m_link->updateRecord(toPlainText()))
        load();
}
