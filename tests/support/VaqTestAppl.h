#pragma once

#include "core/base/TvaqTarnAppl.h"
#include "core/base/TvaqTarnUserInfo.h"

#include <QString>
#include <QStringList>

namespace vaqtest {

// Records what the main form would see of an application object, in order: busy starts and
// ends ("start", "end"; busy counts the open ones) and status messages ("I:text", "W:text",
// "E:text").
void recordAppl(TvaqTarnAppl &appl, QStringList &seq, int &busy);

// The start steps of an application object against the test server, each waited for (at most
// timeoutMs); false when the step failed or did not end in time:
// the server configuration into the settings store and cache;
bool initConfig(TvaqTarnAppl &appl, int timeoutMs = 15000);
// the field definitions (the program logs in without them, so only the end counts);
bool initFieldDefinitions(TvaqTarnAppl &appl, int timeoutMs = 15000);
// the shared master-data model, made when it is missing, loaded.
bool initStammdaten(TvaqTarnAppl &appl, int timeoutMs = 15000);

// An application object whose application-server core reads the given client ini (the test
// server fixture's), with a recorder of what the main form would see: busy starts and ends
// and status messages, in order ("start", "end", "I:text", "W:text", "E:text").
class TestAppl : public TvaqTarnAppl
{
public:
    explicit TestAppl(const QString &iniPath);

    QStringList seq;
    int busy = 0; // open busy brackets

    // Sets the user information as a login would (no request is sent).
    void logIn(int userId, const QString &mandant, const QString &userName,
               TUserLevel level = TUserLevel::ulStandard);
    // Loads the server configuration into the settings store and cache; false when it fails.
    bool loadConfig();

protected:
    std::unique_ptr<TvaqTarnAppServerCore> CreateAppServerCore(TvaqTarnAsyncCore *AAsyncCore, TvaqTarnLogCore *ALogCore,
                                                               TvaqTarnUserInfo *AUserInfo) override;

private:
    QString m_iniPath;
};

} // namespace vaqtest
