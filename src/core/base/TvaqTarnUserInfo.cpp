#include "TvaqTarnUserInfo.h"

#include "TarnMainThread.h"

namespace {

constexpr QChar cDelimiter = QLatin1Char(',');
constexpr QChar cQuote = QLatin1Char('"');

// Blanks and control characters; NUL ends the text.
bool isBlank(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= 0x20;
}

// The entries of a delimited text, read as a non-strict comma list with quoted entries.
QStringList splitDelimitedText(const QString &text)
{
    QStringList entries;
    const qsizetype end = text.indexOf(QChar(u'\0')) < 0 ? text.size() : text.indexOf(QChar(u'\0'));
    qsizetype p = 0;
    auto skipBlanks = [&] {
        while (p < end && isBlank(text[p]))
            ++p;
    };
    skipBlanks();
    while (p < end) {
        QString entry;
        if (text[p] == cQuote) {
            ++p;
            while (p < end) {
                if (text[p] == cQuote) {
                    if (p + 1 < end && text[p + 1] == cQuote) {
                        entry += cQuote;
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                entry += text[p++];
            }
        } else {
            const qsizetype start = p;
            while (p < end && text[p].unicode() > 0x20 && text[p] != cDelimiter)
                ++p;
            entry = text.mid(start, p - start);
        }
        entries << entry;
        skipBlanks();
        if (p < end && text[p] == cDelimiter) {
            if (p + 1 == end)
                entries << QString();
            ++p;
            skipBlanks();
        }
    }
    return entries;
}

} // namespace

void TvaqTarnUserInfoRec::Init()
{
    Mandant.clear();
    UserId = -1;
    UserName.clear();
}

TvaqTarnUserInfo::TvaqTarnUserInfo()
{
    TvaqTarnUserInfoRec rec;
    rec.Init();
    SetUserInfo(rec);
}

void TvaqTarnUserInfo::SetUserInfo(const TvaqTarnUserInfoRec &AUserInfoRec)
{
    VAQ_TARN_ASSERT_MAIN_THREAD();
    FUserInfoRec = AUserInfoRec;
    if (FOnUserInfoChanged)
        FOnUserInfoChanged();
}

void TvaqTarnUserInfo::SetMandantenErlaubt(const QString &AMandantenErlaubtString)
{
    VAQ_TARN_ASSERT_MAIN_THREAD();
    FMandantenErlaubt.clear();
    if (!AMandantenErlaubtString.isEmpty())
        FMandantenErlaubt = splitDelimitedText(AMandantenErlaubtString);
}
