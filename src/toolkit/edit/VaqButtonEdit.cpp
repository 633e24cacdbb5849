/*
 * Places tool buttons inside the right end of a line edit and filters what is typed. Each change
 * to a button's look or visibility, and each resize, runs layoutButtons, which positions the
 * visible buttons and reserves text margin for them. Clicks are passed on by button index to the
 * base class's click path. Capitals and mask share one validator, which is rebuilt whenever either
 * setting changes.
 */
#include "VaqButtonEdit.h"

#include <QRegularExpression>
#include <QResizeEvent>
#include <QStyle>
#include <QToolButton>
#include <QValidator>

namespace {

// Capitals and the regular-expression mask in one validator.
class ButtonEditValidator : public QValidator
{
public:
    ButtonEditValidator(bool upperCase, const QString &pattern, QObject *parent)
        : QValidator(parent), m_upperCase(upperCase)
    {
        // The group keeps alternatives inside the anchors: a|b must match the whole input as a or
        // as b.
        if (!pattern.isEmpty())
            m_regex.setPattern(QStringLiteral("\\A(?:%1)\\z").arg(pattern));
    }

    State validate(QString &input, int &) const override
    {
        if (m_upperCase)
            input = input.toUpper();
        // Empty input passes whatever the mask says, so the field can be cleared.
        if (m_regex.pattern().isEmpty() || input.isEmpty())
            return Acceptable;
        // With the mask [0-9]{3}, "12" is a partial match and stays Intermediate, "123" is
        // Acceptable, and "12a" or "1234" is Invalid and can't be typed.
        const auto match = m_regex.match(input, 0, QRegularExpression::PartialPreferCompleteMatch);
        if (match.hasMatch())
            return Acceptable;
        return match.hasPartialMatch() ? Intermediate : Invalid;
    }

private:
    bool m_upperCase;
    QRegularExpression m_regex;
};

} // namespace

VaqButtonEdit::VaqButtonEdit(QWidget *parent) : VaqEdit<QLineEdit>(parent) {}

VaqButtonEdit::~VaqButtonEdit() = default;

// The shared bounds check: null for a bad index, which the getters turn into defaults and the
// setters into no action.
const VaqButtonEdit::Button *VaqButtonEdit::at(int index) const
{
    return index >= 0 && index < buttonCount() ? &m_buttons[size_t(index)] : nullptr;
}

int VaqButtonEdit::addButton()
{
    const int index = buttonCount();
    auto *widget = new QToolButton(this);
    widget->setFocusPolicy(Qt::NoFocus);
    widget->setCursor(Qt::ArrowCursor);
    widget->setAutoRaise(true);
    widget->setText(QStringLiteral("\u2026"));
    // The captured index stays right because buttons are only appended or cleared all together;
    // removing a single one would shift the later indexes.
    connect(widget, &QToolButton::clicked, this, [this, index] { vaqButtonClick(index); });
    m_buttons.push_back(Button{widget, VaqEditButtonKind::Ellipsis, true});
    widget->setVisible(true);
    layoutButtons();
    return index;
}

void VaqButtonEdit::clearButtons()
{
    // Emptying the member first means no lookup can reach a widget while it is being deleted.
    std::vector<Button> old;
    old.swap(m_buttons);
    for (const Button &b : old)
        delete b.widget;
    layoutButtons();
}

QToolButton *VaqButtonEdit::button(int index) const
{
    const Button *b = at(index);
    return b ? b->widget : nullptr;
}

VaqEditButtonKind VaqButtonEdit::buttonKind(int index) const
{
    const Button *b = at(index);
    return b ? b->kind : VaqEditButtonKind::Ellipsis;
}

QString VaqButtonEdit::buttonCaption(int index) const
{
    const Button *b = at(index);
    return b && b->kind == VaqEditButtonKind::Text ? b->widget->text() : QString();
}

bool VaqButtonEdit::buttonHasGlyph(int index) const
{
    const Button *b = at(index);
    return b && !b->widget->icon().isNull();
}

