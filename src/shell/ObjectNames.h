#pragma once

#include <QString>

namespace qv {

// The object names of the window's numbered elements. The tabs set them from
// here, and the window tests find the widgets by these names.
namespace objectNames {

// SSTab1: the tab control holding the window's six tabs.
inline const QString SSTab1 = QStringLiteral("SSTab1");
// Text1: the company field on the Sign In tab.
inline const QString Text1 = QStringLiteral("Text1");
// Command4: the Add Site button of the additional sites on the Setup tab.
inline const QString Command4 = QStringLiteral("Command4");
// Command5: the Remove Site button of the additional sites.
inline const QString Command5 = QStringLiteral("Command5");
// Command1: the Start Search button on the Search tab.
inline const QString Command1 = QStringLiteral("Command1");
// Command3: the Stop button, shown only while a search runs.
inline const QString Command3 = QStringLiteral("Command3");
// Animation2: the clip that plays while the candidate pages are verified.
inline const QString Animation2 = QStringLiteral("Animation2");
// TabStrip2: the Results tab's strip of the four result groups.
inline const QString TabStrip2 = QStringLiteral("TabStrip2");
// Command2: the View Full Report button on the Results tab.
inline const QString Command2 = QStringLiteral("Command2");

} // namespace objectNames

} // namespace qv
