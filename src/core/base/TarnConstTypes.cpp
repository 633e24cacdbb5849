#include "TarnConstTypes.h"

namespace {

QString tableText(const std::array<QStringView, cTarnViewNameCount> &table, TTarnViewName AViewName)
{
    const int index = int(AViewName);
    return index >= 0 && index < cTarnViewNameCount ? table[size_t(index)].toString() : QString();
}

} // namespace

QString TarnViewNameIdent(TTarnViewName AViewName)
{
    return tableText(cTarnViewNameIdent, AViewName);
}

QString TarnViewNameCaption(TTarnViewName AViewName)
{
    return tableText(cTarnViewNameCaption, AViewName);
}

TTarnException::TTarnException(const QString &AMessage) : m_message(AMessage), m_what(AMessage.toUtf8())
{
}
