#include "TvaqcxDateEdit.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>

namespace {

std::function<QDate()> &todayFunction()
{
    static std::function<QDate()> today;
    return today;
}

TDateTime endOfMonth(QDate date)
{
    return DateTimeValue::fromDateAndTime(QDate(date.year(), date.month(), date.daysInMonth()), QTime(23, 59, 59, 999));
}

} // namespace

void TvaqDateEditProperties::setTodayFunction(std::function<QDate()> today)
{
    todayFunction() = std::move(today);
}

QDate TvaqDateEditProperties::today()
{
    return todayFunction() ? todayFunction()() : QDate::currentDate();
}

TvaqcxDateEdit *TvaqDateEditProperties::dateEdit() const
{
    return qobject_cast<TvaqcxDateEdit *>(MasterControl());
}

QWidget *TvaqDateEditProperties::BisDateEdit() const
{
    return FBisDateEdit;
}

void TvaqDateEditProperties::setBisDateEdit(TvaqcxDateEdit *value)
{
    FBisDateEdit = value;
}

void TvaqDateEditProperties::SetMasterControl(QWidget *AControl)
{
    TvaqVorLableEditProperties::SetMasterControl(AControl);
    QWidget *edit = MasterControl();
    if (!AControl || !edit || vaqDesignModus())
        return;
    const QString nl = QStringLiteral("\n");
    edit->setToolTip(edit->toolTip() + nl + QStringLiteral("a -> 01.01. des aktuellen Jahres") + nl
                     + QStringLiteral("e -> 31.12. des aktuellen Jahres") + nl
                     + QStringLiteral("m -> 01. des aktuellen Monat / Jahres ") + nl
                     + QStringLiteral("n -> letzter Tag des aktuellen Monat / Jahres ") + nl
                     + QStringLiteral("* -> aktueller Tag") + nl + QStringLiteral("+ -> plus 1 Tag") + nl
                     + QStringLiteral("- -> minus 1 Tag"));
}

void TvaqDateEditProperties::DoKeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    TvaqcxDateEdit *edit = dateEdit();
    if (edit) {
        const QDate now = today();
        const TDateTime todayValue = DateTimeValue::fromQDate(now);
        const bool keypad = Shift.testFlag(Qt::KeypadModifier);
        bool handled = true;
        switch (Key) {
        case Qt::Key_Asterisk: // numpad "*", and Shift with "+" on a German keyboard
            edit->setvaqDate(todayValue);
            break;
        case Qt::Key_Plus:
        case Qt::Key_Minus:
            if (keypad) {
                if (edit->vaqDate() < -10000 || edit->isEmpty())
                    edit->setvaqDate(todayValue);
                edit->setvaqDate(edit->vaqDate() + (Key == Qt::Key_Plus ? 1 : -1));
            } else if (Key == Qt::Key_Plus && Shift.testFlag(Qt::ShiftModifier)) {
                edit->setvaqDate(todayValue);
            } else {
                handled = false;
            }
            break;
        case Qt::Key_A:
            edit->setvaqDate(DateTimeValue::encodeDate(now.year(), 1, 1));
            break;
        case Qt::Key_E:
            edit->setvaqDate(DateTimeValue::encodeDate(now.year(), 12, 31));
            break;
        case Qt::Key_M:
            edit->setvaqDate(DateTimeValue::encodeDate(now.year(), now.month(), 1));
            break;
        case Qt::Key_N:
            edit->setvaqDate(endOfMonth(now));
            break;
        default:
            handled = false;
            break;
        }
        if (handled)
            Key = 0;
    }
    TvaqVorLableEditProperties::DoKeyDown(Key, Shift);
}

void TvaqDateEditProperties::KeyPress(QChar &Key)
{
    if (Key == QLatin1Char('a') || Key == QLatin1Char('e') || Key == QLatin1Char('m') || Key == QLatin1Char('n'))
        Key = QChar();
    TvaqVorLableEditProperties::KeyPress(Key);
}

void TvaqDateEditProperties::DoOnValidate(QVariant &ADisplayValue, QString &, bool &)
{
    if (TvaqcxDateEdit *edit = dateEdit()) {
        const QDateTime value = ADisplayValue.toDateTime();
        edit->vaqStoreValidateDate(value.isValid() ? DateTimeValue::fromQDateTime(value) : 0);
    }
}

void TvaqDateEditProperties::DoExit()
{
    if (vaqDesignModus() || !FBisDateEdit)
        return;
    TvaqcxDateEdit *edit = dateEdit();
    if (!edit)
        return;
    QWidget *next = GetNextControl();
    if (next && next != FBisDateEdit.data())
        return;
    const TDateTime from = edit->vaqDate();
    if (from > FBisDateEdit->vaqDate() && from != 0)
        FBisDateEdit->setvaqDate(endOfMonth(DateTimeValue::toQDate(from)));
}

bool TvaqDateEditProperties::IsBlank() const
{
    TvaqcxDateEdit *edit = dateEdit();
    return !edit || edit->isEmpty();
}

TvaqcxDateEdit::TvaqcxDateEdit(QWidget *parent) : VaqEdit<QDateEdit>(parent)
{
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    setCalendarPopup(true);
    calendarWidget()->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    setMinimumDate(QDate(100, 1, 1));
    setSpecialValueText(QStringLiteral(" "));
    clear();
    connect(this, &QDateEdit::dateChanged, this, [this] {
        if (!m_setting)
            m_time = QTime(0, 0);
    });
    lineEdit()->installEventFilter(this);
    setvaqPropertiesObject(new TvaqDateEditProperties);
    vaqProperties()->SetMasterControl(this);
}

void TvaqcxDateEdit::clear()
{
    m_setting = true;
    setDate(minimumDate());
    m_time = QTime(0, 0);
    m_setting = false;
}

TDateTime TvaqcxDateEdit::vaqDate() const
{
    if (isEmpty())
        return 0;
    return DateTimeValue::fromDateAndTime(date(), m_time);
}

void TvaqcxDateEdit::setvaqDate(TDateTime value)
{
    const QDate day = DateTimeValue::toQDate(value);
    if (value == 0 || value < -10000 || !day.isValid() || day <= minimumDate()) {
        clear();
        return;
    }
    m_setting = true;
    setDate(day);
    m_time = DateTimeValue::toQTime(value);
    m_setting = false;
}

QVariant TvaqcxDateEdit::vaqDisplayValue() const
{
    if (isEmpty())
        return QVariant();
    return QDateTime(date(), m_time);
}

void TvaqcxDateEdit::vaqSetDisplayValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull()) {
        if (!isEmpty())
            clear();
        return;
    }
    const TDateTime wanted = DateTimeValue::fromQDateTime(value.toDateTime());
    if (wanted != vaqDate())
        setvaqDate(wanted);
}

void TvaqcxDateEdit::vaqRevertDisplay()
{
    setvaqDate(m_enterDate);
}

bool TvaqcxDateEdit::vaqEditKey(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Y && event->modifiers() == Qt::ControlModifier) {
        clear();
        return true;
    }
    return false;
}
