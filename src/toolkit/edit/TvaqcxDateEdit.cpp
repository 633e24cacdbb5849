/*
 * Keeps a date with its time of day behind a line edit, turns typed German text into that date and
 * steps it with single keys. Typed text stays mere text until readText or the display-value pair
 * vaqDisplayValue and vaqSetDisplayValue parses it; setvaqDate is the one place that changes the
 * stored date, rewrites the text and emits dateChanged. The settings object reaches the edit
 * through its master control and handles the date keys, the hint and the paired to-date. A value
 * of 0 stands for an empty edit throughout.
 */
#include "TvaqcxDateEdit.h"

#include "toolkit/os/TvaqGuiFunctions.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QStyle>

#include <algorithm>

namespace {

// Held in a function-local static, so it is constructed on first use and does not depend on the
// initialization order of other statics.
std::function<QDate()> &todayFunction()
{
    static std::function<QDate()> today;
    return today;
}

// The last millisecond of the month, so a range ending here includes its whole last day: any day
// in February 2024 gives 29.02.2024 23:59:59.999.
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
    // The base call comes first because MasterControl() is read right after it. The hint is then
    // appended to whatever tooltip the edit already has.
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

// Works on the stored date, not on the text. Handled keys reach the base class as 0; the plain "+"
// and "-" of the main keyboard pass through unchanged.
void TvaqDateEditProperties::DoKeyDown(int &Key, Qt::KeyboardModifiers Shift)
{
    TvaqcxDateEdit *edit = dateEdit();
    if (edit) {
        const QDate now = today();
        const TDateTime todayValue = DateTimeValue::fromQDate(now);
        const bool keypad = Shift.testFlag(Qt::KeypadModifier);
        const bool dateKey = Key == Qt::Key_Asterisk || Key == Qt::Key_A || Key == Qt::Key_E || Key == Qt::Key_M
                             || Key == Qt::Key_N || ((Key == Qt::Key_Plus || Key == Qt::Key_Minus) && keypad)
                             || (Key == Qt::Key_Plus && Shift.testFlag(Qt::ShiftModifier));
        // Text typed since the last read is not yet in the stored date. Without this, typing
        // "24.12." and pressing numpad "+" would step the old date instead of giving 25.12.
        if (dateKey)
            edit->readText();
        bool handled = true;
        switch (Key) {
        case Qt::Key_Asterisk: // numpad "*", and Shift with "+" on a German keyboard
            edit->setvaqDate(todayValue);
            break;
        case Qt::Key_Plus:
        case Qt::Key_Minus:
            if (keypad) {
                // An empty edit starts from today and is then stepped as well, so numpad "+" on an
                // empty edit on 10.05. gives 11.05.
                if (edit->vaqDate() < -10000 || edit->isEmpty())
                    edit->setvaqDate(todayValue);
                // Whole days are added to the full value, which keeps the time of day.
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
    // The key press of a date letter is cleared so that the letter is not also treated as typed
    // text.
    if (Key == QLatin1Char('a') || Key == QLatin1Char('e') || Key == QLatin1Char('m') || Key == QLatin1Char('n'))
        Key = QChar();
    TvaqVorLableEditProperties::KeyPress(Key);
}

// vaqDisplayValue delivers a QDateTime only for readable text; raw text or an empty value is
// therefore stored as 0.
void TvaqDateEditProperties::DoOnValidate(QVariant &ADisplayValue, QString &, bool &)
{
    if (TvaqcxDateEdit *edit = dateEdit()) {
        const QDateTime value = ADisplayValue.typeId() == QMetaType::QDateTime ? ADisplayValue.toDateTime() : QDateTime();
        edit->vaqStoreValidateDate(value.isValid() ? DateTimeValue::fromQDateTime(value) : 0);
    }
}

// Applies when focus goes to the to-date or when no next control is known; moving to another
// control leaves the to-date alone. With from 15.03.2024 and to 01.02.2024, the to-date becomes
// 31.03.2024 23:59:59.999. An empty to-date counts as 0, so a positive from-date fills it too.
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
    // The test against 0 keeps an empty from-date from overwriting a to-date with a negative
    // value.
    if (from > FBisDateEdit->vaqDate() && from != 0)
        FBisDateEdit->setvaqDate(endOfMonth(DateTimeValue::toQDate(from)));
}

bool TvaqDateEditProperties::IsBlank() const
{
    TvaqcxDateEdit *edit = dateEdit();
    return !edit || edit->isEmpty();
}

TvaqcxDateEdit::TvaqcxDateEdit(QWidget *parent) : VaqEdit<QLineEdit>(parent)
{
    setMinimumHeight(cTouchHoehe);
    m_drop = new QToolButton(this);
    m_drop->setObjectName(QStringLiteral("btnKalender"));
    m_drop->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    m_drop->setIconSize(QSize(24, 24));
    m_drop->setAutoRaise(true);
    // Clicking the button must not take the focus, or the edit would be left before the calendar
    // opens.
    m_drop->setFocusPolicy(Qt::NoFocus);
    m_drop->setCursor(Qt::ArrowCursor);
    connect(m_drop, &QToolButton::clicked, this, &TvaqcxDateEdit::showCalendar);
    // Ten characters are just enough for "24.12.2023". The pattern limits typing only; parseDate
    // decides whether the text is a date.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9. ]{0,10}")), this));
    // The settings must be installed before the next line, which fetches them through
    // vaqProperties().
    setvaqPropertiesObject(new TvaqDateEditProperties);
    vaqProperties()->SetMasterControl(this);
}

// The year defaults to that of today, which is passed in so the result depends on the arguments
// alone.
QDate TvaqcxDateEdit::parseDate(const QString &text, QDate today)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    QStringList parts;
    static const QRegularExpression digitsOnly(QStringLiteral("^\\d+$"));
    if (digitsOnly.match(trimmed).hasMatch()) {
        // Digits without dots are cut in pairs: "2412" is 24.12. of this year, "241223" and
        // "24122023" are both 24.12.2023. Other lengths are ambiguous and refused.
        if (trimmed.size() != 4 && trimmed.size() != 6 && trimmed.size() != 8)
            return {};
        parts << trimmed.mid(0, 2) << trimmed.mid(2, 2);
        if (trimmed.size() > 4)
            parts << trimmed.mid(4);
    } else {
        parts = trimmed.split(QLatin1Char('.'));
        // "24.12." splits into three parts with an empty last one; dropping it makes the current
        // year apply.
        if (parts.size() == 3 && parts.at(2).isEmpty())
            parts.removeLast();
    }
    if (parts.size() < 2 || parts.size() > 3)
        return {};
    bool okDay = false;
    bool okMonth = false;
    bool okYear = true;
    const int day = parts.at(0).trimmed().toInt(&okDay);
    const int month = parts.at(1).trimmed().toInt(&okMonth);
    int year = today.year();
    if (parts.size() == 3) {
        const QString y = parts.at(2).trimmed();
        year = y.toInt(&okYear);
        // Two-digit years pivot at 50: "49" becomes 2049 and "50" becomes 1950. Three-digit years
        // are refused.
        if (y.size() <= 2)
            year += year < 50 ? 2000 : 1900;
        else if (y.size() != 4)
            okYear = false;
    }
    if (!okDay || !okMonth || !okYear)
        return {};
    const QDate date(year, month, day);
    return date.isValid() ? date : QDate();
}

TDateTime TvaqcxDateEdit::vaqDate() const
{
    if (isEmpty())
        return 0;
    return DateTimeValue::fromDateAndTime(m_date, m_time);
}

void TvaqcxDateEdit::setvaqDate(TDateTime value)
{
    QDate day;
    QTime time(0, 0);
    if (value != 0 && value >= -10000) {
        day = DateTimeValue::toQDate(value);
        time = DateTimeValue::toQTime(value);
    }
    // Compared before m_date is overwritten, and by day only: a new time on the same day is stored
    // without a dateChanged signal. The text is rewritten in either case, which normalizes typed
    // forms.
    const bool changed = day != m_date;
    m_date = day;
    m_time = day.isValid() ? time : QTime(0, 0);
    setText(day.isValid() ? day.toString(QStringLiteral("dd.MM.yyyy")) : QString());
    if (changed)
        Q_EMIT dateChanged(m_date);
}

// Returns a null value for empty text, the raw text when it cannot be read, so validation can see
// what was typed, and a QDateTime otherwise.
QVariant TvaqcxDateEdit::vaqDisplayValue() const
{
    if (text().trimmed().isEmpty())
        return QVariant();
    const QDate typed = parseDate(text(), TvaqDateEditProperties::today());
    if (!typed.isValid())
        return text();
    // Retyping or leaving the same day keeps its time, so an end-of-month 23:59:59.999 survives; a
    // different day starts at midnight.
    return QDateTime(typed, typed == m_date ? m_time : QTime(0, 0));
}

void TvaqcxDateEdit::vaqSetDisplayValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull() || value.toString().trimmed().isEmpty()) {
        clear();
        return;
    }
    const QDateTime dateTime = value.toDateTime();
    if (!dateTime.isValid()) {
        // A value that is no date brings back the date last remembered by vaqRememberValue.
        vaqRevertDisplay();
        return;
    }
    setvaqDate(DateTimeValue::fromQDateTime(dateTime));
}

