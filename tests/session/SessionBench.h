#pragma once

#include "core/Context.h"
#include "core/EngineHosts.h"
#include "core/MainForm.h"
#include "session/SearchSession.h"
#include "support/CountingPause.h"
#include "support/RecordingEffects.h"

#include <QStringList>

namespace qv::test {

// Everything a search runs on, around a page source of the test's choosing.
// Verification is a stand-in that counts its calls and records one line
// among the window effects, so its place in the sequence shows.
class SessionBench
{
public:
    explicit SessionBench(PageSource& web)
        : context{form, effects, web, pause, hosts}, session(context, [this] {
              ++verifyCalls;
              effects.lines << QStringLiteral("verify");
              return true;
          })
    {
        effects.existingClips = {QStringLiteral("Filecopy.avi"), QStringLiteral("search.avi")};
        form.timeOutAdjustSlider.setValue(1);
    }

    void setKeywords(const QStringList& keywords)
    {
        form.trademarks.clear();
        for (const QString& keyword : keywords) {
            form.trademarks.append(keyword);
        }
    }

    void search(const QStringList& keywords)
    {
        setKeywords(keywords);
        session.Command1_Click();
    }

    MainForm form;
    RecordingEffects effects;
    CountingPause pause;
    EngineHosts hosts;
    Context context;
    SearchSession session;
    int verifyCalls = 0;
};

} // namespace qv::test