void VaqButtonEdit::setButtonKind(int index, VaqEditButtonKind kind, const QString &caption, const QIcon &glyph)
{
    if (!at(index))
        return;
    Button &b = m_buttons[size_t(index)];
    b.kind = kind;
    QToolButton *w = b.widget;
    // Arrow and icon are reset for kinds that don't use them, so nothing is left over from the
    // previous look.
    w->setArrowType(kind == VaqEditButtonKind::DownArrow ? Qt::DownArrow : Qt::NoArrow);
    w->setIcon(kind == VaqEditButtonKind::Glyph ? glyph : QIcon());
    switch (kind) {
    case VaqEditButtonKind::Ellipsis:
        w->setText(QStringLiteral("\u2026"));
        w->setToolButtonStyle(Qt::ToolButtonTextOnly);
        break;
    case VaqEditButtonKind::Text:
        w->setText(caption);
        w->setToolButtonStyle(Qt::ToolButtonTextOnly);
        break;
    case VaqEditButtonKind::Glyph:
        w->setText(QString());
        w->setToolButtonStyle(Qt::ToolButtonIconOnly);
        break;
    case VaqEditButtonKind::DownArrow:
        w->setText(QString());
        w->setToolButtonStyle(Qt::ToolButtonIconOnly);
        break;
    }
    layoutButtons();
}

bool VaqButtonEdit::isButtonVisible(int index) const
{
    const Button *b = at(index);
    return b && b->visible;
}

void VaqButtonEdit::setButtonVisible(int index, bool visible)
{
    if (!at(index))
        return;
    Button &b = m_buttons[size_t(index)];
    // Kept apart from the widget's own state, since a child widget reports itself invisible while
    // the edit is hidden.
    b.visible = visible;
    b.widget->setVisible(visible);
    layoutButtons();
}

void VaqButtonEdit::resizeEvent(QResizeEvent *event)
{
    VaqEdit<QLineEdit>::resizeEvent(event);
    layoutButtons();
}

void VaqButtonEdit::layoutButtons()
{
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    const int height = qMax(0, this->height() - 2 * frame);
    int right = width() - frame;
    int used = 0;
    // Works from the right edge inwards, so the last button sits outermost. In an edit 200 wide
    // and 24 high with frame 2, two square buttons of 20 land at x = 178 and 158, and used becomes
    // 40.
    for (auto it = m_buttons.rbegin(); it != m_buttons.rend(); ++it) {
        if (!it->visible)
            continue;
        QToolButton *w = it->widget;
        int width = height;
        // A caption may widen the button, but it never gets narrower than a square.
        if (it->kind == VaqEditButtonKind::Text)
            width = qMax(height, w->fontMetrics().horizontalAdvance(w->text()) + 8);
        right -= width;
        w->setGeometry(right, frame, width, height);
        used += width;
    }
    // Keeps the text from running underneath the buttons; hidden ones take no space.
    setTextMargins(0, 0, used, 0);
}

void VaqButtonEdit::setUpperCase(bool value)
{
    if (m_upperCase == value)
        return;
    m_upperCase = value;
    updateValidator();
    if (value)
        setText(text().toUpper());
}

void VaqButtonEdit::setMaskKind(VaqEditMaskKind value)
{
    if (m_maskKind == value)
        return;
    m_maskKind = value;
    updateValidator();
}

void VaqButtonEdit::setEditMask(const QString &value)
{
    if (m_editMask == value)
        return;
    m_editMask = value;
    updateValidator();
}

void VaqButtonEdit::updateValidator()
{
    // With the Standard kind the stored mask is ignored but kept for a later switch.
    const QString pattern = m_maskKind == VaqEditMaskKind::RegExprExtended ? maskPattern(m_editMask) : QString();
    const QValidator *old = validator();
    setValidator(m_upperCase || !pattern.isEmpty() ? new ButtonEditValidator(m_upperCase, pattern, this) : nullptr);
    // The line edit doesn't own its validator, so the old one is deleted here, after its
    // replacement is in place.
    delete old;
}

// Copies unquoted characters as regular-expression syntax and escapes quoted ones: 'A.'[0-9]+
// becomes A\.[0-9]+. An unclosed quote makes the rest of the mask literal.
QString VaqButtonEdit::maskPattern(const QString &mask)
{
    QString pattern;
    bool quoted = false;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask.at(i);
        if (c == QLatin1Char('\'')) {
            // '' inside quotes is an apostrophe
            if (quoted && i + 1 < mask.size() && mask.at(i + 1) == QLatin1Char('\'')) {
                pattern += QLatin1Char('\'');
                ++i;
                continue;
            }
            // Outside quotes, '' just opens and closes an empty literal and adds nothing.
            quoted = !quoted;
            continue;
        }
        pattern += quoted ? QRegularExpression::escape(QString(c)) : QString(c);
    }
    return pattern;
}

void VaqButtonEdit::vaqSetDisplayValue(const QVariant &value)
{
    const QString text = value.toString();
    if (text != this->text())
        setText(text);
}