void TvaqcxDateEdit::vaqRevertDisplay()
{
    setvaqDate(m_enterDate);
}

// Unreadable text is left standing and the stored date stays. An unchanged day is skipped because
// setDate carries no time of day and would lose the stored one.
void TvaqcxDateEdit::readText()
{
    if (text().trimmed().isEmpty()) {
        clear();
        return;
    }
    const QDate typed = parseDate(text(), TvaqDateEditProperties::today());
    if (typed.isValid() && typed != m_date)
        setDate(typed);
}

void TvaqcxDateEdit::showCalendar()
{
    auto *calendar = new QCalendarWidget(this);
    calendar->setWindowFlags(Qt::Popup);
    // Each call creates a new calendar, which deletes itself when it closes.
    calendar->setAttribute(Qt::WA_DeleteOnClose);
    calendar->setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
    calendar->setFirstDayOfWeek(Qt::Monday);
    // Preselects from the text, so a date typed but not yet read is already marked.
    const QDate shown = parseDate(text(), TvaqDateEditProperties::today());
    calendar->setSelectedDate(shown.isValid() ? shown : TvaqDateEditProperties::today());
    connect(calendar, &QCalendarWidget::clicked, this, [this, calendar](QDate date) {
        setDate(date);
        calendar->close();
    });
    // Eight columns (week number and seven days) and eight rows (month, day names, six weeks).
    calendar->setMinimumSize(8 * cTouchHoehe, 8 * cTouchHoehe);
    calendar->move(mapToGlobal(QPoint(0, height())));
    calendar->show();
    calendar->setFocus(Qt::PopupFocusReason);
}

void TvaqcxDateEdit::resizeEvent(QResizeEvent *event)
{
    VaqEdit<QLineEdit>::resizeEvent(event);
    // Square, the edit's height, inside its frame.
    const int side = std::max(0, height() - 2);
    // An edit 40 high gets a 38 by 38 button starting 39 from its right edge; the text margin
    // keeps typed text from running under it.
    m_drop->setGeometry(width() - side - 1, 1, side, side);
    setTextMargins(0, 0, side, 0);
}

bool TvaqcxDateEdit::vaqEditKey(QKeyEvent *event)
{
    // The keypad flag is masked out because macOS also sets it for arrow keys, and Alt+Down would
    // not match there.
    const auto mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Y && mods == Qt::ControlModifier) {
        clear();
        return true;
    }
    if ((event->key() == Qt::Key_Down && mods == Qt::AltModifier) || (event->key() == Qt::Key_F4 && mods == 0)) {
        showCalendar();
        return true;
    }
    return false;
}
